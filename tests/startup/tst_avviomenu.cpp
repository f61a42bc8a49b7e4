// The start-up against the menu's side of the link as telvar-menu serves it (in its own thread,
// as the menu is another process): with the one request for the start-up's values and against a
// menu that serves single requests only, the program must end up with the same values.
#include "AvvioConfigurazione.h"
#include "Database.h"
#include "DatiDitta.h"
#include "FunzioniForm.h"
#include "MenuInThread.h"
#include "ServerMenu.h"
#include "SupportoAvvio.h"
#include "TempDir.h"

#include <QThread>
#include <QtTest>

namespace {

// What the program learnt at start-up, by name.
QMap<QString, QString> ValoriAppresi(Avvio& avvio)
{
    // Each value goes in under the same name the expected map in stessiValori uses, so the two can
    // be compared key by key; everything is kept as text, with the numbers and the working date
    // turned into strings.
    const StatoAvvio& s = avvio.Stato();
    QMap<QString, QString> v {
        { QStringLiteral("file ini"), s.osFileIni },
        { QStringLiteral("database"), s.osNomeDb },
        { QStringLiteral("connect"), s.osConnectDb },
        { QStringLiteral("guida"), s.osFileGuida },
        { QStringLiteral("HlpSpost"), s.osHlpSpost },
        { QStringLiteral("data minima"), s.osDataMinima },
    };
    // The company's values exist only once the start-up has loaded a company; without one these
    // keys stay absent, read back empty in the comparison and fail it.
    if (s.ditta) {
        const DatiDitta& d = *s.ditta;
        v.insert(QStringLiteral("data di lavoro"), d.otDataLavoro.toString(Qt::ISODate));
        v.insert(QStringLiteral("ditta"), d.osDescAzie);
        v.insert(QStringLiteral("moneta"), d.osMoneta);
        v.insert(QStringLiteral("cod. lira"), d.osCodLira);
        v.insert(QStringLiteral("cambio"), d.osCambioLiraEuro);
        v.insert(QStringLiteral("colore focus"), QString::number(d.olColFocus));
        v.insert(QStringLiteral("colore form"), QString::number(d.olColForm));
        v.insert(QStringLiteral("massimizzato"), d.osMaxForm);
        v.insert(QStringLiteral("tastierino"), d.osTastierinoVirgola);
        v.insert(QStringLiteral("decod. help"), d.osDecodHelpAbil);
    }
    // qobject_cast gives null when the form at that index is not a FormFunzione, and then the two
    // launch keys are simply left out of the map.
    if (auto* f = qobject_cast<FormFunzione*>(avvio.Forms().At(avvio.IndiceForm(QStringLiteral("FrmStaRiBa"))))) {
        v.insert(QStringLiteral("chi lancia"), f->osKeyLancia);
        v.insert(QStringLiteral("param lancia"), f->osParamLancia);
    }
    return v;
}
} // namespace

class TstAvvioMenu : public QObject {
    Q_OBJECT
private slots:
    void stessiValori_data();
    void stessiValori();
};

// Two rows: in one the menu offers the single request that returns all the start-up's values; in
// the other it refuses it, so each value is asked for on its own.
void TstAvvioMenu::stessiValori_data()
{
    QTest::addColumn<bool>("unaRichiesta");
    QTest::newRow("una richiesta per tutti i valori") << true;
    QTest::newRow("menu con sole richieste singole") << false;
}

void TstAvvioMenu::stessiValori()
{
    QFETCH(bool, unaRichiesta);
    TempDir dir;
    const QString db = dir.path(QStringLiteral("azienda.db"));
    {
        // The Database exists only inside this block, so it is destroyed before the start-up opens
        // the same file.
        Database d;
        d.EseguiScript(d.CreaDatabase(db), Database::Schema(QStringLiteral("company.sqlite.sql")));
    }
    const QString ini = dir.scrivi(QStringLiteral("telvar.ini"), "[Parametri Generali]\nOrdIniDBase=telvar.ini\n");
    const QString valori = dir.scrivi(QStringLiteral("valori.ini"),
        "[Valori]\nNomeDBAzie=" + db.toUtf8()
            + "\nDescAzie=Officine Brianza\nDitta.Moneta=Lire\nDitta.CodLira=Lit\n"
              "Ditta.CambioLiraEuro=1936,50\nColBackGotFocus=255\n"
              "Personal.Tutti.§ColBackForm=65280\nPersonal.Tutti.§Massimizzato=CASSA2\n"
              "Personal.Tutti.§TastierinoVirgola=S\nPersonal.Tutti.§DecodHelpAbil=S\n"
              "Personal.Tutti.§DataMinima=01/01/1990\nPersonal.Help.§HlpSpost=3\n");
    MenuInThread menu;
    // The process id and the row's flag make a menu name that the two rows, and copies of this
    // test running side by side, never share.
    const QString id = QStringLiteral("t%1-%2").arg(QCoreApplication::applicationPid()).arg(unaRichiesta);
    // servite is read right after an Esegui call further down, so Esegui runs its function in the
    // menu's thread before it returns; everything is set before Avvia so the first request already
    // sees it.
    menu.Esegui([&] {
        menu.server->offreLetture = unaRichiesta;
        menu.server->Valori().Carica(valori);
        menu.server->percorsoIni = ini;
        menu.server->terminale = QStringLiteral("CASSA2");
        menu.server->dataLavoro = QDate(2026, 3, 31);
        // The launch data can be traced in the expected values below: "/H:aiuto.chm" gives the
        // guide "aiuto.chm", "12" the launcher key and "/X:1" the launch parameters.
        menu.server->datiLancio
            = { QStringLiteral("/H:aiuto.chm /J:Rid"), QStringLiteral("12"), {}, QStringLiteral("/X:1"), {} };
        menu.server->Avvia(id);
    });

    MessaggiProva msg;
    Avvio avvio(msg);
    CollegaConfigurazione(avvio);
    // Registered before InizializzaProgramma, whose command line names this form with /F:.
    avvio.RegistraForm(QStringLiteral("FrmStaRiBa"),
        [](Avvio& a) { return new FormProva(a, QStringLiteral("FrmStaRiBa"), QStringLiteral("Ricevute")); });
    QCOMPARE(avvio.InizializzaProgramma(0, {}, QStringLiteral("/M:%1 /P:46 /F:FrmStaRiBa").arg(id)), 0);
    // Any message raised during the start-up fails the test, with all of them joined as the
    // failure text.
    QVERIFY2(msg.testi.isEmpty(), qPrintable(msg.testi.join(QLatin1Char('\n'))));

    const QMap<QString, QString> attesi {
        { QStringLiteral("file ini"), ini },
        { QStringLiteral("database"), db },
        { QStringLiteral("connect"), QString() },
        { QStringLiteral("guida"), QStringLiteral("aiuto.chm") },
        { QStringLiteral("HlpSpost"), QStringLiteral("3") },
        { QStringLiteral("data minima"), QStringLiteral("01/01/1990") },
        { QStringLiteral("data di lavoro"), QStringLiteral("2026-03-31") },
        { QStringLiteral("ditta"), QStringLiteral("Officine Brianza") },
        { QStringLiteral("moneta"), QStringLiteral("Lire") },
        { QStringLiteral("cod. lira"), QStringLiteral("Lit") },
        { QStringLiteral("cambio"), QStringLiteral("1936,50") },
        { QStringLiteral("colore focus"), QStringLiteral("255") },
        { QStringLiteral("colore form"), QStringLiteral("65280") },
        // "Massimizzato" names this terminal: its forms open maximised.
        { QStringLiteral("massimizzato"), QStringLiteral("2") },
        { QStringLiteral("tastierino"), QStringLiteral("S") },
        { QStringLiteral("decod. help"), QStringLiteral("S") },
        { QStringLiteral("chi lancia"), QStringLiteral("12") },
        { QStringLiteral("param lancia"), QStringLiteral("/X:1") },
    };
    const QMap<QString, QString> appresi = ValoriAppresi(avvio);
    // Only the expected keys are checked; a key the program did not learn reads as an empty string
    // and is reported with its actual and expected values.
    for (auto it = attesi.cbegin(); it != attesi.cend(); ++it)
        QVERIFY2(appresi.value(it.key()) == it.value(),
            qPrintable(QStringLiteral("%1: \"%2\", atteso \"%3\"").arg(it.key(), appresi.value(it.key()), it.value())));

    // Requests the menu served up to the form loaded: the link, the one request for the values and
    // the reads it does not cover; against the other menu, one each (and the refused one).
    qint64 servite = 0;
    // The counter is read in the menu's thread, where the server lives.
    menu.Esegui([&] { servite = menu.server->RichiesteServite(); });
    if (unaRichiesta)
        QVERIFY2(servite <= 4, qPrintable(QString::number(servite)));
    else
        QVERIFY2(servite > 25, qPrintable(QString::number(servite)));

    // Once the start-up is over, reads go to the menu again and see what changed there.
    menu.Esegui([&] { menu.server->Valori().Imposta(QStringLiteral("DescAzie"), QStringLiteral("Nuova ragione")); });
    // The value read is the one set after the start-up, so the start-up left no copy of it that
    // later reads would use.
    QCOMPARE(avvio.Stato().ogMenu->LeggiValore(QStringLiteral("DescAzie"), {}), QStringLiteral("Nuova ragione"));
}

QTEST_MAIN(TstAvvioMenu)
#include "tst_avviomenu.moc"
