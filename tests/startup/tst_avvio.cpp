// Start-up sequence, form launch, menu commands and closing, in-process with real widgets.
#include "GuidaInLinea.h"
#include "SupportoAvvio.h"

#include "FrmPrincipale.h"
#include "FunzioniForm.h"
#include "ScMenuComandiClie.h"

#include <QDialog>
#include <QSignalSpy>
#include <QtTest>

namespace {
// These are compared verbatim with what the fake message sink records.
const QString NonInEsecuzione = QStringLiteral("Il menu principale non è in esecuzione\r\n"
                                               "Questo programma non può essere eseguito autonomamente");
const QString Inesistente = QStringLiteral("La form richiesta e' inesistente");

// Member order matters: msg and menu are declared before avvio, so they are destroyed after it and
// remain valid while Avvio is torn down.
struct Banco {
    MessaggiProva msg;
    MenuProva menu;
    // The factory reads this flag when the form is created, so it must be set before Avvia.
    bool fallisceDeffet = false;
    std::unique_ptr<Avvio> avvio;
    std::unique_ptr<QSignalSpy> terminato;

    Banco()
    {
        avvio = std::make_unique<Avvio>(msg);
        // Every menu link the program asks for is the fake, so all traffic to the menu lands in
        // menu.chiamate.
        avvio->creaMenuLink = [this](QObject*) { return &menu; };
        // The factories run only when a launch asks for that name; registering them creates no
        // form.
        avvio->RegistraForm(QStringLiteral("FrmStaRiBa"), [](Avvio& a) {
            return new FormProva(a, QStringLiteral("FrmStaRiBa"), QStringLiteral("Preparazione file RiBa"));
        });
        avvio->RegistraForm(QStringLiteral("FrmStaDeffet"), [this](Avvio& a) {
            return new FormProva(a, QStringLiteral("FrmStaDeffet"), QStringLiteral("Stampa Distinta"), fallisceDeffet);
        });
        // The spy counts Terminato emissions; the tests wait on it to see the program end on its
        // own.
        terminato = std::make_unique<QSignalSpy>(avvio.get(), &Avvio::Terminato);
    }
    ~Banco()
    {
        // The destructor body runs before the members are destroyed. Only FormFunzione widgets
        // still listed are deleted; other widgets in the list are skipped.
        for (QWidget* w : avvio->Forms().Elenco())
            if (qobject_cast<FormFunzione*>(w))
                delete w;
    }
    // The result is 0 on a successful start and -1 on a failed one, as the tests below check.
    int Avvia(const QString& riga) { return avvio->InizializzaProgramma(46, {}, riga); }
    FormProva* Form(const QString& nome) const
    {
        // Only indexes above 0 are taken as forms. IndiceForm gives -1 when nothing matches.
        const int i = avvio->IndiceForm(nome);
        return i > 0 ? static_cast<FormProva*>(avvio->Forms().At(i)) : nullptr;
    }
    QVariant Comando(const QString& com, const QVariant& param = {}, const QString& keySec = {})
    {
        // The fake menu delivers the command with its key and parameter to the program. The value
        // returned is the program's answer.
        return menu.Comando(keySec, com, param);
    }
};
} // namespace

class TstAvvio : public QObject {
    Q_OBJECT
private slots:
    void rigaComando_data();
    void rigaComando();
    void nomeForm_data();
    void nomeForm();
    void stadioASenzaMenu();
    void fileGuidaDallaLetteraH();
    void riattivazione();
    void caricamentoFallito();
    void comandi_data();
    void comandi();
    void attivaEPassaA();
    void fine();
    void fineConDueForm();
    void fineConMascheraModale();
    void scaricoForm_data();
    void scaricoForm();
    void menuNonDisponibile();
    void timerChiusuraRiprova();
    void timerChiusuraDopoAvvioFallito();
};

void TstAvvio::rigaComando_data()
{
    QTest::addColumn<QString>("riga");
    QTest::addColumn<QString>("connetti");
    QTest::addColumn<QString>("keySec");
    // The text after /P:'s number, up to the next switch, is the secondary key, inner double blank
    // kept. A missing switch leaves its field empty, and switch order is free.
    QTest::newRow("P senza blank") << "/M:m1 /P:46 /F:FrmStaRiBa"
                                   << "Connetti m1|46|"
                                   << "";
    QTest::newRow("secondaria con blank") << "/M:m1 /P:46 sec con  blank /F:FrmStaRiBa /I:/tmp/x.ini"
                                          << "Connetti m1|46|sec con  blank"
                                          << "sec con  blank";
    QTest::newRow("senza M") << "/P:46 X /F:FrmStaRiBa"
                             << "Connetti |46|X"
                             << "X";
    QTest::newRow("senza P") << "/M:m1 /F:FrmStaRiBa"
                             << "Connetti m1||"
                             << "";
    QTest::newRow("ordine diverso") << "/F:FrmStaRiBa /P:7 a /M:menu-2"
                                    << "Connetti menu-2|7|a"
                                    << "a";
}

void TstAvvio::rigaComando()
{
    QFETCH(QString, riga);
    QFETCH(QString, connetti);
    QFETCH(QString, keySec);
    Banco b;
    // The first menu call must be the connection, built as "menu|number|key".
    QCOMPARE(b.Avvia(riga), 0);
    QCOMPARE(b.menu.chiamate.value(0), connetti);
    QCOMPARE(b.avvio->Stato().osKeySec, keySec);
    FormProva* f = b.Form(QStringLiteral("FrmStaRiBa"));
    QVERIFY(f);
    QVERIFY(f->isVisible());
    QCOMPARE(f->osKeySec, keySec);
    // A clean start shows no operator message.
    QVERIFY(b.msg.testi.isEmpty());
    // The connection window goes once the form has loaded.
    QVERIFY(!b.avvio->Connessione());
}

void TstAvvio::nomeForm_data()
{
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("aperta");
    // Names match without regard to case but must be whole. "FrmStaRiBaX", the empty name and
    // unregistered names all fail.
    QTest::newRow("minuscolo") << "frmstariba"
                               << "FrmStaRiBa";
    QTest::newRow("maiuscolo") << "FRMSTADEFFET"
                               << "FrmStaDeffet";
    QTest::newRow("vuoto") << ""
                           << "";
    QTest::newRow("solo inizio uguale") << "FrmStaRiBaX"
                                        << "";
    QTest::newRow("altro") << "FrmPrincipale"
                           << "";
}

void TstAvvio::nomeForm()
{
    QFETCH(QString, f);
    QFETCH(QString, aperta);
    Banco b;
    const int esito = b.Avvia(QStringLiteral("/M:m1 /P:46 /F:") + f);
    if (!aperta.isEmpty()) {
        QCOMPARE(esito, 0);
        QVERIFY(b.Form(aperta));
        return;
    }
    // A failed launch answers -1 with the single Inesistente message. The close timer then ends
    // the program and disconnects from the menu.
    QCOMPARE(esito, -1);
    QCOMPARE(b.msg.testi, QStringList { Inesistente });
    // The program closes by itself through the close timer.
    QVERIFY(b.terminato->wait(2000));
    QVERIFY(b.menu.Chiamato(QStringLiteral("Disconnetti")));
}

void TstAvvio::stadioASenzaMenu()
{
    Banco b;
    // With the connection refused, the start fails before any form loads. The close timer is armed
    // in close mode 0.
    b.menu.rifiutaConnetti = true;
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 /F:FrmStaRiBa")), -1);
    QCOMPARE(b.msg.testi, QStringList { NonInEsecuzione });
    QVERIFY(b.avvio->Principale()->timChiudi.isActive());
    QCOMPARE(b.avvio->Principale()->oiChiudi, 0);
    QVERIFY(!b.Form(QStringLiteral("FrmStaRiBa")));
    QVERIFY(b.terminato->wait(5000));
}

void TstAvvio::fileGuidaDallaLetteraH()
{
    // Letter H of the launch data is the application's help file, trimmed (".hlp" is resolved on F1).
    Banco b;
    // The /H value carries blanks at both ends and one inside. Only the ends are trimmed.
    b.menu.dati.osParam = QStringLiteral("/J:Rid /H:  /srv/telvar/guida effetti.hlp  ");
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 /F:FrmStaRiBa")), 0);
    QCOMPARE(FileGuidaApplicazione(), QStringLiteral("/srv/telvar/guida effetti.hlp"));
    QCOMPARE(b.avvio->Stato().osFileGuida, QStringLiteral("/srv/telvar/guida effetti.hlp"));
}

void TstAvvio::riattivazione()
{
    Banco b;
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 A /F:FrmStaRiBa")), 0);
    FormProva* f = b.Form(QStringLiteral("FrmStaRiBa"));
    QVERIFY(f);
    // caricate is the count of listed forms, used below to prove no new form was created.
    const int caricate = b.avvio->Forms().Conta();

    // Brought forward from the menu (no launcher key): keys untouched.
    QVERIFY(b.avvio->LanciaForm(QStringLiteral("FrmStaRiBa"), true, QStringLiteral("B"), {}, {}, {}));
    QCOMPARE(f->osKeySec, QStringLiteral("A"));
    QCOMPARE(f->riattivazioni, 0);

    // Brought forward by another program: new keys and AttivatoDaAltri.
    b.menu.dati.osParam = QStringLiteral("/H:aiuto.chm");
    // The lowercase name still finds the form. With launcher key "12", the three launcher values
    // and osParam, read from the menu data now, go to the form, and AttivatoDaAltri runs once.
    QVERIFY(b.avvio->LanciaForm(QStringLiteral("frmstariba"), true, QStringLiteral("C"), QStringLiteral("12"),
        QStringLiteral("S12"), QStringLiteral("P12")));
    QCOMPARE(f->osKeySec, QStringLiteral("C"));
    QCOMPARE(f->osKeyLancia, QStringLiteral("12"));
    QCOMPARE(f->osKeySecLancia, QStringLiteral("S12"));
    QCOMPARE(f->osParamLancia, QStringLiteral("P12"));
    QCOMPARE(f->osParam, QStringLiteral("/H:aiuto.chm"));
    QCOMPARE(f->riattivazioni, 1);

    // RID launch: only a form whose caption holds "Varnok" is re-used as loaded; this one goes
    // through the loading path again, which hands the keys even without a launcher.
    b.menu.dati.osParam = QStringLiteral("/J:rId");
    // With the caption filter, the form matches only when its caption contains the text, checked
    // without regard to case.
    QCOMPARE(b.avvio->IndiceForm(QStringLiteral("FrmStaRiBa"), QStringLiteral("Varnok")), -1);
    QVERIFY(b.avvio->LanciaForm(QStringLiteral("FrmStaRiBa"), true, QStringLiteral("D"), {}, {}, {}));
    QCOMPARE(f->osKeySec, QStringLiteral("D"));
    QCOMPARE(f->riattivazioni, 1);
    // The loading path reused the same form object: the count is unchanged and "D" was handed over
    // without a launcher.
    QCOMPARE(b.avvio->Forms().Conta(), caricate);
    f->setWindowTitle(QStringLiteral("Preparazione RID Varnok"));
    // Once the caption holds "Varnok", mixed-case name and filter both match, giving the index
    // caricate - 1.
    QCOMPARE(b.avvio->IndiceForm(QStringLiteral("frmSTAriba"), QStringLiteral("varnok")), caricate - 1);
}

void TstAvvio::caricamentoFallito()
{
    Banco b;
    b.fallisceDeffet = true;
    // Form_Load throwing makes the start answer -1. The form is not counted as loaded, the program
    // ends, and the menu is never shown.
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 /F:FrmStaDeffet")), -1);
    QVERIFY(!b.avvio->FormCaricata(QStringLiteral("FrmStaDeffet")));
    QVERIFY(b.terminato->wait(2000));
    QVERIFY(!b.menu.Chiamato(QStringLiteral("MostraMenu")));
}

void TstAvvio::comandi_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QVariant>("risposta");
    // Command names are matched without regard to case. The key commands answer the values the
    // test sets after the start, and an unknown command answers an empty string.
    QTest::newRow("esiste") << "esiste" << QVariant() << QVariant(true);
    QTest::newRow("ESISTE") << "ESISTE" << QVariant() << QVariant(true);
    QTest::newRow("paramprgclie") << "ParamPrgClie" << QVariant() << QVariant(QStringLiteral("$Default$"));
    QTest::newRow("comandoprgclie") << "comandoprgclie" << QVariant() << QVariant(QString());
    QTest::newRow("keyprgprim") << "keyprgprim" << QVariant() << QVariant(QStringLiteral("PRIM"));
    QTest::newRow("keyprgsec") << "KEYPRGSEC" << QVariant() << QVariant(QStringLiteral("SEC"));
    QTest::newRow("sconosciuto") << "chiudi" << QVariant(QStringLiteral("x")) << QVariant(QString());
    QTest::newRow("ritornoa vuoto") << "ritornoa" << QVariant(QString()) << QVariant(QString());
    QTest::newRow("ritornoa non caricata")
        << "ritornoa" << QVariant(QStringLiteral("FrmStaDeffet")) << QVariant(QString());
    QTest::newRow("preppassaa") << "preppassaa" << QVariant() << QVariant(QString());
    QTest::newRow("FEInvio") << "FEInvio"
                             << QVariant(QVariantList { QStringLiteral("Inviate: 3"), QStringLiteral("Scartate: 1") })
                             << QVariant(QString());
}

void TstAvvio::comandi()
{
    QFETCH(QString, comando);
    QFETCH(QVariant, param);
    QFETCH(QVariant, risposta);
    Banco b;
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 K /F:FrmStaRiBa")), 0);
    // These are set after the start, so the commands read them rather than anything the launch
    // set.
    b.avvio->Stato().osLanciaKeyPrim = QStringLiteral("PRIM");
    b.avvio->Stato().osLanciaKeySec = QStringLiteral("SEC");
    const int caricate = b.avvio->Forms().Conta();
    // Cleared so the check below sees only calls caused by the command under test.
    b.menu.chiamate.clear();

    QCOMPARE(b.Comando(comando, param), risposta);
    // The receiver keeps the last command and parameter as received. For a list parameter its
    // first element also becomes the text UltParam.
    QCOMPARE(b.avvio->Ricevitore()->UltCom, comando);
    QCOMPARE(b.avvio->Ricevitore()->UltParamVar, param);
    if (param.typeId() == QMetaType::QVariantList)
        QCOMPARE(b.avvio->Ricevitore()->UltParam, QStringLiteral("Inviate: 3"));
    // Nothing loaded or closed; only "preppassaa" talks to the menu, and "FEInvio" to the operator.
    QCOMPARE(b.avvio->Forms().Conta(), caricate);
    QCOMPARE(b.menu.chiamate.isEmpty(), comando != QLatin1String("preppassaa"));
    QCOMPARE(b.msg.testi.size(), comando == QLatin1String("FEInvio") ? 1 : 0);
    if (comando == QLatin1String("FEInvio"))
        QVERIFY(b.msg.testi.first().contains(QStringLiteral("Scartate: 1")));
}

void TstAvvio::attivaEPassaA()
{
    Banco b;
    b.menu.dati.osParam = QStringLiteral("/F:FrmStaDeffet");
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 A /F:FrmStaDeffet")), 0);
    FormProva* f = b.Form(QStringLiteral("FrmStaDeffet"));

    // Later launches read this value as the launcher key.
    b.menu.dati.osChiLancia = QStringLiteral("12");
    // "attiva" with key K2 asks the menu to activate K2, gives the form that key, and calls
    // AttivatoDaAltri once.
    QCOMPARE(b.Comando(QStringLiteral("attiva"), {}, QStringLiteral("K2")), QVariant(QString()));
    QVERIFY(b.menu.Chiamato(QStringLiteral("AttivaChiave K2")));
    QCOMPARE(f->osKeySec, QStringLiteral("K2"));
    QCOMPARE(f->riattivazioni, 1);

    b.Comando(QStringLiteral("preppassaa"));
    // preppassaa hands the menu the current form as "caption|name|key".
    QVERIFY(b.menu.Chiamato(QStringLiteral("AggiungiPassaA Stampa Distinta|FrmStaDeffet|K2")));

    // passaa loads the named form with the new key and takes the launcher key "12" from the menu
    // data.
    b.Comando(QStringLiteral("passaa"), QStringLiteral("FrmStaRiBa"), QStringLiteral("K3"));
    FormProva* riba = b.Form(QStringLiteral("FrmStaRiBa"));
    QVERIFY(riba);
    QCOMPARE(riba->osKeySec, QStringLiteral("K3"));
    QCOMPARE(riba->osKeyLancia, QStringLiteral("12"));

    // Returning to a loaded form shows nothing. A passaa to an unregistered name shows
    // Inesistente.
    b.Comando(QStringLiteral("ritornoa"), QStringLiteral("FrmStaDeffet"));
    QVERIFY(b.msg.testi.isEmpty());

    b.Comando(QStringLiteral("passaa"), QStringLiteral("FrmNessuna"), QStringLiteral("K4"));
    QCOMPARE(b.msg.testi, QStringList { Inesistente });
}

void TstAvvio::fine()
{
    Banco b;
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 K1 /F:FrmStaRiBa")), 0);
    b.menu.chiamate.clear();
    // Upper case works too. All forms are unloaded, and obChiusura is back to false afterwards.
    QCOMPARE(b.Comando(QStringLiteral("FINE")), QVariant(QString()));
    QCOMPARE(b.avvio->Forms().Conta(), 0);
    QVERIFY(!b.avvio->Stato().obChiusura);
    // Closing on the menu's request neither shows the menu nor relaunches the launcher.
    QVERIFY(!b.menu.Chiamato(QStringLiteral("MostraMenu")));
    QVERIFY(!b.menu.Chiamato(QStringLiteral("LanciaProgramma")));
    // Closing releases the form's key K1 and disconnects from the menu.
    QVERIFY(b.menu.Chiamato(QStringLiteral("RilasciaChiave K1")));
    QVERIFY(b.menu.Chiamato(QStringLiteral("Disconnetti")));
    QVERIFY(b.terminato->wait(2000));
}

void TstAvvio::fineConDueForm()
{
    Banco b;
    // Gives the second form a launcher, so the test shows that "fine" still does not relaunch it.
    b.menu.dati.osChiLancia = QStringLiteral("12");
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 K1 /F:FrmStaRiBa")), 0);
    b.Comando(QStringLiteral("passaa"), QStringLiteral("FrmStaDeffet"), QStringLiteral("K2"));
    QVERIFY(b.Form(QStringLiteral("FrmStaDeffet")));
    b.menu.chiamate.clear();
    QCOMPARE(b.Comando(QStringLiteral("fine")), QVariant(QString()));
    QCOMPARE(b.avvio->Forms().Conta(), 0);
    // The second form unloaded by "fine" must not return to its launcher either.
    QVERIFY(!b.menu.Chiamato(QStringLiteral("MostraMenu")));
    QVERIFY(!b.menu.Chiamato(QStringLiteral("LanciaProgramma")));
    QVERIFY(b.terminato->wait(2000));
}

void TstAvvio::fineConMascheraModale()
{
    Banco b;
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 /F:FrmStaRiBa")), 0);
    const int caricate = b.avvio->Forms().Conta();
    // A modal dialog that is not one of the program's forms blocks "fine". Nothing is unloaded and
    // the answer is "Maschera Modal"; once it is deleted, "fine" goes through.
    auto* modale = new QDialog;
    modale->setModal(true);
    modale->show();
    QCOMPARE(b.Comando(QStringLiteral("fine")), QVariant(QStringLiteral("Maschera Modal")));
    QCOMPARE(b.avvio->Forms().Conta(), caricate);
    QVERIFY(b.Form(QStringLiteral("FrmStaRiBa")));
    QVERIFY(!b.menu.Chiamato(QStringLiteral("Disconnetti")));
    QVERIFY(!b.avvio->Stato().obChiusura);
    delete modale;
    QCOMPARE(b.Comando(QStringLiteral("fine")), QVariant(QString()));
    QVERIFY(b.terminato->wait(2000));
}

void TstAvvio::scaricoForm_data()
{
    QTest::addColumn<QString>("keyLancia");
    QTest::addColumn<QString>("attesa");
    // Closing a form launched from the menu shows the menu again. With a launcher key, it
    // relaunches the launcher as "key|secondary key|parameters".
    QTest::newRow("dal menu") << ""
                              << "MostraMenu Tutti";
    QTest::newRow("da un altro programma") << "12"
                                           << "LanciaProgramma 12|S12|/X:1";
}

void TstAvvio::scaricoForm()
{
    QFETCH(QString, keyLancia);
    QFETCH(QString, attesa);
    Banco b;
    b.menu.dati.osChiLancia = keyLancia;
    b.menu.dati.osKeySecLancia = QStringLiteral("S12");
    b.menu.dati.osParamLancia = QStringLiteral("/X:1");
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 K1 /F:FrmStaDeffet")), 0);
    b.menu.chiamate.clear();
    // close() returning true means the form accepted the close. The return to the launcher must be
    // the first menu call.
    QVERIFY(b.Form(QStringLiteral("FrmStaDeffet"))->close());
    QCOMPARE(b.menu.chiamate.value(0), attesa);
    QVERIFY(b.menu.Chiamato(QStringLiteral("RilasciaChiave K1")));
    QVERIFY(b.terminato->wait(2000));
    QVERIFY(b.msg.testi.isEmpty());
}

void TstAvvio::menuNonDisponibile()
{
    Banco b;
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 /F:FrmStaDeffet")), 0);
    // Set after the start, so only the return to the menu fails; the program still ends after one
    // message.
    b.menu.rifiutaMostraMenu = true;
    QVERIFY(b.Form(QStringLiteral("FrmStaDeffet"))->close());
    QCOMPARE(b.msg.testi, QStringList { QStringLiteral("Il menu non è più disponibile") });
    QVERIFY(b.terminato->wait(2000));
}

void TstAvvio::timerChiusuraRiprova()
{
    Banco b;
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 /F:FrmStaRiBa")), 0);
    FormProva* f = b.Form(QStringLiteral("FrmStaRiBa"));
    f->occupata = true;
    // A busy form makes each close attempt fail and leaves the form loaded.
    b.avvio->RichiediChiusura(false);
    FrmPrincipale* p = b.avvio->Principale();
    // 350 ms leaves room for about three retries at 100 ms.
    QTest::qWait(350);
    // Busy: the timer keeps retrying every 100 ms and nothing is unloaded.
    QVERIFY(p->timChiudi.isActive());
    QCOMPARE(p->timChiudi.interval(), 100);
    QVERIFY(b.avvio->FormCaricata(QStringLiteral("FrmStaRiBa")));
    QCOMPARE(b.terminato->count(), 0);
    // Once the form is no longer busy, the next retry closes and ends the program.
    f->occupata = false;
    QVERIFY(b.terminato->wait(2000));
}

void TstAvvio::timerChiusuraDopoAvvioFallito()
{
    Banco b;
    QCOMPARE(b.Avvia(QStringLiteral("/M:m1 /P:46 /F:FrmStaRiBa")), 0);
    b.Form(QStringLiteral("FrmStaRiBa"))->occupata = true;
    FrmPrincipale* p = b.avvio->Principale();
    QCOMPARE(p->timChiudi.interval(), 3000);
    // A failed attempt with the 3000 ms interval leaves the timer off (at 1 ms for the next request).
    p->oiChiudi = 1;
    p->timChiudi_Timer();
    QVERIFY(!p->timChiudi.isActive());
    QCOMPARE(p->timChiudi.interval(), 1);
    QCOMPARE(p->oiChiudi, 1);
    // Any other interval: retried after oiTmpAttesa.
    p->oiTmpAttesa = 250;
    // The interval is now 1 rather than 3000, so the failed attempt re-arms the timer at
    // oiTmpAttesa.
    p->timChiudi_Timer();
    QVERIFY(p->timChiudi.isActive());
    QCOMPARE(p->timChiudi.interval(), 250);
    QVERIFY(b.avvio->FormCaricata(QStringLiteral("FrmStaRiBa")));
    // Close mode 0 closes at once, busy or not.
    p->timChiudi.stop();
    p->oiChiudi = 0;
    // Mode 0 closes although the form is still busy.
    p->timChiudi_Timer();
    QVERIFY(b.terminato->wait(2000));
}

QTEST_MAIN(TstAvvio)
#include "tst_avvio.moc"
