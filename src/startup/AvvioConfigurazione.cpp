#include "AvvioConfigurazione.h"

#include "Avvio.h"
#include "AvvioDatabase.h"
#include "Database.h"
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
    const auto reale = [&file](const QString& chiave, const QString& predefinito) {
        return Gen::ConvertiReale(LeggiIni(file, QStringLiteral("Risoluzione Video"), chiave, predefinito));
    };
    // 9
    s.odRisGenerale = reale(QStringLiteral("Generale"), QStringLiteral("0"));
    s.odRisPersBase = reale(QStringLiteral("PersBase"), QStringLiteral("0"));
    s.odRisStaVid = reale(QStringLiteral("StaVid"), QStringLiteral("-2"));
    s.odRisHelp = reale(QStringLiteral("Help"), QStringLiteral("-2"));
    s.odRisMsgCom = reale(QStringLiteral("MsgCom"), QStringLiteral("-2"));
    // 10
    QString dir = LeggiIni(file, QStringLiteral("Base"), QStringLiteral("DirImgEmail"));
    if (dir.isEmpty())
        dir = LeggiIni(file, QStringLiteral("Base"), QStringLiteral("DirImmagini"));
    if (!dir.isEmpty() && dir.mid(1, 1) != QLatin1String(":") && !dir.startsWith(QLatin1String("\\\\")))
        dir = Gen::ComponiPercorso({}, LeggiIni(file, QStringLiteral("Base"), QStringLiteral("DriveDB")), dir);
    s.osDirImmagini = dir;
    // 12, 14
    s.osHlpSpost = LeggiPersonal(*s.ogMenu, QStringLiteral("Help"), QStringLiteral("HlpSpost"), {});
    s.osBeepCome = LeggiIni(file, QStringLiteral("Parametri Generali"), QStringLiteral("BeepCome"));
    s.osDataMinima
        = LeggiPersonal(*s.ogMenu, QStringLiteral("Tutti"), QStringLiteral("DataMinima"), QStringLiteral("01/01/1900"));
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
    if (auto* qt = dynamic_cast<MessaggiQt*>(&avvio.Msg()))
        qt->ImpostaScaricaConnessione([&avvio] { avvio.ScaricaConnessione(); });
}
