// The file outputs of the print component: what a stop or a failure leaves on disk, the messages,
// the control-sequence notation and the fixed-width pages.
#include "ErroreTelvar.h"
#include "OpzSta.h"
#include "Stampa.h"
#include "TempDir.h"
#include "TestoFisso.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A job of one column of names and one of amounts, going where the options say.
std::unique_ptr<Stampa> lavoro(OpzSta& opz)
{
    // Builds the job every test shares. The job is opened and its document started before the two
    // columns are added. Callers still print rows and call ChiudiStampa themselves. They also keep
    // opz in scope for as long as the job runs.
    auto s = std::make_unique<Stampa>();
    s->setOpzioniStampa(&opz);
    FontStampa f;
    f.Name = QStringLiteral("arial");
    f.Size = 8;
    s->DefinisciStile(QStringLiteral("CorpoCampo"), f);
    // f still holds arial at size 8, so CorpoLab is the CorpoCampo font with only Bold added.
    f.Bold = true;
    s->DefinisciStile(QStringLiteral("CorpoLab"), f);
    s->setStileCampi(QStringLiteral("CorpoCampo"));
    // ApriStampa takes annulla by reference, but its value afterwards is not checked anywhere in
    // these tests.
    bool annulla = false;
    s->ApriStampa(1, annulla);
    s->IniziaDocumento();
    s->Stile(QStringLiteral("CorpoCampo"));
    // Column 1 is sized from a sample of 30 'M' characters with width 30, and it takes the third
    // argument "P". Column 2 is sized from the amount mask with width 14.
    s->AggiungiColonna(QString(30, QLatin1Char('M')), 30, QStringLiteral("P"));
    s->AggiungiColonna(QStringLiteral("999.999.999,99"), 14);
    return s;
}

// Prints one body row: the name left-aligned ("S") in column 1 and the amount right-aligned ("D")
// in column 2, then ends the line. The style is set again each time because testatePagine switches
// to CorpoLab for its label rows.
void riga(Stampa& s, const QString& nome, const QString& importo)
{
    s.Stile(QStringLiteral("CorpoCampo"));
    s.Allineamento(QStringLiteral("S"));
    s.StampaCampo(1, nome);
    s.Allineamento(QStringLiteral("D"));
    s.StampaCampo(2, importo);
    s.NuovaRiga();
}

// Runs f and returns the Descrizione of any ErroreTelvar it throws, or an empty string when
// nothing is thrown. Exceptions of other types are not caught here and reach the test framework.
QString messaggio(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroreTelvar& e) {
        return e.Descrizione();
    }
    return {};
}

} // namespace

// Each slot with a _data companion is run by QtTest once per row added in that companion.
class TstUsciteFile : public QObject {
    Q_OBJECT
private slots:
    void fermataLasciaIlFileDiPrima_data();
    void fermataLasciaIlFileDiPrima();
    void permessiDelFileConsegnato_data();
    void permessiDelFileConsegnato();
    void cartellaENomeSbagliati_data();
    void cartellaENomeSbagliati();
    void codaInesistente();
    void sequenze_data();
    void sequenze();
    void pagineFisse();
    void righeFisse_data();
    void righeFisse();
    void importiEDate_data();
    void importiEDate();
    void testatePagine_data();
    void testatePagine();
    void formule_data();
    void formule();
};

// The destination and format are stored as plain ints and cast back to the OpzSta enums in the
// test. With File, forma 0, 1 and 2 are the csv, text and xlsx rows. The fixed-width row passes 0.
void TstUsciteFile::fermataLasciaIlFileDiPrima_data()
{
    QTest::addColumn<int>("staVid");
    QTest::addColumn<int>("forma");
    QTest::newRow("csv") << int(OpzSta::File) << 0;
    QTest::newRow("testo") << int(OpzSta::File) << 1;
    QTest::newRow("xlsx") << int(OpzSta::File) << 2;
    QTest::newRow("fissa") << int(OpzSta::Fissa) << 0;
}

// An existing file holding "di prima" is the target. The job prints enough rows to span several
// pages, the operator stop is set, and the job is closed. The old content must survive, and
// nothing else may remain in the folder.
void TstUsciteFile::fermataLasciaIlFileDiPrima()
{
    QFETCH(int, staVid);
    QFETCH(int, forma);
    TempDir dir;
    const QString file = dir.scrivi(QStringLiteral("uscita.dat"), "di prima");
    OpzSta opz;
    opz.StaVid = OpzSta::Destinazione(staVid);
    opz.FileForm = OpzSta::FormatoFile(forma);
    opz.FileName = file;
    opz.FisFileName = file;
    auto s = lavoro(opz);
    // 200 rows, each followed by a space check for one more line. When nonCi comes back true, a
    // new page is started, so the job grows past two pages.
    for (int i = 0; i < 200; ++i) {
        riga(*s, QStringLiteral("Cliente %1").arg(i), QStringLiteral("1.234,56"));
        bool nonCi = false;
        s->ControllaSpazio(1, {}, 0, nonCi);
        if (nonCi)
            s->NuovaPagina(); // the first pages are already in the output's temporary file
    }
    // Makes sure the stop lands after several pages exist rather than on the first page.
    QVERIFY(s->NumeroPagina() > 2);
    // The stop flag is set before ChiudiStampa, and the close must then leave the target
    // untouched.
    s->setInterrompiStampa(1); // the operator's stop
    s->ChiudiStampa();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("di prima"));
    // Nothing else is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("uscita.dat") });
}

void TstUsciteFile::permessiDelFileConsegnato_data()
{
    // Three existing rights times three umasks times five outputs gives 45 rows.
    QTest::addColumn<int>("staVid");
    QTest::addColumn<int>("forma");
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<int>("maschera");
    QTest::addColumn<int>("esistente"); // rights of a file already there; 0: none
    for (const int esistente : { 0, 0600, 0664 })
        for (const int maschera : { 022, 027, 077 }) {
            // Builds the row name with octal numbers. For example, maschera 027 with esistente
            // 0600 gives "umask 27, sostituisce 600".
            const QByteArray m = "umask " + QByteArray::number(maschera, 8)
                + (esistente ? ", sostituisce " + QByteArray::number(esistente, 8) : QByteArray());
            QTest::newRow("csv " + m) << int(OpzSta::File) << 0 << false << maschera << esistente;
            QTest::newRow("testo " + m) << int(OpzSta::File) << 1 << false << maschera << esistente;
            QTest::newRow("xlsx " + m) << int(OpzSta::File) << 2 << false << maschera << esistente;
            QTest::newRow("fissa " + m) << int(OpzSta::Fissa) << 0 << false << maschera << esistente;
            // The pdf row uses the File destination with forma 0 and also calls setFilePdf on the
            // same path.
            QTest::newRow("pdf " + m) << int(OpzSta::File) << 0 << true << maschera << esistente;
        }
}

// The delivered file has the rights of the file it replaces, or of any new file of the user (0666
// less the umask), whatever its temporary file had.
void TstUsciteFile::permessiDelFileConsegnato()
{
    QFETCH(int, staVid);
    QFETCH(int, forma);
    QFETCH(bool, pdf);
    QFETCH(int, maschera);
    QFETCH(int, esistente);
    TempDir dir;
    const QString file = dir.path(QStringLiteral("uscita.dat"));
    // chmod sets the exact rights regardless of the umask, so the existing file starts from a
    // known mode.
    if (esistente) {
        dir.scrivi(QStringLiteral("uscita.dat"), "di prima");
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(esistente)), 0);
    }
    OpzSta opz;
    opz.StaVid = OpzSta::Destinazione(staVid);
    opz.FileForm = OpzSta::FormatoFile(forma);
    opz.FileName = file;
    opz.FisFileName = file;
    // The umask is changed before the job exists so that every file the job creates sees it. It is
    // restored right after ChiudiStampa and before any check: a failing QVERIFY returns from the
    // function and would otherwise leave the process umask changed for later rows.
    const mode_t prima = ::umask(mode_t(maschera));
    auto s = std::make_unique<Stampa>();
    // setFilePdf is called before the options are attached, in the same order as in the rest of
    // this test.
    if (pdf)
        s->setFilePdf(file);
    s->setOpzioniStampa(&opz);
    FontStampa f;
    f.Name = QStringLiteral("arial");
    f.Size = 8;
    s->DefinisciStile(QStringLiteral("CorpoCampo"), f);
    s->setStileCampi(QStringLiteral("CorpoCampo"));
    bool annulla = false;
    s->ApriStampa(1, annulla);
    s->IniziaDocumento();
    s->AggiungiColonna(QString(30, QLatin1Char('M')), 30, QStringLiteral("P"));
    s->AggiungiColonna(QStringLiteral("999.999.999,99"), 14);
    riga(*s, QStringLiteral("Rossi"), QStringLiteral("1.234,56"));
    // The close runs inside messaggio so that an ErroreTelvar becomes the text shown by QVERIFY2
    // instead of an uncaught exception.
    const QString m = messaggio([&] { s->ChiudiStampa(); });
    ::umask(prima);
    QVERIFY2(m.isEmpty(), qPrintable(m));
    struct stat st { };
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    // A replaced file keeps exactly its old rights, for example 0664. A new file gets 0666 less
    // the mask: 022 gives 0644, 027 gives 0640, and 077 gives 0600.
    QCOMPARE(int(st.st_mode & 07777), esistente ? esistente : 0666 & ~maschera);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("uscita.dat") });
}

void TstUsciteFile::cartellaENomeSbagliati_data()
{
    // atteso is a substring the error message must contain. For a missing folder it is the folder.
    // For /proc it is the full path, except in the xlsx case, where it is only the file name. An
    // empty name expects the text about the name being required.
    QTest::addColumn<int>("staVid");
    QTest::addColumn<int>("forma");
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("cartella mancante csv")
        << int(OpzSta::File) << 0 << QStringLiteral("/nonesiste/x/d.csv") << QStringLiteral("/nonesiste/x");
    QTest::newRow("cartella mancante xlsx")
        << int(OpzSta::File) << 2 << QStringLiteral("/nonesiste/x/d.xlsx") << QStringLiteral("/nonesiste/x");
    // Not even root can create files in /proc.
    QTest::newRow("cartella non scrivibile csv")
        << int(OpzSta::File) << 0 << QStringLiteral("/proc/telvar.csv") << QStringLiteral("/proc/telvar.csv");
    QTest::newRow("cartella non scrivibile xlsx")
        << int(OpzSta::File) << 2 << QStringLiteral("/proc/telvar.xlsx") << QStringLiteral("telvar.xlsx");
    QTest::newRow("cartella non scrivibile fissa")
        << int(OpzSta::Fissa) << 0 << QStringLiteral("/proc/telvar.txt") << QStringLiteral("/proc/telvar.txt");
    // QString() leaves both file names empty.
    QTest::newRow("nome mancante") << int(OpzSta::File) << 0 << QString()
                                   << QStringLiteral("obbligatorio specificare il nome file");
}

void TstUsciteFile::cartellaENomeSbagliati()
{
    QFETCH(int, staVid);
    QFETCH(int, forma);
    QFETCH(QString, percorso);
    QFETCH(QString, atteso);
    OpzSta opz;
    opz.StaVid = OpzSta::Destinazione(staVid);
    opz.FileForm = OpzSta::FormatoFile(forma);
    opz.FileName = percorso;
    opz.FisFileName = percorso;
    auto s = lavoro(opz);
    riga(*s, QStringLiteral("Rossi"), QStringLiteral("1,00"));
    const QString m = messaggio([&] { s->ChiudiStampa(); });
    QVERIFY2(m.contains(atteso), qPrintable(m));
    // The failed close must not create the path. For the empty-name row the second term makes the
    // check pass.
    QVERIFY(!QFile::exists(percorso) || percorso.isEmpty());
}

// With FisStampante set, FisFileName is used as the queue name, and the error for a queue that
// does not exist must quote that name.
void TstUsciteFile::codaInesistente()
{
    OpzSta opz;
    opz.StaVid = OpzSta::Fissa;
    opz.FisStampante = true;
    opz.FisFileName = QStringLiteral("coda-che-non-esiste");
    auto s = lavoro(opz);
    riga(*s, QStringLiteral("Rossi"), QStringLiteral("1,00"));
    const QString m = messaggio([&] { s->ChiudiStampa(); });
    QVERIFY2(m.contains(QStringLiteral("coda-che-non-esiste")), qPrintable(m));
}

// Rows for the notation: comma-separated decimals with spaces allowed, \x hex, \e, octal and \\.
// The error rows (a value above 255, an unknown escape, a trailing backslash) expect empty bytes.
// For example, " 27 ,  77 " gives 0x1b followed by 'M', which is 77.
void TstUsciteFile::sequenze_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QByteArray>("byte");
    QTest::addColumn<bool>("errore");
    QTest::newRow("decimali") << QStringLiteral("27,15") << QByteArray("\x1b\x0f") << false;
    QTest::newRow("decimali con spazi") << QStringLiteral(" 27 ,  77 ") << QByteArray("\x1bM") << false;
    QTest::newRow("esadecimali") << QStringLiteral("\\x1B\\x0F") << QByteArray("\x1b\x0f") << false;
    QTest::newRow("esc e testo") << QStringLiteral("\\e(s16.67H") << QByteArray("\x1b(s16.67H") << false;
    QTest::newRow("ottale e barra") << QStringLiteral("\\033\\\\") << QByteArray("\x1b\\") << false;
    QTest::newRow("vuota") << QString() << QByteArray() << false;
    QTest::newRow("oltre 255") << QStringLiteral("27,300") << QByteArray() << true;
    QTest::newRow("escape sconosciuto") << QStringLiteral("\\q") << QByteArray() << true;
    QTest::newRow("barra finale") << QStringLiteral("\\e\\") << QByteArray() << true;
}

void TstUsciteFile::sequenze()
{
    QFETCH(QString, testo);
    QFETCH(QByteArray, byte);
    QFETCH(bool, errore);
    // Sequenza reports errors through this pointer. An empty e means the text was accepted, and an
    // empty input is not an error.
    QString e;
    QCOMPARE(TestoFisso::Sequenza(testo, &e), byte);
    QCOMPARE(!e.isEmpty(), errore);
    // The message must quote the whole input text so that the bad setting can be found.
    if (errore)
        QVERIFY(e.contains(testo));
}

void TstUsciteFile::pagineFisse()
{
    // 11 lines on pages of 6 with 1 blank line on top and 2 at the bottom: 3 lines each, 4 pages.
    TestoFisso::Impostazioni imp;
    imp.righe = 6;
    imp.colonne = 5;
    imp.mrAlt = 1;
    imp.mrBas = 2;
    // With compresso set, Inizio emits inizioCompresso and Fine emits fineCompresso, as the
    // startsWith and endsWith checks below show.
    imp.compresso = true;
    imp.inizioCompresso = "\x1b\x0f";
    imp.fineCompresso = "\x12";
    // Controlla returns an empty string for valid settings and a message otherwise.
    QVERIFY(TestoFisso::Composizione::Controlla(imp).isEmpty());
    TestoFisso::Composizione c(imp);
    std::vector<QString> righe;
    for (int i = 0; i < 11; ++i)
        righe.push_back(QStringLiteral("r%1 èlunga").arg(i));
    const QByteArray out = c.Inizio() + c.Pagina(righe) + c.Fine(false);
    QVERIFY(out.startsWith("\x1b\x0f"));
    QVERIFY(out.endsWith("\r\n\x12"));
    // Dropping the 2 leading bytes and the 1 final byte leaves only the pages. Splitting on form
    // feed gives exactly 4 parts, so no form feed follows the last page.
    const QList<QByteArray> pagine = out.mid(2, out.size() - 3).split('\f');
    QCOMPARE(pagine.size(), 4);
    for (int p = 0; p < 4; ++p) {
        const QByteArray& pg = pagine[p];
        // 11 lines minus 3 full pages of 3 leaves 2 lines for the last page.
        const int corpo = p < 3 ? 3 : 2;
        // Every page is 1 blank line, its body, then 2 blank lines. The short last page is not
        // padded with blank lines up to 6.
        QByteArray atteso = "\r\n";
        for (int i = 0; i < corpo; ++i) // cut at 5 columns, Windows-1252
            atteso += QStringLiteral("r%1 èlunga").arg(p * 3 + i).left(5).toLatin1() + "\r\n";
        atteso += "\r\n\r\n";
        QCOMPARE(pg, atteso);
    }
    // 3 + 3 margin lines use all 6 rows and leave no body, so Controlla must reject the settings
    // and mention "6 righe".
    imp.mrAlt = 3;
    imp.mrBas = 3;
    QVERIFY(TestoFisso::Composizione::Controlla(imp).contains(QStringLiteral("6 righe")));
}

void TstUsciteFile::righeFisse_data()
{
    // Fields "da-a:testo" (an amount ends in "#": a number, right-aligned), the line's width, the line.
    QTest::addColumn<QStringList>("campi");
    // The expected lines show how labels yield. With colonne 22, one space and the 8-character
    // amount leave 13 characters, so the label becomes "Totale 31/07/". At 10 the label stops at
    // 11 characters (its 10 columns plus the 2 unused columns of the amount, less the space), and
    // the line stays longer than 10. With two labels, the last one shrinks first down to "Nr. do",
    // then the first one. A value of 0 means no limit.
    QTest::addColumn<int>("colonne");
    QTest::addColumn<QString>("riga");
    const QStringList totale { "0-10:Totale 31/07/2025", "10-20:1.030,00#" };
    QTest::newRow("etichetta intera") << totale << 80 << "Totale 31/07/2025 1.030,00";
    QTest::newRow("riga giusta") << totale << 26 << "Totale 31/07/2025 1.030,00";
    QTest::newRow("cede quanto serve") << totale << 22 << "Totale 31/07/ 1.030,00";
    QTest::newRow("non oltre lo spazio dell'importo") << totale << 10 << "Totale 31/0 1.030,00";
    QTest::newRow("senza limite") << totale << 0 << "Totale 31/07/2025 1.030,00";
    const QStringList due { "0-10:Totale Cliente", "10-20:1.530,00#", "21-25:Nr. doc.", "25-30:12#" };
    QTest::newRow("due etichette intere") << due << 35 << "Totale Cliente 1.530,00 Nr. doc. 12";
    QTest::newRow("due etichette: cede l'ultima") << due << 33 << "Totale Cliente 1.530,00 Nr. do 12";
    QTest::newRow("due etichette: poi la prima") << due << 31 << "Totale Clien 1.530,00 Nr. do 12";
    // A text before another text keeps to its column, as the columns of the body do.
    QTest::newRow("testo prima di testo")
        << QStringList { "0-10:Mario Rossi Bianchi", "10-20:Via Roma 1" } << 80 << "Mario Ros Via Roma 1";
    // A 10-character date in a 5-column field followed by an amount is printed whole.
    QTest::newRow("una parola") << QStringList { "0-5:30/04/2025", "5-12:8,00#" } << 80 << "30/04/2025 8,00";
}

void TstUsciteFile::righeFisse()
{
    QFETCH(QStringList, campi);
    QFETCH(int, colonne);
    QFETCH(QString, riga);
    std::vector<TestoFisso::CampoFisso> fissi;
    for (const QString& c : campi) {
        // due is the first ':' and trattino the first '-' of the whole string. Both fall inside
        // the "da-a" part because it comes first, so a '-' or ':' in the text does not disturb the
        // parsing.
        const qsizetype due = c.indexOf(QLatin1Char(':')), trattino = c.indexOf(QLatin1Char('-'));
        QString testo = c.mid(due + 1);
        const bool numero = testo.endsWith(QLatin1Char('#'));
        if (numero)
            testo.chop(1);
        // The values are the start, the end, the text, the alignment ('D' for an amount, 'S'
        // otherwise) and the amount flag, in that order.
        fissi.push_back({ c.left(trattino).toInt(), c.mid(trattino + 1, due - trattino - 1).toInt(), testo,
            numero ? 'D' : 'S', numero });
    }
    // ComponiRiga gets an empty first argument, so only the fixed fields make up the line.
    QCOMPARE(TestoFisso::ComponiRiga({}, fissi, colonne), riga);
}

void TstUsciteFile::importiEDate_data()
{
    // A right-aligned text becomes a number when it reads as an amount, the Italian way first;
    // a date column a date; anything else stays text (qualified).
    QTest::addColumn<QString>("stampato");
    // With NumNoForm true the "semplice" column is expected, and with it false the "comeStampato"
    // column. For example, "1,234.56" reads as English and becomes "1234,56". "12.5" cannot be an
    // Italian group of thousands, so it becomes "12,5". "01", broken groups, a lone sign, and
    // impossible or short dates stay quoted text.
    QTest::addColumn<QString>("semplice"); // the field with plain numbers
    QTest::addColumn<QString>("comeStampato");
    QTest::newRow("italiano") << "1.234.567,89"
                              << "1234567,89"
                              << "1.234.567,89";
    QTest::newRow("senza migliaia") << " 1234,5 "
                                    << "1234,5"
                                    << "1234,5";
    QTest::newRow("negativo") << "-1.234"
                              << "-1234"
                              << "-1.234";
    QTest::newRow("zero") << "0,50"
                          << "0,50"
                          << "0,50";
    QTest::newRow("inglese") << "1,234.56"
                             << "1234,56"
                             << "1,234.56";
    QTest::newRow("solo inglese") << "12.5"
                                  << "12,5"
                                  << "12.5";
    QTest::newRow("gruppo corto") << "1.23"
                                  << "1,23"
                                  << "1.23";
    QTest::newRow("zero in testa") << "01"
                                   << "\"01\""
                                   << "\"01\"";
    QTest::newRow("gruppo rotto") << "12.345.6"
                                  << "\"12.345.6\""
                                  << "\"12.345.6\"";
    QTest::newRow("virgola finale") << "5,"
                                    << "\"5,\""
                                    << "\"5,\"";
    QTest::newRow("segno solo") << "-"
                                << "\"-\""
                                << "\"-\"";
    QTest::newRow("documento") << "A/735"
                               << "\"A/735\""
                               << "\"A/735\"";
    QTest::newRow("data") << "29/02/2024"
                          << "29/02/2024"
                          << "29/02/2024";
    QTest::newRow("data impossibile") << "29/02/2025"
                                      << "\"29/02/2025\""
                                      << "\"29/02/2025\"";
    QTest::newRow("data corta") << "1/02/2025"
                                << "\"1/02/2025\""
                                << "\"1/02/2025\"";
}

void TstUsciteFile::importiEDate()
{
    QFETCH(QString, stampato);
    QFETCH(QString, semplice);
    QFETCH(QString, comeStampato);
    // Both settings are checked for every row, each in a fresh folder.
    for (const bool numeriSemplici : { true, false }) {
        TempDir dir;
        OpzSta opz;
        opz.StaVid = OpzSta::File;
        opz.FileForm = OpzSta::CompatibileExcel;
        opz.FileName = dir.path(QStringLiteral("righe.csv"));
        opz.NumNoForm = numeriSemplici;
        auto s = lavoro(opz);
        riga(*s, QStringLiteral("x"), stampato);
        s->ChiudiStampa();
        QFile f(opz.FileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each line is the name quoted, a ';', the amount column, then CRLF.
        QCOMPARE(QString::fromLatin1(f.readAll()),
            QStringLiteral("\"x\";") + (numeriSemplici ? semplice : comeStampato) + QStringLiteral("\r\n"));
    }
}

void TstUsciteFile::testatePagine_data()
{
    // Pages of a job: "#" a header line, "|" column headings, "=" a total (label and amount), else
    // a row of the body.
    QTest::addColumn<QList<QStringList>>("pagine");
    // Expected CSV lines. A page repeating the previous page's header lines writes them once.
    // Headers that change and later come back are written again. Column headings under an
    // unchanged bank appear only once, even when the line above them changes. A total at the top
    // of a page is written on every page.
    QTest::addColumn<QStringList>("righe");
    QTest::newRow("testata ripetuta") << QList<QStringList> { { "#Distinta 1", "#Banca A", "b1" },
        { "#Distinta 1", "#Banca A", "b2" } }
                                      << QStringList { "\"Distinta 1\"", "\"Banca A\"", "\"b1\";1,00", "\"b2\";1,00" };
    QTest::newRow("banca che ritorna") << QList<QStringList> { { "#Distinta 1", "#Banca A", "b1" },
        { "#Distinta 2", "#Banca B", "b2" }, { "#Distinta 3", "#Banca A", "b3" } }
                                       << QStringList { "\"Distinta 1\"", "\"Banca A\"", "\"b1\";1,00",
                                              "\"Distinta 2\"", "\"Banca B\"", "\"b2\";1,00", "\"Distinta 3\"",
                                              "\"Banca A\"", "\"b3\";1,00" };
    QTest::newRow("stessa banca di seguito")
        << QList<QStringList> { { "#Distinta 1", "#Banca A", "|", "b1" }, { "#Distinta 1", "#Banca A", "|", "b2" },
               { "#Distinta 2", "#Banca A", "|", "b3" } }
        << QStringList { "\"Distinta 1\"", "\"Banca A\"", "\"Nome\";\"Importo\"", "\"b1\";1,00", "\"b2\";1,00",
               "\"Distinta 2\"", "\"Banca A\"", "\"b3\";1,00" };
    QTest::newRow("totale in testa") << QList<QStringList> { { "#Distinta 1", "b1" }, { "#Distinta 1", "=5,00", "b2" },
        { "#Distinta 1", "=5,00", "b3" } }
                                     << QStringList { "\"Distinta 1\"", "\"b1\";1,00", "\"Totale\";5,00", "\"b2\";1,00",
                                            "\"Totale\";5,00", "\"b3\";1,00" };
}

void TstUsciteFile::testatePagine()
{
    QFETCH(QList<QStringList>, pagine);
    QFETCH(QStringList, righe);
    TempDir dir;
    OpzSta opz;
    opz.StaVid = OpzSta::File;
    opz.FileName = dir.path(QStringLiteral("pagine.csv"));
    auto s = lavoro(opz);
    // The test covers this setting. It is not checked with true anywhere in these tests.
    s->setConservaPagine(false); // as the program's jobs run
    for (qsizetype p = 0; p < pagine.size(); ++p) {
        // A new page is opened only between pages, never before the first.
        if (p > 0)
            s->NuovaPagina();
        for (const QString& r : pagine[p]) {
            if (r.startsWith(QLatin1Char('#'))) {
                s->Stile(QStringLiteral("CorpoLab"));
                s->Allineamento(QStringLiteral("S"));
                // Header lines go through StampaTesto at position 0 rather than into a column.
                s->StampaTesto(0, r.mid(1));
                s->NuovaRiga();
            } else if (r == QLatin1String("|")) {
                s->Stile(QStringLiteral("CorpoLab"));
                s->Allineamento(QStringLiteral("S"));
                s->StampaCampo(1, QStringLiteral("Nome"));
                s->Allineamento(QStringLiteral("D"));
                s->StampaCampo(2, QStringLiteral("Importo"));
                s->NuovaRiga();
            } else if (r.startsWith(QLatin1Char('='))) {
                s->Stile(QStringLiteral("CorpoLab"));
                s->Allineamento(QStringLiteral("S"));
                s->StampaCampo(1, QStringLiteral("Totale"));
                s->Allineamento(QStringLiteral("D"));
                s->StampaCampo(2, r.mid(1));
                s->NuovaRiga();
            } else {
                riga(*s, r, QStringLiteral("1,00"));
            }
        }
    }
    s->ChiudiStampa();
    QFile f(opz.FileName);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops blank lines, so only lines with content are compared.
    QCOMPARE(QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), righe);
}

void TstUsciteFile::formule_data()
{
    // A text a spreadsheet would run as a formula gets an apostrophe; what runs nothing does not.
    QTest::addColumn<QString>("nome");
    // Texts starting with '=', '+', '-' or '@', even after spaces, get an apostrophe at the very
    // front, before the spaces. A lone '-', a '-' in the middle, and an amount such as "-1.030,00"
    // in the name column stay as they are, though still quoted.
    QTest::addColumn<QString>("cella");
    QTest::newRow("uguale") << "=1+2"
                            << "\"'=1+2\"";
    QTest::newRow("più") << "+39 02 1234"
                         << "\"'+39 02 1234\"";
    QTest::newRow("meno") << "-Verdi Laura"
                          << "\"'-Verdi Laura\"";
    QTest::newRow("chiocciola") << "@A1 Via Roma"
                                << "\"'@A1 Via Roma\"";
    QTest::newRow("dopo spazi") << " =A1"
                                << "\"' =A1\"";
    QTest::newRow("importo negativo") << "-1.030,00"
                                      << "\"-1.030,00\"";
    QTest::newRow("segno solo") << "-"
                                << "\"-\"";
    QTest::newRow("segno in mezzo") << "Rossi - Bianchi"
                                    << "\"Rossi - Bianchi\"";
}

void TstUsciteFile::formule()
{
    QFETCH(QString, nome);
    QFETCH(QString, cella);
    TempDir dir;
    OpzSta opz;
    opz.StaVid = OpzSta::File;
    opz.FileForm = OpzSta::CompatibileExcel;
    opz.FileName = dir.path(QStringLiteral("formule.csv"));
    auto s = lavoro(opz);
    // The amount in column 2 starts with '-' yet is written unquoted and without an apostrophe.
    riga(*s, nome, QStringLiteral("-1.030,00"));
    s->ChiudiStampa();
    QFile f(opz.FileName);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The amount beside it is a number: as it is.
    QCOMPARE(QString::fromLatin1(f.readAll()), cella + QStringLiteral(";-1.030,00\r\n"));
}

// QTEST_MAIN provides main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TstUsciteFile)
#include "tst_uscitefile.moc"
