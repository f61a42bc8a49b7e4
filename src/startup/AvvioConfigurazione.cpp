/*
 * Supplies the database and settings steps that the start-up calls through Avvio's function
 * members, and hooks the window preparation of the lookup-help and message windows. The database
 * step copies the start-up state into ParametriAvvioDb, runs AvviaDatabaseDitta with an adapter
 * that shows and unloads FrmConn through Avvio, and copies the connection, file and company
 * results back into the state. The settings step then reads the ini files named in that state and
 * the menu's personal values, so it needs ogMenu set and must run after the database step.
 */
#include "AvvioConfigurazione.h"

#include "Avvio.h"
#include "AvvioDatabase.h"
#include "Database.h"
#include "DlgAiuto.h"
#include "FinestraTelvar.h"
#include "FrmPrincipale.h"
#include "IniFile.h"
#include "MenuLink.h"
#include "messaggi/MessaggiQt.h"

#include <QLabel>

namespace {
// The connection window as the connection code drives it.
class FinestraConnessioneAvvio : public FinestraConnessione {
public:
    explicit FinestraConnessioneAvvio(Avvio& avvio)
        : m_avvio(avvio)
    {
    }
    // The connection window is created on first use through MostraVersione; repaint draws it at
    // once, since start-up work keeps the event loop busy while it is up.
    void Mostra(const QString& didascalia) override
    {
        if (!m_avvio.Connessione())
            m_avvio.MostraVersione(true, true);
        FrmConn* f = m_avvio.Connessione();
        f->setWindowTitle(didascalia);
        f->txtNomeDb->setText(MascheraPassword(m_avvio.Stato().osNomeDb));
        f->show();
        f->repaint();
    }
    void Scarica() override { m_avvio.ScaricaConnessione(); }

private:
    Avvio& m_avvio;
};

// Connection fields are copied only when a connection came back; the company, osMaxForm (only with
// a company) and esito are always taken from the result.
void ApriDatabaseELeggiDitta(Avvio& a, int& esito)
{
    StatoAvvio& s = a.Stato();
    ParametriAvvioDb p;
    p.nomeDb = s.osNomeDb;
    p.connectDb = s.osConnectDb;
    p.fileIniTerminale = s.osFileIni;
    p.parametroI = Gen::EstraiParametro(s.osRigaComando, QLatin1Char('I'));
    p.percorsi = s.percorsi;
    FinestraConnessioneAvvio finestra(a);
    // The callback lets the database code release the connection and menu through Avvio::Chiusura
    // when it gives up.
    const EsitoAvvioDb r = AvviaDatabaseDitta(p, *s.ogMenu, a.Msg(), &finestra, [&a] { a.Chiusura(); });
    s.connessione = r.connessione;
    if (r.connessione) {
        s.ogDatabase = r.connessione->ogDatabase;
        s.osConnessione = r.connessione->osConnessione;
        s.osFileIni = r.connessione->fileIni.terminale;
        s.osFileIniComune = r.connessione->fileIni.comune;
        s.osSepDec = r.connessione->osSepDec;
    }
    s.ditta = r.ditta;
    if (r.ditta)
        s.osMaxForm = r.ditta->osMaxForm;
    esito = r.esito;
}

void LeggiImpostazioni(Avvio& a)
{
    StatoAvvio& s = a.Stato();
    const FileIni file { s.osFileIni, s.osFileIniComune };
    // 9: the screen factors, kept for every window's scaling.
    const LeggiChiaveVideo leggi = [file](const QString& chiave, const QString& predefinito) {
        return LeggiIni(file, QStringLiteral("Risoluzione Video"), chiave, predefinito);
    };
    const FattoriVideo f = LeggiFattoriVideo(leggi, FattoreSchermo(SchermoPrimario()));
    s.odRisGenerale = f.generale;
    s.odRisPersBase = f.persBase;
    s.odRisStaVid = f.staVid;
    s.odRisHelp = f.help;
    s.odRisMsgCom = f.msgCom;
    ImpostaVideo({ f, s.osKeyPrg, leggi });
    // 10
    QString dir = LeggiIni(file, QStringLiteral("Base"), QStringLiteral("DirImgEmail"));
    // DirImgEmail wins; DirImmagini is used only when it is empty.
    if (dir.isEmpty())
        dir = LeggiIni(file, QStringLiteral("Base"), QStringLiteral("DirImmagini"));
    // A relative folder is placed under DriveDB: "Img" is composed with DriveDB, while "C:\Img"
    // (second character ':') and "\\server\Img" stay as they are.
    if (!dir.isEmpty() && dir.mid(1, 1) != QLatin1String(":") && !dir.startsWith(QLatin1String("\\\\")))
        dir = Gen::ComponiPercorso({}, LeggiIni(file, QStringLiteral("Base"), QStringLiteral("DriveDB")), dir);
    s.osDirImmagini = dir;
    // Personal values and the minimum date.
    s.osHlpSpost = LeggiPersonal(*s.ogMenu, QStringLiteral("Help"), QStringLiteral("HlpSpost"), {});
    s.osBeepCome = LeggiIni(file, QStringLiteral("Parametri Generali"), QStringLiteral("BeepCome"));
    s.osDataMinima
        = LeggiPersonal(*s.ogMenu, QStringLiteral("Tutti"), QStringLiteral("DataMinima"), QStringLiteral("01/01/1900"));
    // Only the Qt message implementation takes the beep setting; any other is left untouched.
    if (auto* qt = dynamic_cast<MessaggiQt*>(&a.Msg()))
        qt->ImpostaBeepCome(s.osBeepCome);
}
} // namespace

void CollegaConfigurazione(Avvio& avvio)
{
    avvio.apriDatabase = [](Avvio& a) {
        int esito = -1;
        ApriDatabaseELeggiDitta(a, esito);
        return esito;
    };
    avvio.leggiImpostazioni = LeggiImpostazioni;
    // The lookup-help window: the lookup-help factor.
    DlgAiuto::prepara = [](QWidget* w) { PreparaFinestra(w, {}, {}, Video().fattori.help); };
    if (auto* qt = dynamic_cast<MessaggiQt*>(&avvio.Msg())) {
        // The hook keeps a reference to avvio, so the Avvio object must outlive the messages
        // object.
        qt->ImpostaScaricaConnessione([&avvio] { avvio.ScaricaConnessione(); });
        // The message window: its own factor, no exclusions; the help key.
        qt->ImpostaPreparaFinestra([](QWidget* w) { PreparaFinestra(w, {}, {}, Video().fattori.msgCom); });
    }
}
