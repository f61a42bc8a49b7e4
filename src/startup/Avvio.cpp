/*
 * Starts a program launched by the menu. InizializzaProgramma reads the menu id and program keys
 * from the command line, creates the hidden main window, links to the menu through the receiver's
 * client and preloads the values the later steps read. PassiStadioC then loads settings through
 * the apriDatabase and leggiImpostazioni hooks when they are set, and opens the form named on the
 * command line. Each failing stage shows a message, calls ChiusuraAvvio and returns -1. The main
 * window, connection window and receiver are raw pointers deleted by the destructor, and m_forms
 * lists the loaded windows.
 */
#include "Avvio.h"

#include "ErroreTelvar.h"
#include "FormFunzione.h"
#include "FrmPrincipale.h"
#include "FunzioniForm.h"
#include "Gen.h"
#include "GuidaInLinea.h"
#include "IniFile.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "ScMenuComandiClie.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>

namespace {
const QString CrLf = QStringLiteral("\r\n");

// What the start-up and the loading of either form read from the menu, as they ask it (every
// value with an empty default). A read missing here still works: it goes on its own.
QList<LetturaMenu> LettureAvvio()
{
    // Four direct calls come first, then each menu value as a LeggiValore request with its name
    // and an empty default.
    QList<LetturaMenu> l { { QStringLiteral("DatiLancio"), {} }, { QStringLiteral("PercorsoIni"), {} },
        { QStringLiteral("DataLavoro"), {} }, { QStringLiteral("Terminale"), {} } };
    static const char* const valori[]
        = { "Versione", "DataVersione", "NomeDBAzie", "ConnectDBAzie", "PwdDbAzie", "AccMenuPwd", "SqlLogin", "SqlPwd",
              "DescAzie", "Ditta.Moneta", "Ditta.CodLira", "Ditta.CodEuro", "Ditta.OperCambio", "Ditta.CambioLiraEuro",
              "ColBackGotFocus", "ColBacklostFocus", "idazienda", "CoGe.AnnoCorr" };
    for (const char* nome : valori)
        l.append({ QStringLiteral("LeggiValore"), { QString::fromUtf8(nome), QString() } });
    // Per-user values, read as LeggiPersonal asks them.
    static const char* const personali[] = { "Tutti.§ColBackForm", "Tutti.§Massimizzato", "Tutti.§TastierinoVirgola",
        "Tutti.§DecodHelpAbil", "Tutti.§DecodHelpPersKey", "Tutti.§DataMinima", "Help.§HlpSpost",
        "Stampanti.§TermSessAggNome", "Distinta.§StaIndirizzo", "Distinta.§StaCUPCIG" };
    for (const char* nome : personali)
        l.append(
            { QStringLiteral("LeggiValore"), { QStringLiteral("Personal.") + QString::fromUtf8(nome), QString() } });
    return l;
}
}

Avvio::Avvio(Messaggi& messaggi, QObject* parent)
    : QObject(parent)
    , m_msg(messaggi)
    , m_forms(std::make_unique<FormCaricate>())
{
}

Avvio::~Avvio()
{
    // ScaricaConnessione clears m_conn before its deferred delete, so a window already scheduled
    // for deletion is not deleted a second time here.
    delete m_ricevitore;
    delete m_conn;
    delete m_principale;
}

FrmPrincipale* Avvio::Principale() const { return m_principale; }

FrmConn* Avvio::Connessione() const { return m_conn; }

ScMenuComandiClie* Avvio::Ricevitore() const { return m_ricevitore; }

void Avvio::RegistraForm(const QString& nome, FabbricaForm fabbrica)
{
    // Factories are stored under the lower-cased name, so names that differ only in case share one
    // entry.
    m_fabbriche.insert(nome.toLower(), std::move(fabbrica));
}

QPointer<FormFunzione>* Avvio::Istanza(const QString& nome)
{
    // Returns the slot that holds the instance of one of the two forms known here, matched in any
    // case, so the caller can read or replace it; any other name gives null.
    if (nome.compare(QLatin1String("FrmStaRiBa"), Qt::CaseInsensitive) == 0)
        return &m_stato.frmStaRiBa;
    if (nome.compare(QLatin1String("FrmStaDeffet"), Qt::CaseInsensitive) == 0)
        return &m_stato.frmStaDeffet;
    return nullptr;
}

void Avvio::CaricaPrincipale()
{
    // Repeated calls keep the first window.
    if (m_principale)
        return;
    m_principale = new FrmPrincipale(*this);
    m_forms->Aggiungi(m_principale);
    // Terminato runs when the main window is destroyed.
    connect(m_principale, &QObject::destroyed, this, &Avvio::Terminato);
}

int Avvio::InizializzaProgramma(int numero, const QString& nome, const QString& rigaComando)
{
    Q_UNUSED(numero);
    Q_UNUSED(nome);
    // Program kind and the command line.
    m_stato.ocTipoPrg = QLatin1Char('p');
    m_stato.osNotaChiusura.clear();
    m_stato.osRigaComando = rigaComando;
    m_stato.osIdMenu = Gen::EstraiParametro(rigaComando, QLatin1Char('M'));
    const QString p = Gen::EstraiParametro(rigaComando, QLatin1Char('P'));
    const int blank = p.indexOf(QLatin1Char(' '));
    // P is split at its first blank: "ABC DEF GH" gives key "ABC" and secondary key "DEF GH"; with
    // no blank, everything goes to the first key and the secondary key is empty.
    m_stato.osKeyPrg = blank >= 0 ? p.left(blank) : p;
    m_stato.osKeySec = blank >= 0 ? p.mid(blank + 1) : QString();

    // The hidden main window.
    CaricaPrincipale();

    // The menu link: without it the program cannot run.
    try {
        if (!m_ricevitore)
            m_ricevitore = new ScMenuComandiClie(*this);
        m_stato.ogMenu = m_ricevitore->ogMenuClient();
        // A missing client is raised as an error, so it takes the same path as a failed
        // connection.
        if (!m_stato.ogMenu)
            throw ErroreTelvar(429, QStringLiteral("Collegamento al menu non creato"));
        m_stato.ogMenu->Connetti(m_stato.osIdMenu, m_stato.osKeyPrg, m_stato.osKeySec);
    } catch (...) {
        m_msg.msgCom(QStringLiteral("Il menu principale non è in esecuzione") + CrLf
            + QStringLiteral("Questo programma non può essere eseguito autonomamente"));
        ChiusuraAvvio();
        return -1;
    }

    // Launch data and the help file. The values the start-up reads come in one request where
    // the menu offers it (a menu may sit across a slow link); they are dropped once it is over.
    const auto fineLetture = qScopeGuard([this] {
        // The guard is declared before the reads, so FineLetture runs at every return below,
        // including after PassiStadioC, but only while the receiver and client exist.
        if (m_ricevitore && m_stato.ogMenu)
            m_stato.ogMenu->FineLetture();
    });
    try {
        m_stato.ogMenu->PrecaricaLetture(LettureAvvio());
        const DatiLancio dati = m_stato.ogMenu->LeggiDatiLancio();
        m_stato.osFileGuida = Gen::EstraiParametro(dati.osParam, QLatin1Char('H')).trimmed();
        ImpostaFileGuida(m_stato.osFileGuida);
    } catch (...) {
        m_msg.msgCom(QStringLiteral("Problemi col collegamento col menù") + CrLf
            + QStringLiteral("Forse questo programma non è stato lanciato correttamente"));
        ChiusuraAvvio();
        return -1;
    }

    // Settings, database and the form.
    try {
        return PassiStadioC();
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        // Error numbers are normalised by Gen::NumeroErrore before comparing; two of them get
        // their own messages, and the rest show their number and description.
        const long n = Gen::NumeroErrore(e.Numero());
        if (n == Gen::NumeroErrore(5))
            m_msg.MsgBox(QStringLiteral("Il menu principale non è in esecuzione") + CrLf
                    + QStringLiteral("Questo programma non può essere eseguito autonomamente"),
                StileMsg::Critico);
        else if (n == Gen::NumeroErrore(7))
            m_msg.MsgBox(
                QStringLiteral("Memoria esaurita") + CrLf + QStringLiteral("Chiudere qualche programma e riprovare"),
                StileMsg::Critico);
        else
            m_msg.MsgBox(QStringLiteral("Errore (%1): %2").arg(n).arg(e.Descrizione()) + CrLf
                + QStringLiteral("Probabilmente il menù non è stato avviato correttamente"));
        ChiusuraAvvio();
        return -1;
    }
}

int Avvio::PassiStadioC()
{
    MenuLink& menu = *m_stato.ogMenu;
    // 6
    m_stato.osFileIni = menu.PercorsoIni();
    MostraVersione(true, true);
    m_stato.osNomeDb = menu.LeggiValore(QStringLiteral("NomeDBAzie"), {});
    m_stato.osConnectDb = menu.LeggiValore(QStringLiteral("ConnectDBAzie"), {});
    // Initialisation files, company database, company defaults.
    if (apriDatabase && apriDatabase(*this) != 0) {
        ChiusuraAvvio();
        return -1;
    }
    // Screen factors, image directory, personal values, beep, minimum date.
    if (leggiImpostazioni)
        leggiImpostazioni(*this);
    // No lookup-help component on this platform; its launch keys stay empty.
    // The form named by letter F, with the launcher the menu reports.
    const QString nomeForm = Gen::EstraiParametro(m_stato.osRigaComando, QLatin1Char('F')).trimmed();
    // The launch data is read again so the form gets the launcher the menu reports; LanciaForm's
    // result becomes 0 or -1.
    const DatiLancio dati = menu.LeggiDatiLancio();
    return LanciaForm(nomeForm, true, m_stato.osKeySec, dati.osChiLancia, dati.osKeySecLancia, dati.osParamLancia) ? 0
                                                                                                                   : -1;
}

QString Avvio::LeggiPersonal(const QString& gruppo, const QString& chiave, const QString& predefinito)
{
    // Without a menu link the default is returned unchanged.
    if (!m_stato.ogMenu)
        return predefinito;
    return ::LeggiPersonal(*m_stato.ogMenu, gruppo, chiave, predefinito);
}

void Avvio::MostraVersione(bool carica, bool jet)
{
    // The window is created only when carica is true; without a window there is nothing to update.
    if (carica && !m_conn) {
        m_conn = new FrmConn;
        m_forms->Aggiungi(m_conn);
    }
    if (!m_conn)
        return;
    MenuLink* menu = m_stato.ogMenu;
    m_conn->labVersione->setText(
        QStringLiteral("Versione ") + (menu ? menu->LeggiValore(QStringLiteral("Versione"), {}) : QString()));
    m_conn->LabDataVer->setText(
        QStringLiteral("del ") + (menu ? menu->LeggiValore(QStringLiteral("DataVersione"), {}) : QString()));
    m_conn->imgLogo->setVisible(true);
    // jet decides whether the second image is shown.
    m_conn->imgAccess->setVisible(jet);
}

void Avvio::ScaricaConnessione()
{
    if (m_conn) {
        FrmConn* c = m_conn;
        m_forms->Rimuovi(c);
        // Clearing m_conn first keeps the destructor and later MostraVersione calls from touching
        // the window that is waiting for deletion.
        m_conn = nullptr;
        c->hide();
        c->deleteLater();
    }
}

void Avvio::MsgAvvio(const QString& testo, int stile, bool chiudi)
{
    try {
        ScaricaConnessione();
        const auto forms = m_forms->Elenco();
        // If more than two windows are loaded, the third is shown; otherwise the main window is
        // shown. The main window is hidden again after the message.
        if (forms.size() > 2)
            forms[2]->show();
        else if (m_principale)
            m_principale->show();
        m_msg.MsgBox(testo, stile);
        if (m_principale)
            m_principale->hide();
        if (chiudi)
            RichiediChiusura(false);
    } catch (...) {
        // Any failure here still asks to close, even when chiudi is false.
        m_msg.MsgErroreMenu();
        RichiediChiusura(false);
    }
}
