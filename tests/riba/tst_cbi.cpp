// telvar-cbi export and check on the demo company database, as automation runs them.
#include "Processo.h"
#include "SchemaSdd.h"
#include "TempDir.h"
#include "VersioneTelvar.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>

namespace {

// When home is given, the child gets the full system environment with HOME replaced, so a test can
// prove nothing is written there; otherwise an empty QProcessEnvironment is handed to esegui.
Esito cbi(const QStringList& args, const QString& cartella = {}, const QString& home = {})
{
    QProcessEnvironment env;
    if (!home.isEmpty()) {
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
    }
    return esegui(QStringLiteral(TELVAR_CBI), args, cartella, env);
}

} // namespace

class TstCbi : public QObject {
    Q_OBJECT
    TempDir dir;
    // The global options every run needs; each test appends its own command after them.
    QStringList globali;

private slots:
    void initTestCase()
    {
        // The demo database must exist before any other slot runs, since they all read it through
        // globali.
        const Esito e = cbi({ "demo-db", dir.path("demo.db") });
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        // idazienda=01 supplies the "01" that starts the default file names, e.g. 01R0002.SEQ.
        dir.scrivi("valori.ini", "[Valori]\nidazienda=01\nditta.PartIva=76543210157\n");
        dir.scrivi("telvar.ini",
            QStringLiteral("[Parametri Generali]\nOrdIniDBase=\n[Base]\nDirRiBa=%1\n[Riba]\nRottDopo10=N\n")
                .arg(dir.path("uscita"))
                .toUtf8());
        // The output folder named by DirRiBa is created up front, because the export does not
        // create it.
        QVERIFY(QDir().mkpath(dir.path("uscita")));
        // A fixed work date keeps dates in the files, and the checks on them, the same from run to
        // run.
        globali = { "--db", dir.path("demo.db"), "--values", dir.path("valori.ini"), "--ini", dir.path("telvar.ini"),
            "--work-date", "30/04/2025" };
    }

    // Every batch of the demo in the three variants: written (flagged records allowed) and clean for check.
    void demo_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QStringList>("variante");
        QTest::addColumn<QString>("segnalato");
        // Four batches times three variants give twelve rows.
        for (const char* b : { "1", "2", "3", "4" }) {
            // Batch 3 has a customer bank without CAB: the run reports it, check sees the blank CAB.
            const QString s = QString(b) == "3" ? "CAB banca del debitore non numerico" : "";
            QTest::addRow("riba %s", b) << b << QStringList() << s;
            QTest::addRow("rid %s", b) << b << QStringList({ "--rid", "--ref", "RIF" + QString(b) }) << s;
            QTest::addRow("sepa %s", b) << b << QStringList({ "--rid", "--sepa" })
                                        << (s.isEmpty() ? s : s + "|IBAN del debitore mancante");
        }
    }
    void demo()
    {
        QFETCH(QString, batch);
        QFETCH(QStringList, variante);
        QFETCH(QString, segnalato);
        // Each row writes its own file: batch "2" with the RID variant gives
        // "b2--rid--refRIF2.cbi".
        const QString out = dir.path("b" + batch + variante.join("") + ".cbi");
        const Esito e = cbi(
            globali + QStringList({ "export", "--batch", batch, "--created", "02/05/2025", "--out", out }) + variante);
        // Status 1 means the file was written but some data was flagged; both statuses count as a
        // completed export.
        QVERIFY2(e.codice == 0 || e.codice == 1, qPrintable(e.err));
        // Standard output carries only the path of the file written.
        QCOMPARE(e.out.trimmed(), out);
        // The invalid-data warning appears exactly when the status is 1.
        QCOMPARE(e.err.contains("Sono stati riscontrati dei dati non validi"), e.codice == 1);
        const Esito c = cbi({ "check", out });
        if (segnalato.isEmpty()) {
            QVERIFY2(c.codice == 0, qPrintable(c.out));
        } else {
            QCOMPARE(e.codice, 1);
            QCOMPARE(c.codice, 1);
            // Every line of check output must match the expected finding; an extra, different
            // finding fails the row.
            for (const QString& riga : c.out.trimmed().split('\n'))
                QVERIFY2(riga.contains(QRegularExpression(segnalato)), qPrintable(riga));
        }
    }

    // The name the form would compose, in the folder of the initialisation file.
    void nomeFile()
    {
        // This rewrite drops the [Riba] section and persists for the later slots in the shared
        // folder. Without an Estensione key the default name ends in .SEQ; terminaleUtf16 sets
        // Estensione=CBI and gets .CBI.
        dir.scrivi("telvar.ini",
            QStringLiteral("[Parametri Generali]\nOrdIniDBase=\n[Base]\nDirRiBa=%1\n")
                .arg(dir.path("uscita"))
                .toUtf8());
        const Esito e = cbi(globali + QStringList({ "export", "--batch", "2" }));
        QVERIFY2(e.codice == 0 || e.codice == 1, qPrintable(e.err));
        // The default name is the company id "01", R for RiBa, the batch padded to four digits and
        // .SEQ, in the DirRiBa folder: 01R0002.SEQ.
        QCOMPARE(e.out.trimmed(), dir.path("uscita/01R0002.SEQ"));
        const Esito r = cbi(globali + QStringList({ "export", "--batch", "2", "--rid" }));
        // With --rid the letter becomes D: 01D0002.SEQ.
        QCOMPARE(r.out.trimmed(), dir.path("uscita/01D0002.SEQ"));
        QVERIFY(QFile::exists(dir.path("uscita/01D0002.SEQ")));
        // As the form does, the folder of the file written becomes the default of the next run.
        QVERIFY(QDir().mkpath(dir.path("altra")));
        const Esito a = cbi(globali + QStringList({ "export", "--batch", "2", "--out", dir.path("altra/x.seq") }));
        QVERIFY2(a.codice == 0 || a.codice == 1, qPrintable(a.err));
        // After --out into "altra", the next run without --out defaults to altra/01R0002.SEQ.
        QCOMPARE(cbi(globali + QStringList({ "export", "--batch", "2" })).out.trimmed(), dir.path("altra/01R0002.SEQ"));
        // A relative name is written whole: the forms start in the menu's folder, not in this one.
        QVERIFY(QDir().mkpath(dir.path("terza")));
        // The relative "y.seq" is resolved against the working folder "terza", and the absolute
        // folder is stored as DirRiBa.
        const Esito t = cbi(globali + QStringList({ "export", "--batch", "2", "--out", "y.seq" }), dir.path("terza"));
        QCOMPARE(t.out.trimmed(), dir.path("terza/y.seq"));
        QFile ini(dir.path("telvar.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY2(ini.readAll().contains("DirRiBa=" + dir.path("terza").toUtf8()), qPrintable(dir.path("terza")));
    }

    // The RID batch of the demo as a SEPA Direct Debit file: valid, clean for check; check finds a
    // changed control sum.
    void sdd()
    {
        const QString out = dir.path("sdd2.xml");
        const Esito e = cbi(
            globali + QStringList({ "export", "--batch", "2", "--sdd", "--created", "20/03/2025", "--out", out }));
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QCOMPARE(e.out.trimmed(), out);
        // The generated file is validated as SEPA Direct Debit XML by the shared VALIDA_SDD check.
        VALIDA_SDD(out);
        QStringList conSchema;
        // mancaSchemaSdd() returns an empty string when the schemas are available, and only then
        // is --schema passed.
        if (mancaSchemaSdd().isEmpty())
            conSchema << "--schema" << cartellaSchemiSdd();
        const Esito c = cbi(QStringList({ "check" }) + conSchema + QStringList { out });
        QVERIFY2(c.codice == 0, qPrintable(c.out + c.err));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        // Batch 2's amounts add up to the control sum 9585.00 written in the file.
        QVERIFY(xml.contains("<LMSG:CtrlSum>9585.00</LMSG:CtrlSum>"));
        // Structured addresses only: town and country of creditor and debtors in their own elements.
        QVERIFY(!xml.contains("AdrLine"));
        // Each postal address has one town and one IT country, so the counts of the three elements
        // match.
        QCOMPARE(xml.count("<LMSG:TwnNm>"), xml.count("<LMSG:PstlAdr>"));
        QCOMPARE(xml.count("<LMSG:Ctry>IT</LMSG:Ctry>"), xml.count("<LMSG:PstlAdr>"));
        // The check names the transaction whose address is address lines only.
        dir.scrivi("sdd2-righe.xml",
            QByteArray(xml).replace("<LMSG:TwnNm>Treviso</LMSG:TwnNm>", "<LMSG:AdrLine>31100 Treviso</LMSG:AdrLine>"));
        const Esito righe = cbi(QStringList({ "check", dir.path("sdd2-righe.xml") }));
        QCOMPARE(righe.codice, 1);
        QVERIFY2(righe.out.contains(QRegularExpression(QStringLiteral(
                     "sdd2-righe.xml: riga \\d+: transazione \"D2-2025-R\\d+\": indirizzo con righe di indirizzo senza "
                     "località \\(TwnNm\\) o nazione \\(Ctry\\)"))),
            qPrintable(righe.out));
        // Only the declared sum changes, so check reports 9585.10 declared against 9585.00
        // actually summed.
        dir.scrivi("sdd2-cambiato.xml", QByteArray(xml).replace("9585.00", "9585.10"));
        const Esito k = cbi(QStringList({ "check", dir.path("sdd2-cambiato.xml") }));
        QCOMPARE(k.codice, 1);
        QVERIFY2(
            k.out.contains("totale di controllo dichiarato 9585.10, somma degli importi 9585.00"), qPrintable(k.out));
        // No --schema is passed here, so check also warns on standard error that the XSD was not
        // verified.
        QVERIFY(k.err.contains("schema XSD non verificato"));
    }

    // The customers abroad (San Marino, Switzerland): their country from the account, the file valid.
    void sddEstero()
    {
        const QString out = dir.path("sdd5.xml");
        const Esito e = cbi(
            globali + QStringList({ "export", "--batch", "5", "--sdd", "--created", "20/03/2025", "--out", out }));
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        VALIDA_SDD(out);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        // The match includes the newline and seven-space indent, so the exact layout of the
        // exported XML is part of the test.
        QVERIFY(xml.contains("<LMSG:TwnNm>San Marino</LMSG:TwnNm>\n       <LMSG:Ctry>SM</LMSG:Ctry>"));
        QVERIFY(xml.contains("<LMSG:CtrySubDvsn>ZH</LMSG:CtrySubDvsn>\n       <LMSG:Ctry>CH</LMSG:Ctry>"));
        QVERIFY(xml.contains("<LMSG:SeqTp>OOFF</LMSG:SeqTp>"));
        QVERIFY(!xml.contains("AdrLine"));
    }

    // Schema errors and the check's own findings of a much damaged SDD file share one cap.
    void sddSchemaLimitato()
    {
        // Schema errors can be counted only when the schemas are present, so otherwise the slot is
        // skipped.
        if (const QString manca = mancaSchemaSdd(); !manca.isEmpty())
            QSKIP(qPrintable(manca));
        const QString out = dir.path("sdd2-base.xml");
        const Esito e = cbi(
            globali + QStringList({ "export", "--batch", "2", "--sdd", "--created", "20/03/2025", "--out", out }));
        QVERIFY2(e.codice == 0, qPrintable(e.err));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(f.readAll());
        // Every transaction a hundred times, its debtor IBAN invalid for the schema and the check.
        xml.replace(QRegularExpression(QStringLiteral("(<(\\w+:)?DrctDbtTxInf>.*?</(\\w+:)?DrctDbtTxInf>)"),
                        QRegularExpression::DotMatchesEverythingOption),
            QStringLiteral("\\1").repeated(100));
        // Every debtor IBAN becomes "x", which breaks both the schema and the check's own IBAN
        // rule.
        xml.replace(QRegularExpression(QStringLiteral("(<(\\w+:)?DbtrAcct>\\s*<(\\w+:)?Id>\\s*<(\\w+:)?IBAN>)\\w+")),
            QStringLiteral("\\1x"));
        dir.scrivi("sdd2-guasto.xml", xml.toUtf8());
        const Esito k = cbi({ "check", "--schema", cartellaSchemiSdd(), dir.path("sdd2-guasto.xml") });
        QCOMPARE(k.codice, 1);
        const QStringList righe = k.out.trimmed().split('\n');
        // Output is capped at 1000 findings plus one final line saying how many more were left
        // out.
        QCOMPARE(righe.size(), 1001);
        QVERIFY2(righe.first().contains(": schema: ") && righe.first().contains("IBAN"), qPrintable(righe.first()));
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral(": \\.\\.\\. e altre (\\d+) segnalazioni non mostrate$"))
                  .match(righe.last());
        QVERIFY2(m.hasMatch(), qPrintable(righe.last()));
        // Each transaction's IBAN found by both (and its id repeated, by the check): all counted.
        const qint64 transazioni = xml.count(QRegularExpression(QStringLiteral("<(\\w+:)?DrctDbtTxInf>")));
        QVERIFY(transazioni >= 100);
        // Each copy yields a schema IBAN error and a check IBAN finding, and every copy but the
        // first of each original repeats an id. With 3 originals, T = 300 gives 300 + 300 + 297 =
        // 897 = 3T − T/100.
        QVERIFY2(1000 + m.captured(1).toLongLong() >= 3 * transazioni - transazioni / 100, qPrintable(righe.last()));
    }

    void stati_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("stato");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("distinta inesistente")
            << QStringList({ "export", "--batch", "99" }) << 3 << "Distinta inesistente";
        QTest::newRow("distinta zero") << QStringList({ "export", "--batch", "0" }) << 2
                                       << "Si prega di inserire il numero della distinta da elaborare (--batch N)";
        QTest::newRow("data errata") << QStringList({ "export", "--batch", "1", "--created", "31/02/2025" }) << 2
                                     << "data di creazione";
        QTest::newRow("sepa senza rid") << QStringList({ "export", "--batch", "1", "--sepa" }) << 2 << "--rid";
        QTest::newRow("b2b senza sdd") << QStringList({ "export", "--batch", "2", "--rid", "--b2b" }) << 2
                                       << "--b2b vale solo con --sdd";
        QTest::newRow("sdd e sepa") << QStringList({ "export", "--batch", "2", "--sdd", "--sepa" }) << 2
                                    << "--sepa vale solo per il RID a lunghezza fissa";
        QTest::newRow("sdd senza mandati")
            << QStringList({ "export", "--batch", "1", "--sdd" }) << 2 << "mandato SDD mancante";
        QTest::newRow("cartella mancante")
            << QStringList({ "export", "--batch", "1", "--out", "/nonesiste/x/RIBA.SEQ" }) << 2
            << "Errore durante l'apertura del file di scarico";
        // The run is expected to fail on the database, so the --db given after the one in globali
        // is the one that counts.
        QTest::newRow("database mancante")
            << QStringList({ "--db", "/nonesiste/azienda.db", "export", "--batch", "1" }) << 2 << "Errore(3024)";
        QTest::newRow("check illeggibile")
            << QStringList({ "check", "/nonesiste/RIBA.SEQ" }) << 2 << "impossibile leggere";
        // A file of another kind is said to be so, once, not checked record by record.
        QTest::newRow("check database") << QStringList({ "check", dir.path("demo.db") }) << 2
                                        << "demo.db: il file non è un file CBI RiBa/RID né un messaggio SDD XML";
        QTest::newRow("check testo") << QStringList({ "check", dir.path("valori.ini") }) << 2
                                     << "il file non è un file CBI RiBa/RID";
        // The conventions of the command line: a mistake is named on one line, with the way to help.
        const QString aiuto = QStringLiteral("\nUsare 'telvar-cbi --help' per l'elenco dei comandi e delle opzioni.\n");
        QTest::newRow("opzione sconosciuta")
            << QStringList({ "--nope", "export", "--batch", "1" }) << 2 << "opzione sconosciuta: --nope" + aiuto;
        QTest::newRow("opzione sconosciuta del comando")
            << QStringList({ "export", "--batch", "1", "--pdf", "x.pdf" }) << 2
            << "telvar-cbi export: opzione sconosciuta: --pdf" + aiuto;
        QTest::newRow("opzione corta sconosciuta")
            << QStringList({ "listing", "-x", "--batch", "1" }) << 2 << "telvar-cbi listing: opzione sconosciuta: -x";
        QTest::newRow("valore mancante") << QStringList({ "export", "--batch" }) << 2
                                         << "telvar-cbi export: manca il valore dopo --batch" + aiuto;
        QTest::newRow("comando sconosciuto")
            << QStringList({ "esporta", "--batch", "1" }) << 2 << "telvar-cbi: comando sconosciuto: esporta" + aiuto;
        QTest::newRow("argomento in più")
            << QStringList({ "export", "--batch", "1", "2" }) << 2 << "telvar-cbi export: argomento sconosciuto: 2";
        // The global options go before or after the command.
        QTest::newRow("opzione globale dopo il comando")
            << QStringList({ "export", "--batch", "99", "--work-date", "30/04/2025" }) << 3 << "Distinta inesistente";
        QTest::newRow("data di lavoro errata dopo il comando")
            << QStringList({ "export", "--batch", "1", "--work-date", "31/02/2025" }) << 2
            << "data di lavoro non valida: 31/02/2025";
        QTest::newRow("stampante e pdf") << QStringList({ "listing", "--batch", "1", "--printer", "--pdf", "x.pdf" })
                                         << 2 << "--printer non va insieme";
    }
    void stati()
    {
        QFETCH(QStringList, args);
        QFETCH(int, stato);
        QFETCH(QString, messaggio);
        const Esito e = cbi(globali + args);
        QCOMPARE(e.codice, stato);
        QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
        // On any error nothing goes to standard output.
        QVERIFY(e.out.isEmpty());
    }

    // --help: every command with its options and the exit statuses, in the form help2man reads;
    // every option it lists is one the command takes.
    void aiuto()
    {
        for (const char* opzione : { "--help", "-h" }) {
            const Esito e = cbi({ QString::fromLatin1(opzione) });
            QCOMPARE(e.codice, 0);
            QVERIFY(e.err.isEmpty());
            QVERIFY(e.out.startsWith(QStringLiteral("Usage: telvar-cbi ")));
            QVERIFY(e.out.contains(QStringLiteral("\nExit status:\n")));
            // Every exit status from 0 to 4 must be listed on its own line, indented by two
            // spaces.
            for (const char* stato : { "  0 ", "  1 ", "  2 ", "  3 ", "  4 " })
                QVERIFY2(e.out.contains(QLatin1Char('\n') + QLatin1String(stato)), stato);
            // The options the README and the scripts use.
            for (const char* testo : { "  --db NOME ", "  --connect TESTO ", "  --values FILE ", "  --ini FILE ",
                     "  --work-date GG/MM/AAAA ", "  --version ", "  -h, --help ", "  --batch N ", "  --sdd ",
                     "  --b2b ", "  --printer [CODA] ", "  --preview-png CARTELLA ", "  --queue CODA ", "  --by-name ",
                     "  --copies N ", "  --schema CARTELLA ", "  --rows N ", "  --senza-firma " })
                QVERIFY2(e.out.contains(QString::fromUtf8(testo)), testo);
        }
        const QString testo = cbi({ "--help" }).out;
        QMap<QString, QStringList> opzioni;
        QString comando;
        for (const QString& riga : testo.split(QLatin1Char('\n'))) {
            // A line "Comando export:" opens a section: mid(8) gives "export:" and chopped(1)
            // removes the last character, leaving "export".
            if (riga.startsWith(QLatin1String("Comando ")))
                comando = riga.mid(8).chopped(1);
            else if (!riga.startsWith(QLatin1Char(' ')))
                comando.clear();
            const auto m = QRegularExpression(QStringLiteral("^  --([a-z0-9-]+)( \\S+)?")).match(riga);
            if (!comando.isEmpty() && m.hasMatch())
                opzioni[comando] << QStringLiteral("--") + m.captured(1) << (m.captured(2).isEmpty() ? QString() : "x");
        }
        // The help must describe exactly these five commands.
        QCOMPARE(opzioni.keys(), (QStringList { "check", "demo-db", "distinta", "export", "listing" }));
        for (const QString& c : { QStringLiteral("distinta"), QStringLiteral("export"), QStringLiteral("listing") }) {
            QStringList args = opzioni[c];
            args.removeAll(QString());
            // Each command is run with every option its help lists; status 2 is accepted because
            // values like "x" are invalid, but no option may be called unknown.
            const Esito e = cbi(QStringList { c } + args);
            QCOMPARE(e.codice, 2);
            QVERIFY2(!e.err.contains(QStringLiteral("sconosciut")), qPrintable(c + QStringLiteral(": ") + e.err));
        }
    }

    void versione()
    {
        // --version answers with status 0 even though the database x.db is never opened.
        const Esito e = cbi({ "--db", "x.db", "--version" });
        QCOMPARE(e.codice, 0);
        QCOMPARE(e.out, QStringLiteral("telvar-cbi " TELVAR_VERSIONE "\n"));
    }

    // A mistyped values file, terminal's file or common file stops the run before anything is
    // written: no bank file (not in the home folder either), no initialisation file created or
    // changed. "%T" is the run's folder.
    void fileMancanti_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("ini") << QStringList({ "--values", "%T/valori.ini", "--ini", "%T/nope.ini" })
                             << "Errore(53): File ini non trovato: %T/nope.ini\nSistemare e rieseguire";
        QTest::newRow("ini cartella") << QStringList({ "--values", "%T/valori.ini", "--ini", "%T" })
                                      << "File ini non trovato: %T\n";
        QTest::newRow("comune") << QStringList({ "--values", "%T/valori.ini", "--ini", "%T/telvar.ini" })
                                << "Errore(53): File di inizializzazione non trovato: %T/comune.ini\n"
                                   "o con informazioni non corrette.\nCorreggere e rieseguire il programma.";
        QTest::newRow("valori") << QStringList({ "--values", "%T/nope-valori.ini", "--ini", "%T/solo.ini" })
                                << "Errore(53): File dei valori non trovato: %T/nope-valori.ini";
        // A terminal's file the form's start-up refuses: without the key naming the common file,
        // or UTF-16 text cut short (an odd number of bytes).
        QTest::newRow("senza OrdIniDBase")
            << QStringList({ "--values", "%T/valori.ini", "--ini", "%T/solo.ini" })
            << "Errore(53): File di inizializzazione non trovato: %T/solo.ini\no con informazioni non corrette.\n"
               "Manca la chiave OrdIniDBase nella sezione [Parametri Generali].\n"
               "Correggere e rieseguire il programma.";
        QTest::newRow("utf-16 troncato")
            << QStringList({ "--values", "%T/valori.ini", "--ini", "%T/troncato.ini" })
            << "Errore(75): File di inizializzazione non leggibile: %T/troncato.ini (testo UTF-16 non valido)";
    }
    void fileMancanti()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, messaggio);
        TempDir t;
        // "%T" stands for each run's own temporary folder in both the arguments and the expected
        // message.
        for (QString& a : args)
            a.replace("%T", t.path());
        messaggio.replace("%T", t.path());
        // home (HOME), qui (the working folder) and uscita (DirRiBa) start empty, so any file left
        // behind would show up in the checks below.
        QVERIFY(QDir().mkpath(t.path("home")) && QDir().mkpath(t.path("qui")) && QDir().mkpath(t.path("uscita")));
        t.scrivi("valori.ini", "[Valori]\nidazienda=01\n");
        const QByteArray terminale
            = QStringLiteral("[Parametri Generali]\nOrdIniDBase=comune.ini\n[Base]\nDirRiBa=%1\n")
                  .arg(t.path("uscita"))
                  .toUtf8();
        t.scrivi("telvar.ini", terminale);
        t.scrivi("solo.ini", "[Base]\nDirRiBa=\n");
        QStringEncoder le(QStringConverter::Utf16LE);
        // A byte-order mark and UTF-16LE text followed by one extra byte give an odd length, which
        // the start-up rejects as cut-off UTF-16.
        const QByteArray troncato = QByteArray("\xFF\xFE")
            + QByteArray(le.encode(QStringLiteral("[Parametri Generali]\r\nOrdIniDBase=\r\n"))) + 'x';
        t.scrivi("troncato.ini", troncato);
        // The run starts in "qui" with HOME pointing to "home", so neither folder may receive a
        // file.
        const Esito e = cbi(QStringList({ "--db", dir.path("demo.db"), "--work-date", "30/04/2025" }) + args
                + QStringList({ "export", "--batch", "2" }),
            t.path("qui"), t.path("home"));
        QCOMPARE(e.codice, 2);
        QVERIFY2(e.err.contains(messaggio), qPrintable(e.err));
        QVERIFY(e.out.isEmpty());
        // The folder must hold exactly what the test created: no new bank or initialisation file
        // anywhere.
        QCOMPARE(QDir(t.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({ "home", "qui", "solo.ini", "telvar.ini", "troncato.ini", "uscita", "valori.ini" }));
        for (const char* vuota : { "home", "qui", "uscita" })
            QVERIFY2(QDir(t.path(vuota)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), vuota);
        QFile f(t.path("telvar.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every initialisation file must be byte-for-byte unchanged after the failed run.
        QCOMPARE(f.readAll(), terminale);
        QFile solo(t.path("solo.ini"));
        QVERIFY(solo.open(QIODevice::ReadOnly));
        QCOMPARE(solo.readAll(), QByteArray("[Base]\nDirRiBa=\n"));
        QFile tr(t.path("troncato.ini"));
        QVERIFY(tr.open(QIODevice::ReadOnly));
        QCOMPARE(tr.readAll(), troncato);
    }

    // A terminal's file saved by Notepad as UTF-16 (either byte order, with its mark) is read, its
    // common file found, and the folder written back stays UTF-16, every other byte as it was.
    void terminaleUtf16_data()
    {
        QTest::addColumn<bool>("le");
        QTest::newRow("utf-16 le") << true;
        QTest::newRow("utf-16 be") << false;
    }
    void terminaleUtf16()
    {
        QFETCH(bool, le);
        TempDir t;
        QVERIFY(QDir().mkpath(t.path("uscita")) && QDir().mkpath(t.path("altra")) && QDir().mkpath(t.path("home")));
        t.scrivi("valori.ini", "[Valori]\nidazienda=01\n");
        t.scrivi("comune.ini", "[Riba]\r\nEstensione=CBI\r\nRottDopo10=N\r\n");
        const QString testo = QStringLiteral("; postazione di Niccolò – città\r\n[Parametri Generali]\r\n"
                                             "OrdIniDBase=comune.ini\r\n[Base]\r\nDirRiBa=%1\r\n")
                                  .arg(t.path("uscita"));
        // The encoder adds no byte-order mark, so the lambda puts the mark for the chosen byte
        // order in front.
        auto utf16 = [le](const QString& s) {
            QStringEncoder enc(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
            return (le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + QByteArray(enc.encode(s));
        };
        t.scrivi("telvar.ini", utf16(testo));
        const QStringList g = { "--db", dir.path("demo.db"), "--values", t.path("valori.ini"), "--ini",
            t.path("telvar.ini"), "--work-date", "30/04/2025" };
        const Esito e = cbi(g + QStringList({ "export", "--batch", "2" }), {}, t.path("home"));
        QVERIFY2(e.codice == 0 || e.codice == 1, qPrintable(e.err));
        // The folder comes from DirRiBa in telvar.ini and the .CBI extension from Estensione in
        // comune.ini.
        QCOMPARE(e.out.trimmed(), t.path("uscita/01R0002.CBI"));
        const Esito a
            = cbi(g + QStringList({ "export", "--batch", "2", "--out", t.path("altra/x.seq") }), {}, t.path("home"));
        QVERIFY2(a.codice == 0 || a.codice == 1, qPrintable(a.err));
        QFile f(t.path("telvar.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // After --out into "altra", the file must equal the original text with only the folder
        // replaced, re-encoded in the same byte order with its mark, so the comment line and CRLF
        // endings survive.
        QCOMPARE(f.readAll(), utf16(QString(testo).replace(t.path("uscita"), t.path("altra"))));
        QVERIFY(QDir(t.path("home")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // The folder written back is one the file can hold: a Windows-1252 common file cannot hold "Łódź"
    // (folded it would name "Lodz", another folder), so it keeps the old folder and the run says so
    // on standard error, its status unchanged; a UTF-8 file takes the folder as it is.
    void cartellaNonRappresentabile_data()
    {
        QTest::addColumn<QByteArray>("inizio");
        QTest::addColumn<bool>("scritta");
        // The first row has no byte-order mark and a byte that is not valid UTF-8, so it is read
        // as Windows-1252; the second starts with a UTF-8 mark.
        QTest::newRow("windows-1252") << QByteArray("; comune di Forl\xEC\r\n") << false;
        QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF; comune di Forl\xC3\xAC\r\n") << true;
    }
    void cartellaNonRappresentabile()
    {
        QFETCH(QByteArray, inizio);
        QFETCH(bool, scritta);
        TempDir t;
        const QString lodz = t.path(QStringLiteral("Łódź"));
        QVERIFY(QDir().mkpath(t.path("uscita")) && QDir().mkpath(lodz) && QDir().mkpath(t.path("Lodz")));
        t.scrivi("valori.ini", "[Valori]\nidazienda=01\n");
        // telvar.ini has no [Base] section, so DirRiBa lives in comune.ini and the write-back goes
        // there.
        t.scrivi("telvar.ini", "[Parametri Generali]\r\nOrdIniDBase=comune.ini\r\n");
        const QByteArray comune = inizio + "[Base]\r\nDirRiBa=" + t.path("uscita").toUtf8() + "\r\n";
        t.scrivi("comune.ini", comune);
        const QStringList g = { "--db", dir.path("demo.db"), "--values", t.path("valori.ini"), "--ini",
            t.path("telvar.ini"), "--work-date", "30/04/2025" };
        const Esito e = cbi(g + QStringList({ "export", "--batch", "2", "--out", lodz + "/x.seq" }));
        // Status 0 even when the folder cannot be written back: the warning does not change the
        // outcome.
        QCOMPARE(e.codice, 0);
        QCOMPARE(e.out.trimmed(), lodz + "/x.seq");
        QFile f(t.path("comune.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray dopo = f.readAll();
        const QString avviso = QStringLiteral("Il valore \"%1\" di DirRiBa non è stato scritto in %2: la codifica "
                                              "del file (Windows-1252) non può contenerne i caratteri. Resta il "
                                              "valore precedente.")
                                   .arg(lodz, t.path("comune.ini"));
        if (scritta) {
            // In the UTF-8 case only the folder text changes; the rest of the file stays byte for
            // byte the same.
            QCOMPARE(dopo, QByteArray(comune).replace(t.path("uscita").toUtf8(), lodz.toUtf8()));
            QVERIFY2(!e.err.contains("non è stato scritto"), qPrintable(e.err));
        } else {
            QCOMPARE(dopo, comune);
            QVERIFY2(e.err.contains(avviso), qPrintable(e.err));
        }
        // The next run writes where the file says: the folder chosen, or the old one, never "Lodz".
        const Esito n = cbi(g + QStringList({ "export", "--batch", "2" }));
        QCOMPARE(n.codice, 0);
        QCOMPARE(n.out.trimmed(), (scritta ? lodz : t.path("uscita")) + "/01R0002.SEQ");
        // The folder "Lodz" exists only as a trap: the run must never write there.
        QVERIFY(QDir(t.path("Lodz")).isEmpty());
    }

    // A real bank file with a damaged header is still checked record by record, and record text
    // with control characters is quoted readable.
    void checkGuasti()
    {
        const QString out = dir.path("guasto.cbi");
        const Esito e
            = cbi(globali + QStringList({ "export", "--batch", "1", "--created", "02/05/2025", "--out", out }));
        QCOMPARE(e.codice, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<QByteArray> righe = f.readAll().split('\n');
        f.close();
        // The header's record code sits at bytes 2–3, after a leading space.
        QVERIFY(righe.size() > 3 && righe[0].startsWith(" IB"));
        righe[0].replace(1, 2, "XX");
        // Bytes 70–74 of record 2 become "05", two control bytes and "8"; check must quote them as
        // \x escapes rather than print them raw.
        righe[1].replace(69, 5, QByteArray("05\x01\x1b") + '8');
        dir.scrivi("guasto.cbi", righe.join('\n'));
        const Esito c = cbi({ "check", out });
        QCOMPARE(c.codice, 1);
        QCOMPARE(c.out,
            out + ": riga 1: il primo record non è una testata IB o IR (trovato \"XX\")\n" + out
                + ": riga 2: ABI banca del debitore non numerico \"05\\x01\\x1B8\"\n");
    }

    // A receipt the export would flag for its due date or amount is found by check too, in either
    // layout (positions 23-28 and 34-46 of record 14 and 10); the trailer total follows a changed
    // amount, so that only the receipt is at fault.
    void checkScadenzaImporto_data()
    {
        QTest::addColumn<QStringList>("variante");
        QTest::addColumn<int>("da");
        QTest::addColumn<QByteArray>("valore");
        QTest::addColumn<QString>("segnalazione");
        for (const char* v : { "riba", "rid" }) {
            // The RiBa rows export batch 1 and the RID rows batch 2.
            const QStringList variante = QString(v) == "rid" ? QStringList({ "--rid" }) : QStringList();
            QTest::addRow("%s pulito", v) << variante << 0 << QByteArray() << "";
            QTest::addRow("%s data vuota", v) << variante << 23 << QByteArray("      ") << "data di scadenza mancante";
            QTest::addRow("%s data 999999", v)
                << variante << 23 << QByteArray("999999") << "data di scadenza non valida \"999999\"";
            QTest::addRow("%s 31 febbraio", v)
                << variante << 23 << QByteArray("310299") << "data di scadenza non valida \"310299\"";
            QTest::addRow("%s data zero", v)
                << variante << 23 << QByteArray("000000") << "data di scadenza non valida \"000000\"";
            QTest::addRow("%s data lettere", v)
                << variante << 23 << QByteArray("ABCDEF") << "data di scadenza non valida \"ABCDEF\"";
            QTest::addRow("%s importo zero", v)
                << variante << 34 << QByteArray("0000000000000") << "importo a zero \"0000000000000\"";
        }
    }
    void checkScadenzaImporto()
    {
        QFETCH(QStringList, variante);
        QFETCH(int, da);
        QFETCH(QByteArray, valore);
        QFETCH(QString, segnalazione);
        const QString out = dir.path("scadenza.cbi");
        const Esito e = cbi(globali
            + QStringList(
                { "export", "--batch", variante.isEmpty() ? "1" : "2", "--created", "02/05/2025", "--out", out })
            + variante);
        QCOMPARE(e.codice, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<QByteArray> righe = f.readAll().split('\n');
        f.close();
        // The record on the second line must be type 14 for RiBa or 10 for RID, at bytes 2–3.
        QVERIFY(righe.size() > 3 && righe[1].mid(1, 2) == (variante.isEmpty() ? "14" : "10"));
        if (da == 34) {
            // The trailer is taken from the element before the last after splitting on newlines,
            // and its EF code is checked before it is changed.
            QByteArray& coda = righe[righe.size() - 2];
            QVERIFY(coda.mid(1, 2) == "EF");
            // The 15-digit total at bytes 53–67 loses the receipt's 13-digit amount (bytes 34–46)
            // and gains the new value; a total of 1500 with an amount of 500 set to zero becomes
            // 1000, padded to 15 digits.
            const qint64 totale
                = coda.mid(52, 15).toLongLong() - righe[1].mid(33, 13).toLongLong() + valore.toLongLong();
            coda.replace(52, 15, QByteArray::number(totale).rightJustified(15, '0'));
        }
        if (da > 0)
            righe[1].replace(da - 1, valore.size(), valore);
        dir.scrivi("scadenza.cbi", righe.join('\n'));
        const Esito c = cbi({ "check", out });
        if (segnalazione.isEmpty()) {
            QVERIFY2(c.codice == 0, qPrintable(c.out + c.err));
            QVERIFY(c.out.isEmpty());
        } else {
            QCOMPARE(c.codice, 1);
            QCOMPARE(c.out, out + ": riga 2: " + segnalazione + "\n");
        }
    }
};

QTEST_GUILESS_MAIN(TstCbi)
#include "tst_cbi.moc"
