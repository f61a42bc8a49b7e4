/*
 * Tests the pure helpers behind the RiBa/RID form. ModoRid reads the mode letter, NomeFile and
 * PercorsoFile build the bank file's name and path, and ControllaCampiRiBa checks the form fields
 * and fills the request handed to the worker. Against an SQLite database seeded by FixtureRiBa, it
 * checks how CercaDistinta and LeggiDistinta find a batch by number and date, and how
 * NumerazioneDistinta derives the effect counter. The last tests read the extension, the folder
 * and the flags through a key-reader callback backed by a plain hash.
 */
#include "DatiFormRiBa.h"
#include "ErroreTelvar.h"
#include "FixtureRiBa.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace DatiFormRiBa;

class TstDatiFormRiBa : public QObject {
    Q_OBJECT
private slots:
    void modoRid_data();
    void modoRid();
    void nomeFile_data();
    void nomeFile();
    void nomeSenzaCartelle_data();
    void nomeSenzaCartelle();
    void controllaDatiForm_data();
    void controllaDatiForm();
    void cercaDistinta_data();
    void cercaDistinta();
    void leggiDistintaENumerazione_data();
    void leggiDistintaENumerazione();
    void nomeRibaDelDatabase_data();
    void nomeRibaDelDatabase();
    void impostazioni();
};

// Only the exact text "Rid" counts once the outer spaces are trimmed. Other letter cases and the
// empty string give false.
void TstDatiFormRiBa::modoRid_data()
{
    QTest::addColumn<QString>("lettera");
    QTest::addColumn<bool>("rid");
    QTest::newRow("Rid") << "Rid" << true;
    QTest::newRow("Rid con spazi") << "  Rid " << true;
    QTest::newRow("RID maiuscolo") << "RID" << false;
    QTest::newRow("rid minuscolo") << "rid" << false;
    QTest::newRow("vuota") << "" << false;
}

void TstDatiFormRiBa::modoRid()
{
    QFETCH(QString, lettera);
    QFETCH(bool, rid);
    QCOMPARE(ModoRid(lettera), rid);
}

// The name is built as company code, then R for tipo "1" or D for tipo "2", then the batch number
// padded to four digits, then a dot and the extension. For example, "01", D, 7, "1" and SEQ give
// 01R0007.SEQ. Longer numbers are kept whole.
void TstDatiFormRiBa::nomeFile_data()
{
    QTest::addColumn<QString>("nomeRiba");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("estensione");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("D riba") << "D"
                            << "7"
                            << "1"
                            << "SEQ"
                            << "01R0007.SEQ";
    QTest::newRow("D rid") << "D"
                           << "7"
                           << "2"
                           << "SEQ"
                           << "01D0007.SEQ";
    QTest::newRow("D con spazi e zeri") << "D"
                                        << " 0007 "
                                        << "1"
                                        << "SEQ"
                                        << "01R0007.SEQ";
    QTest::newRow("D quattro cifre") << "D"
                                     << "1234"
                                     << "1"
                                     << "txt"
                                     << "01R1234.txt";
    QTest::newRow("D cinque cifre intere") << "D"
                                           << "12345"
                                           << "1"
                                           << "SEQ"
                                           << "01R12345.SEQ";
    QTest::newRow("D sette cifre rid") << "D"
                                       << "1234567"
                                       << "2"
                                       << "SEQ"
                                       << "01D1234567.SEQ";
    // A name letter other than an uppercase "D", whether lowercase or empty, drops the number and
    // uses the fixed stem RIBA or RID.
    QTest::newRow("d minuscola") << "d"
                                 << "7"
                                 << "1"
                                 << "SEQ"
                                 << "01RIBA.SEQ";
    QTest::newRow("vuoto riba") << ""
                                << "7"
                                << "1"
                                << "SEQ"
                                << "01RIBA.SEQ";
    QTest::newRow("vuoto rid") << ""
                               << "7"
                               << "2"
                               << "SEQ"
                               << "01RID.SEQ";
    // Text containing slashes does not parse as a number, so NumeroDistinta gives 0 and the name
    // carries 0000.
    QTest::newRow("testo con barre") << "D"
                                     << "7/../x"
                                     << "1"
                                     << "SEQ"
                                     << "01R0000.SEQ";
}

// The company code (menu values) and the extension (initialisation files) never add folders to
// the name: it stays in the bank folder.
void TstDatiFormRiBa::nomeSenzaCartelle_data()
{
    QTest::addColumn<QString>("azienda");
    QTest::addColumn<QString>("estensione");
    QTest::addColumn<QString>("atteso");
    // Slashes, backslashes and newlines each become "_" while dots stay. For example,
    // "../../fuori/01" becomes ".._.._fuori_01" before R0007.
    QTest::newRow("azienda con ..") << "../../fuori/01"
                                    << "SEQ"
                                    << ".._.._fuori_01R0007.SEQ";
    QTest::newRow("estensione con barre") << "01"
                                          << "SEQ/../x"
                                          << "01R0007.SEQ_.._x";
    QTest::newRow("barre rovesce e a capo") << "0\\1"
                                            << "S\nQ"
                                            << "0_1R0007.S_Q";
}

void TstDatiFormRiBa::nomeSenzaCartelle()
{
    QFETCH(QString, azienda);
    QFETCH(QString, estensione);
    QFETCH(QString, atteso);
    const QString nome = NomeFile(azienda, QStringLiteral("D"), 7, TipoRiba, estensione);
    QCOMPARE(nome, atteso);
    // The absolute path must still be the bank folder itself, which proves the name added no
    // folders.
    QCOMPARE(QFileInfo(PercorsoFile(QStringLiteral("/srv/riba"), nome)).absolutePath(), QStringLiteral("/srv/riba"));
}

void TstDatiFormRiBa::nomeFile()
{
    QFETCH(QString, nomeRiba);
    QFETCH(QString, numero);
    QFETCH(QString, tipo);
    QFETCH(QString, estensione);
    QFETCH(QString, atteso);
    // The number text goes through NumeroDistinta first, so spaces and leading zeros in " 0007 "
    // still give 0007.
    QCOMPARE(NomeFile(QStringLiteral("01"), nomeRiba, NumeroDistinta(numero), tipo, estensione), atteso);
    // PercorsoFile joins folder and name with exactly one slash, whether or not the folder already
    // ends with one.
    QCOMPARE(PercorsoFile(QStringLiteral("/srv/riba"), atteso), QStringLiteral("/srv/riba/") + atteso);
    QCOMPARE(PercorsoFile(QStringLiteral("/srv/riba/"), atteso), QStringLiteral("/srv/riba/") + atteso);
}

// The column altro holds the flags rid, sepa, sdd and b2b, plus an optional "ref=" entry with the
// sender's reference code.
void TstDatiFormRiBa::controllaDatiForm_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("tracciato");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QStringList>("altro"); // rid, sepa, sdd, b2b, ref=TEXT
    const QString nome = QStringLiteral("/tmp/01R0007.SEQ");
    QTest::newRow("tutto giusto") << "15/03/2026"
                                  << "7" << true << false << nome << "" << QStringList {};
    // When only the layout printout is asked for, no file name is needed.
    QTest::newRow("solo tracciato senza nome") << "15/03/2026"
                                               << "7" << false << true << ""
                                               << "" << QStringList {};
    QTest::newRow("data vuota") << ""
                                << "7" << true << false << nome
                                << "Si prega di inserire la data di creazione del dischetto" << QStringList {};
    // The date is checked before the number: 31/02 with batch 0 reports the date.
    QTest::newRow("data sbagliata prima del numero")
        << "31/02/2026"
        << "0" << true << false << nome << "Si prega di inserire la data di creazione del dischetto" << QStringList {};
    QTest::newRow("numero zero") << "15/03/2026"
                                 << "0" << true << false << nome
                                 << "Si prega di inserire il numero della distinta da elaborare" << QStringList {};
    QTest::newRow("numero lettere") << "15/03/2026"
                                    << "abc" << true << false << nome
                                    << "Si prega di inserire il numero della distinta da elaborare" << QStringList {};
    QTest::newRow("nessuna elaborazione")
        << "15/03/2026"
        << "7" << false << false << nome << "Si prega di indicare il tipo di elaborazione da effettuare"
        << QStringList {};
    // A name made only of spaces counts as missing when a file is to be created.
    QTest::newRow("file senza nome") << "15/03/2026"
                                     << "7" << true << true << "  "
                                     << "Si prega di indicare il nome del file" << QStringList {};
    // The fixed-width RID's boxes and the SDD file's scheme go with their own kind of file.
    QTest::newRow("rid sepa con riferimento")
        << "15/03/2026"
        << "7" << true << false << nome << "" << QStringList { "rid", "sepa", "ref=ABC" };
    QTest::newRow("sdd b2b") << "15/03/2026"
                             << "7" << true << false << nome << "" << QStringList { "sdd", "b2b" };
    // Each of the next three rows breaks one pairing rule. B2B needs the SDD file, SEPA excludes
    // SDD, and a SEPA flag or reference code needs RID.
    QTest::newRow("b2b senza sdd") << "15/03/2026"
                                   << "7" << true << false << nome << "\"Schema B2B\" vale solo con il file SDD XML"
                                   << QStringList { "rid", "b2b" };
    QTest::newRow("sepa con sdd")
        << "15/03/2026"
        << "7" << true << false << nome
        << "\"Pres.da regolare in SEPA\" vale solo per il RID a lunghezza fissa, non con il file SDD XML"
        << QStringList { "sdd", "sepa" };
    QTest::newRow("riferimento senza rid")
        << "15/03/2026"
        << "7" << true << false << nome
        << "\"Pres.da regolare in SEPA\" e il codice di riferimento valgono solo con il RID"
        << QStringList { "ref=ABC" };
    // Negative numbers and dates with a two-digit year are rejected like empty ones.
    QTest::newRow("numero negativo") << "15/03/2026"
                                     << "-7" << true << false << nome
                                     << "Si prega di inserire il numero della distinta da elaborare" << QStringList {};
    QTest::newRow("data senza secolo") << "15/03/26"
                                       << "7" << true << false << nome
                                       << "Si prega di inserire la data di creazione del dischetto" << QStringList {};
}

void TstDatiFormRiBa::controllaDatiForm()
{
    QFETCH(QString, data);
    QFETCH(QString, numero);
    QFETCH(bool, file);
    QFETCH(bool, tracciato);
    QFETCH(QString, nome);
    QFETCH(QString, messaggio);
    QFETCH(QStringList, altro);
    CampiRiBa c;
    c.dataCrea = data;
    c.numDistinta = numero;
    c.creaFile = file;
    c.stampaTracciato = tracciato;
    c.nomeFile = nome;
    c.rid = altro.contains(QStringLiteral("rid"));
    c.sepa = altro.contains(QStringLiteral("sepa"));
    c.sdd = altro.contains(QStringLiteral("sdd"));
    c.b2b = altro.contains(QStringLiteral("b2b"));
    // Text after "ref=" becomes the reference code. If several entries are given, the last one
    // wins.
    for (const QString& a : altro)
        if (a.startsWith(QStringLiteral("ref=")))
            c.codRifMitt = a.mid(4);
    RichiestaRiBa r;
    const std::optional<ErroreCampiRiBa> errore = ControllaCampiRiBa(c, r);
    // Compares the error message, with an empty string standing for no error.
    QCOMPARE(errore ? errore->messaggio : QString(), messaggio);
    if (errore)
        return;
    // The request as the worker gets it: the SDD file is a RID run.
    QCOMPARE(r.dataCrea, QDate(2026, 3, 15));
    QCOMPARE(r.numDistinta, qint64(7));
    // The request marks RID for either a fixed-width RID or an SDD file.
    QCOMPARE(r.rid, c.rid || c.sdd);
    QCOMPARE(r.sdd, c.sdd);
    QCOMPARE(r.b2b, c.b2b);
    QCOMPARE(r.codRifMitt, c.codRifMitt);
    QCOMPARE(r.creaFile, file);
}

// Batch 7 exists in 2025 and 2026, batch 8 only in 2027, batch 9 has no presenting bank.
struct DistinteProva {
    // p is declared before f because f keeps a reference to p, and members are initialised in
    // declaration order.
    DbProva p;
    FixtureRiBa f { p };
    DistinteProva()
    {
        QString m;
        // A database that fails to open throws, which turns the test into an error rather than a
        // silent pass.
        if (!p.apri(QStringLiteral("sqlite"), m))
            throw std::runtime_error(m.toStdString());
        f.base();
        ScadenzaProva s;
        // s is reused, so each row keeps every field not set since the last one. Rows 1 and 2
        // share the default batch, and row 4 takes number 9 on top of row 3's values.
        s.numProg = 1;
        s.dataDist = QStringLiteral("2026-03-01");
        f.scadenza(s);
        s.numProg = 2;
        s.dataDist = QStringLiteral("2025-06-10");
        f.scadenza(s);
        s.numProg = 3;
        s.numDist = 8;
        s.dataDist = QStringLiteral("2027-01-05");
        f.scadenza(s);
        s.numProg = 4;
        s.numDist = 9;
        s.dataDist = QStringLiteral("2026-02-01");
        f.scadenza(s);
        // Clears the presenting bank for batch 9 only, the case where the search must find
        // nothing.
        f.esegui(QStringLiteral("UPDATE Scadenze SET BanPresEffetti = NULL WHERE NumDist = 9"));
    }
};

// The search returns the most recent date of the batch within the working year. In the first row,
// batch 7 with working date end of 2026 gives 2026-03-01; with the end of 2025 it gives
// 2025-06-10. Batches dated after the working year, without a presenting bank, missing, or not
// numeric all give no date.
void TstDatiFormRiBa::cercaDistinta_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QDate>("lavoro");
    QTest::addColumn<QDate>("attesa");
    QTest::newRow("la piu recente fino all'anno di lavoro") << "7" << QDate(2026, 12, 31) << QDate(2026, 3, 1);
    QTest::newRow("anno di lavoro precedente") << "7" << QDate(2025, 12, 31) << QDate(2025, 6, 10);
    QTest::newRow("distinta di un anno futuro") << "8" << QDate(2026, 12, 31) << QDate();
    QTest::newRow("senza banca di presentazione") << "9" << QDate(2026, 12, 31) << QDate();
    QTest::newRow("inesistente") << "77" << QDate(2026, 12, 31) << QDate();
    QTest::newRow("testo con apice") << "7' OR '1'='1" << QDate(2026, 12, 31) << QDate();
}

void TstDatiFormRiBa::cercaDistinta()
{
    QFETCH(QString, numero);
    QFETCH(QDate, lavoro);
    QFETCH(QDate, attesa);
    DistinteProva d;
    const std::optional<QDate> trovata = CercaDistinta(d.p.db, d.p.conn, NumeroDistinta(numero), lavoro);
    QCOMPARE(trovata.has_value(), attesa.isValid());
    if (trovata)
        QCOMPARE(*trovata, attesa);
}

void TstDatiFormRiBa::leggiDistintaENumerazione_data()
{
    QTest::addColumn<QVariant>("progr");
    QTest::addColumn<QString>("azzera");
    QTest::addColumn<bool>("creaFile");
    QTest::addColumn<long>("oldEffe");
    QTest::addColumn<int>("numEffe");
    QTest::addColumn<bool>("rifiutata");
    // When the reset flag in Banche reads "s", lowercase included, the counter starts at 1 for
    // every file. Otherwise the stored counter carries on.
    QTest::newRow("contatore 41") << QVariant(41) << "N" << true << 41L << 0 << false;
    QTest::newRow("azzera ogni file") << QVariant(41) << "s" << true << 41L << 1 << false;
    // With no ProgrEffetti, creating a file is refused. For the layout printout alone, the old
    // counter is 0 and numbering starts at 1.
    QTest::newRow("senza contatore: file rifiutato") << QVariant() << "N" << true << 0L << 0 << true;
    QTest::newRow("senza contatore: solo tracciato") << QVariant() << "S" << false << 0L << 1 << false;
}

void TstDatiFormRiBa::leggiDistintaENumerazione()
{
    QFETCH(QVariant, progr);
    QFETCH(QString, azzera);
    QFETCH(bool, creaFile);
    QFETCH(long, oldEffe);
    QFETCH(int, numEffe);
    QFETCH(bool, rifiutata);
    DistinteProva d;
    // d.f.t and d.f.v turn the row's values into SQL literals, and a null counter becomes NULL.
    d.f.esegui(QStringLiteral("UPDATE Banche SET AzzContaEff = ") + d.f.t(azzera));
    d.f.esegui(QStringLiteral("UPDATE PagTipi SET ProgrEffetti = ")
        + (progr.isNull() ? QStringLiteral("NULL") : d.f.v(progr, TipoValore::Lungo)));

    // LeggiDistinta needs the batch's exact date: the day after finds nothing.
    QVERIFY(!LeggiDistinta(d.p.db, d.p.conn, 7, QDate(2026, 3, 2)));
    const std::optional<DistintaTrovata> t = LeggiDistinta(d.p.db, d.p.conn, 7, QDate(2026, 3, 1));
    QVERIFY(t);
    QCOMPARE(t->dataDist, QDate(2026, 3, 1));
    // Rows marked as refused must throw ErroreTelvar, and its text must name the batch and the
    // ProgrEffetti column.
    try {
        const Numerazione n = NumerazioneDistinta(*t, 7, creaFile);
        QVERIFY(!rifiutata);
        QCOMPARE(n.oiOldEffe, oldEffe);
        QCOMPARE(n.oiNumEffe, numEffe);
    } catch (const ErroreTelvar& e) {
        QVERIFY2(rifiutata, qPrintable(e.Descrizione()));
        QVERIFY(e.Descrizione().contains(QStringLiteral("distinta nr. 7")));
        QVERIFY(e.Descrizione().contains(QStringLiteral("ProgrEffetti")));
    }
}

// NomeRiba is read from TabRiba. The fixture's value is "D", and a NULL column or an empty table
// both give an empty name.
void TstDatiFormRiBa::nomeRibaDelDatabase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("D") << ""
                       << "D";
    QTest::newRow("vuoto") << "UPDATE TabRiba SET NomeRiba = NULL"
                           << "";
    QTest::newRow("senza righe") << "DELETE FROM TabRiba"
                                 << "";
}

void TstDatiFormRiBa::nomeRibaDelDatabase()
{
    QFETCH(QString, sql);
    QFETCH(QString, atteso);
    DistinteProva d;
    if (!sql.isEmpty())
        d.f.esegui(sql);
    QCOMPARE(LeggiNomeRiba(d.p.db, d.p.conn), atteso);
}

void TstDatiFormRiBa::impostazioni()
{
    QHash<QString, QString> ini;
    // leggi stands in for the initialisation file: it looks up "section/key" in the hash and
    // returns the default when the key is absent.
    const LeggiChiave leggi
        = [&](const QString& s, const QString& k, const QString& d) { return ini.value(s + QLatin1Char('/') + k, d); };
    // With no setting the extension is SEQ. The RID run reads the Rid section, and a blank Riba
    // extension still falls back to SEQ.
    QCOMPARE(EstensioneFile(leggi, false), QStringLiteral("SEQ"));
    ini.insert(QStringLiteral("Rid/Estensione"), QStringLiteral("RID"));
    ini.insert(QStringLiteral("Riba/Estensione"), QStringLiteral(" "));
    QCOMPARE(EstensioneFile(leggi, true), QStringLiteral("RID"));
    QCOMPARE(EstensioneFile(leggi, false), QStringLiteral("SEQ"));

    // With no setting the folder is the home directory. DriveDB joined with DirDB, backslashes
    // turned into slashes, gives /srv/telvar/dati, and DirRiBa overrides both.
    QCOMPARE(DirectoryFile(leggi), QDir::homePath());
    ini.insert(QStringLiteral("Base/DriveDB"), QStringLiteral("/srv"));
    ini.insert(QStringLiteral("Base/DirDB"), QStringLiteral("telvar\\dati"));
    QCOMPARE(DirectoryFile(leggi), QStringLiteral("/srv/telvar/dati"));
    ini.insert(QStringLiteral("Base/DirRiBa"), QStringLiteral("/home/banca"));
    QCOMPARE(DirectoryFile(leggi), QStringLiteral("/home/banca"));

    QCOMPARE(LeggiImpostazioniRiba(leggi).obRottDopo10, false);
    ini.insert(QStringLiteral("Riba/IndirRiba"), QStringLiteral("S"));
    ini.insert(QStringLiteral("Riba/RottDopo10"), QStringLiteral("S"));
    ini.insert(QStringLiteral("Riba/CCDitta"), QStringLiteral("s"));
    const ImpostazioniRiba i = LeggiImpostazioniRiba(leggi);
    QCOMPARE(i.osIndirRiba, QStringLiteral("S"));
    QVERIFY(i.obRottDopo10);
    // RottDopo10 "S" is true, but CCDitta "s" is false: only an uppercase "S" turns this flag on.
    QVERIFY(!i.obCcDitta); // exactly "S"
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstDatiFormRiBa)
#include "tst_datiformriba.moc"
