// Print options, job set-up, styles and the page header, on real initialisation files.
#include "Ambiente.h"
#include "CollegaIni.h"
#include "ContestoStampa.h"
#include "Database.h"
#include "IniFile.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "Stampa.h"
#include "Stampanti.h"
#include "TempDir.h"
#include "UtilStampe.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Turns the option a test row names into text for comparison. Booleans become "true"/"false",
// numbers go through QString::number, and Cassetto and PdfNomeAutom go through the option store
// instead of a field. An unknown name gives "?", so a misspelt row fails.
QString campo(const OpzSta& o, const QString& nome)
{
    if (nome == QLatin1String("StaVid"))
        return QString::number(o.StaVid);
    if (nome == QLatin1String("NomeStampante"))
        return o.NomeStampante;
    if (nome == QLatin1String("FileName"))
        return o.FileName;
    if (nome == QLatin1String("SepCampi"))
        return o.SepCampi;
    if (nome == QLatin1String("DelimStr"))
        return o.DelimStr;
    if (nome == QLatin1String("NumNoForm"))
        return o.NumNoForm ? QStringLiteral("true") : QStringLiteral("false");
    if (nome == QLatin1String("FisStampante"))
        return o.FisStampante ? QStringLiteral("true") : QStringLiteral("false");
    if (nome == QLatin1String("Fatt"))
        return QString::number(o.Fatt);
    if (nome == QLatin1String("FisColonne"))
        return QString::number(o.FisColonne);
    if (nome == QLatin1String("Cassetto"))
        return o.ValoreOpz(QStringLiteral("NumCassetto"), 2).toString();
    if (nome == QLatin1String("PdfNomeAutom"))
        return o.BoolOpz(QStringLiteral("PdfAutomAbil")) ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("?");
}

// Looks the key up among the pairs FormeSalvate gives for the form. When FormeSalvate has no pair
// for that key, the text "<assente>" comes back.
std::optional<QString> salvata(const ContestoStampa& ctx, const OpzSta& o, const QString& chiave)
{
    for (const auto& [k, v] : OpzioniStampa::FormeSalvate(ctx, o))
        if (k == chiave)
            return v;
    return QStringLiteral("<assente>");
}

std::unique_ptr<Stampa> lavoro(Ambiente& a, OpzSta& opz, const QString& sezione)
{
    // Builds a job in a fixed order: PreparaStampa first, then the options are attached, then
    // IniParamStampa reads the given section.
    auto job = std::make_unique<Stampa>();
    UtilStampe::PreparaStampa(a.ctx, *job);
    job->setOpzioniStampa(&opz);
    // The OpzSta is shared with the job, so this also overrides whatever IniOpzSta loaded. Tests
    // that need another destination set StaVid after calling lavoro or build the job themselves,
    // as noCopie, testataFissa and pdfAutomatico do.
    opz.StaVid = OpzSta::Video; // no printer lookups in these tests
    // Margins, factor and styles come from the named section, and the general section fills keys
    // it lacks, as marginiDaSezioni shows.
    UtilStampe::IniParamStampa(a.ctx, sezione, *job);
    return job;
}

} // namespace

class TstOpzioniStampa : public QObject {
    Q_OBJECT
private slots:
    void chiavi_data();
    void chiavi();
    void esclusioni();
    void nomiDiSessione();
    void erroreNeiParametri();
    void marginiPredefiniti();
    void marginiDaSezioni();
    void forzaVerticale_data();
    void forzaVerticale();
    void pdfAutomatico_data();
    void pdfAutomatico();
    void correzioniNonSiSommano();
    void fontPersonali();
    void grassetto_data();
    void grassetto();
    void noCopie_data();
    void noCopie();
    void testataGrafica();
    void segnapostiPdf();
    void testataFissa();
};

void TstOpzioniStampa::chiavi_data()
{
    QTest::addColumn<QString>("chiave");
    QTest::addColumn<QString>("inSezione"); // value in the form's section; "<>" = key absent
    QTest::addColumn<QString>("inGenerale"); // value in "Opzioni Stampa"; "<>" = absent
    QTest::addColumn<QString>("atteso"); // field after loading
    QTest::addColumn<QString>("salvato"); // stored form written back; "<rimossa>" = key removed
    QTest::addColumn<QString>("parPdf"); // PDF parameter of the menu, "name=value"; empty = none
    // Code 59 in the form's section is read as the character ';' and saved back as its code.
    QTest::newRow("separatore ;") << "SepCampi"
                                  << "59"
                                  << "<>"
                                  << ";"
                                  << "59"
                                  << "";
    // The form's section lacks the key, so the general section's code 9 gives a tab.
    QTest::newRow("separatore tab dal generale") << "SepCampi"
                                                 << "<>"
                                                 << "9"
                                                 << "\t"
                                                 << "9"
                                                 << "";
    QTest::newRow("qualificatore nessuno") << "DelimStr"
                                           << "-1"
                                           << "<>"
                                           << ""
                                           << "-1"
                                           << "";
    // A literal quote is accepted when read but stored back as its code, 34.
    QTest::newRow("qualificatore letterale") << "DelimStr"
                                             << "\""
                                             << "<>"
                                             << "\""
                                             << "34"
                                             << "";
    QTest::newRow("qualificatore apice") << "DelimStr"
                                         << "39"
                                         << "<>"
                                         << "'"
                                         << "39"
                                         << "";
    // "s" counts as true and is saved as -1. "N" and "0" in the next rows both give false, saved
    // as 0.
    QTest::newRow("fissa su stampante s") << "FisStampante"
                                          << "s"
                                          << "<>"
                                          << "true"
                                          << "-1"
                                          << "";
    QTest::newRow("fissa su stampante N") << "FisStampante"
                                          << "N"
                                          << "<>"
                                          << "false"
                                          << "0"
                                          << "";
    QTest::newRow("fissa su stampante 0") << "FisStampante"
                                          << "0"
                                          << "<>"
                                          << "false"
                                          << "0"
                                          << "";
    QTest::newRow("numeri senza formato") << "NumNoForm"
                                          << "-1"
                                          << "<>"
                                          << "true"
                                          << "-1"
                                          << "";
    // An empty value in the form's section counts as absent, so the general section's 2 applies.
    QTest::newRow("vuota conta come assente") << "StaVid"
                                              << ""
                                              << "2"
                                              << "2"
                                              << "2"
                                              << "";
    QTest::newRow("sezione vince") << "StaVid"
                                   << "3"
                                   << "2"
                                   << "3"
                                   << "3"
                                   << "";
    // "abc" is not a number and loads as 0.
    QTest::newRow("testo non numerico vale 0") << "FisColonne"
                                               << "abc"
                                               << "<>"
                                               << "0"
                                               << "0"
                                               << "";
    QTest::newRow("nome file rifilato") << "FileName"
                                        << "  out.csv  "
                                        << "<>"
                                        << "out.csv"
                                        << "out.csv"
                                        << "";
    QTest::newRow("cassetto") << "Cassetto"
                              << "2"
                              << "<>"
                              << "2"
                              << "2"
                              << "";
    QTest::newRow("cassetto 0 si rimuove") << "Cassetto"
                                           << "0"
                                           << "<>"
                                           << "0"
                                           << "<rimossa>"
                                           << "";
    // A decimal comma is read: "1,5" becomes 1.5 and is saved with a point.
    QTest::newRow("fattore") << "Fatt"
                             << "1,5"
                             << "<>"
                             << "1.5"
                             << "1.5"
                             << "";
    // The automatic PDF holds only when the menu has a PDF printer parameter set to S, upper or
    // lower case. A "1" in the file is saved back as S.
    QTest::newRow("pdf automatico numerico") << "PdfNomeAutom"
                                             << "1"
                                             << "<>"
                                             << "true"
                                             << "S"
                                             << "UsaPdfCreator=S";
    QTest::newRow("pdf automatico con Pdf995") << "PdfNomeAutom"
                                               << "S"
                                               << "<>"
                                               << "true"
                                               << "S"
                                               << "UsaPdf995=s";
    // With UsaPdfCreator=N, the form's S is turned off and saved as N.
    QTest::newRow("pdf automatico senza stampante pdf") << "PdfNomeAutom"
                                                        << "S"
                                                        << "<>"
                                                        << "false"
                                                        << "N"
                                                        << "UsaPdfCreator=N";
    // With no menu parameter at all, even the general section's 1 gives false.
    QTest::newRow("pdf automatico senza parametri") << "PdfNomeAutom"
                                                    << "<>"
                                                    << "1"
                                                    << "false"
                                                    << "N"
                                                    << "";
    QTest::newRow("pdf automatico N") << "PdfNomeAutom"
                                      << "N"
                                      << "S"
                                      << "false"
                                      << "N"
                                      << "UsaPdfCreator=S";
}

void TstOpzioniStampa::chiavi()
{
    QFETCH(QString, chiave);
    QFETCH(QString, inSezione);
    QFETCH(QString, inGenerale);
    QFETCH(QString, atteso);
    QFETCH(QString, salvato);
    QFETCH(QString, parPdf);
    // The form's section comes first and the general one second. A key is written only in a
    // section whose column does not say "<>".
    QByteArray testo = "[EFFRB]\n";
    if (inSezione != QLatin1String("<>"))
        testo += chiave.toUtf8() + "=" + inSezione.toUtf8() + "\n";
    testo += "[Opzioni Stampa]\n";
    if (inGenerale != QLatin1String("<>"))
        testo += chiave.toUtf8() + "=" + inGenerale.toUtf8() + "\n";
    Ambiente a(testo);
    if (!parPdf.isEmpty())
        a.menu.valori.insert(parPdf.section(QLatin1Char('='), 0, 0), parPdf.section(QLatin1Char('='), 1));
    OpzSta opz;
    opz.StaVid = OpzSta::Video;
    // With the suffix "RB" the options load from section EFFRB, as the next check requires.
    OpzioniStampa::IniOpzSta(a.ctx, opz, QStringLiteral("RB"));
    QCOMPARE(opz.SezioneIni, QStringLiteral("EFFRB"));
    QCOMPARE(campo(opz, chiave), atteso);
    const auto s = salvata(a.ctx, opz, chiave);
    QCOMPARE(s.value_or(QStringLiteral("<rimossa>")), salvato);
    // Any message shown while loading fails the row and prints the messages' texts.
    QVERIFY2(a.msg.testi.isEmpty(), qPrintable(a.msg.testi.join(QLatin1Char('|'))));
}

void TstOpzioniStampa::esclusioni()
{
    Ambiente a("[EFFRB]\n[Opzioni Stampa]\nFileName=generale.txt\nStaVid=1\n");
    OpzSta opz;
    opz.FileName = QStringLiteral("mio.txt");
    // The last argument lists keys not to load. "filename" matches FileName although the case
    // differs, so the value set beforehand survives and the general section's file name is
    // ignored.
    OpzioniStampa::IniOpzSta(a.ctx, opz, QStringLiteral("RB"), {}, {}, QStringLiteral(",filename"));
    QCOMPARE(opz.FileName, QStringLiteral("mio.txt"));
    QCOMPARE(opz.StaVid, OpzSta::Video);
}

void TstOpzioniStampa::nomiDiSessione()
{
    // The model as the menu stores it under the per-session key. The same text inside a printer
    // name is replaced by the session number.
    const QString modello = QStringLiteral(" (da %§)");
    // The initialisation files are ANSI (Windows-1252) text.
    Ambiente a(QStringLiteral("[EFFRB]\nStaVid=1\nNomeStampante=Laser (da %§)\n").toLatin1());
    a.menu.valori.insert(QStringLiteral("personal.stampanti.§termsessaggnome"), modello);
    a.ctx.sessione = 3;
    OpzSta opz;
    OpzioniStampa::IniOpzSta(a.ctx, opz, QStringLiteral("RB"));
    // Session 3 turns "Laser (da %§)" into "Laser (da 3)", while the saved form keeps the
    // placeholder text as it was read.
    QCOMPARE(opz.NomeStampante, QStringLiteral("Laser (da 3)"));
    QCOMPARE(*salvata(a.ctx, opz, QStringLiteral("NomeStampante")), QStringLiteral("Laser (da %§)"));
    // A name built from the same model with another number is taken for another session's printer,
    // even with "DA" in upper case. The current session's own name is not.
    QVERIFY(Stampanti::StampanteAltraSessione(a.ctx, QStringLiteral("Laser (DA 4)"), 3));
    QVERIFY(!Stampanti::StampanteAltraSessione(a.ctx, QStringLiteral("Laser (da 3)"), 3));
    // With session 1 the name is kept unchanged, and "Laser (da 4)" is not reported as another
    // session's printer.
    a.ctx.sessione = 1;
    QCOMPARE(Stampanti::NomeStampanteSessione(a.ctx, QStringLiteral("Laser (da %§)")), QStringLiteral("Laser (da %§)"));
    QVERIFY(!Stampanti::StampanteAltraSessione(a.ctx, QStringLiteral("Laser (da 4)"), 1));
}

void TstOpzioniStampa::erroreNeiParametri()
{
    Ambiente a("[EFFRB]\nStaVid=1\nFileName=a.txt\n");
    // The original reader is copied so the wrapper can forward to it without calling itself.
    auto vero = a.ctx.LeggiIni;
    a.ctx.fattoreVideoStampa = 2;
    // The files become unreadable half-way through the keys.
    a.ctx.LeggiIni = [vero](const QString& s, const QString& k, const QString& d, QString& v) -> int {
        // Only SepCampi fails; StaVid and FileName, read before it, keep their values.
        if (k == QLatin1String("SepCampi"))
            throw std::runtime_error("lettura fallita");
        return vero(s, k, d, v);
    };
    OpzSta opz;
    OpzioniStampa::IniOpzSta(a.ctx, opz, QStringLiteral("RB"));
    QCOMPARE(opz.StaVid, OpzSta::Video);
    QCOMPARE(opz.FileName, QStringLiteral("a.txt"));
    // The exception does not leave IniOpzSta; it becomes a single message titled "Errore file
    // ini".
    QCOMPARE(a.msg.testi.size(), 1);
    QCOMPARE(a.msg.titoli[0], QStringLiteral("Errore file ini"));
    QVERIFY(a.msg.testi[0].startsWith(QStringLiteral("(IniOpzSta) Problemi nei parametri ")));
    QCOMPARE(opz.Fatt, 2.0f); // the last step still runs
}

// An empty file, so every value checked here is the built-in default.
void TstOpzioniStampa::marginiPredefiniti()
{
    Ambiente a("");
    OpzSta opz;
    auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
    QCOMPARE(job->MargineSin(), 1.0);
    QCOMPARE(job->MargineDes(), 1.0);
    QCOMPARE(job->MargineAlt(), 10.0);
    QCOMPARE(job->MargineBas(), 10.0);
    QCOMPARE(job->Fattore(), 1.0);
    QCOMPARE(job->SpostX(), 1.0);
    QCOMPARE(job->SpostY(), 1.0);
    QCOMPARE(job->ForzaVerticale(), qint16(0));
    QCOMPARE(job->Interlinea(), 0.0);
    QCOMPARE(job->StileEtichette(), QStringLiteral("CorpoLab"));
    QCOMPARE(job->StileCampi(), QStringLiteral("CorpoCampo"));
    QCOMPARE(job->LeggiParametro(QStringLiteral("UltRigaGrigia")).toBool(), true);
    QCOMPARE(job->NomeTerminale(), QStringLiteral("T1"));
    // Setting up the job also records it as the context's current job.
    QCOMPARE(a.ctx.lavoroCorrente, job.get());
}

void TstOpzioniStampa::marginiDaSezioni()
{
    // The second text holds the general section. MrAlt appears in both sections, MrSin only in the
    // general one.
    Ambiente a("[EFFRB]\nMrAlt=20\nForzaVert=-1\n", "[Opzioni Stampa]\nMrSin=5\nMrAlt=30\nInterl=0,5\n");
    // IniOpzSta takes this factor into the options and the job's Fattore follows them, so
    // IniOpzSta has to run before lavoro.
    a.ctx.fattoreVideoStampa = 1.5;
    OpzSta opz;
    opz.StaVid = OpzSta::Video;
    OpzioniStampa::IniOpzSta(a.ctx, opz, QStringLiteral("RB"));
    auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
    QCOMPARE(job->MargineSin(), 5.0); // general section
    QCOMPARE(job->MargineAlt(), 20.0); // job's section wins
    // Interl=0,5 in the general section is read with a decimal comma.
    QCOMPARE(job->Interlinea(), 0.5);
    QCOMPARE(job->ForzaVerticale(), qint16(-1));
    QCOMPARE(job->Fattore(), 1.5);
}

void TstOpzioniStampa::forzaVerticale_data()
{
    QTest::addColumn<QByteArray>("file"); // the form's section in the terminal's file
    QTest::addColumn<int>("casella"); // what the dialog's box leaves in ForzaVert; 1 = not touched
    QTest::addColumn<bool>("verticale"); // a landscape job comes out portrait
    QTest::newRow("dal file") << QByteArray("[EFFRB]\nForzaVert=-1\n") << 1 << true;
    QTest::newRow("dal generale") << QByteArray("[Opzioni Stampa]\nForzaVert=-1\n") << 1 << true;
    // The box is checked after loading a section without ForzaVert, so the option alone forces
    // portrait.
    QTest::newRow("spuntata nel dialogo") << QByteArray("[EFFRB]\nStaVid=1\n") << -1 << true;
    // Clearing the box wins over the file's -1.
    QTest::newRow("tolta nel dialogo") << QByteArray("[EFFRB]\nForzaVert=-1\n") << 0 << false;
    QTest::newRow("mai forzata") << QByteArray("[EFFRB]\nStaVid=1\n") << 1 << false;
}

// The form loads its options, the operator may change the box, the next job follows the options.
void TstOpzioniStampa::forzaVerticale()
{
    QFETCH(QByteArray, file);
    QFETCH(int, casella);
    QFETCH(bool, verticale);
    Ambiente a(file);
    OpzSta opz;
    opz.StaVid = OpzSta::Video;
    OpzioniStampa::IniOpzSta(a.ctx, opz, QStringLiteral("RB"));
    // 1 marks "not touched", since the values the box leaves are -1 and 0.
    if (casella != 1)
        opz.ForzaVert = qint16(casella);
    // The job is set up from the section IniOpzSta chose, not from a fixed name.
    auto job = lavoro(a, opz, opz.SezioneIni);
    QCOMPARE(job->ForzaVerticale(), qint16(verticale ? -1 : 0));
    bool annulla = false;
    job->ApriStampa(2, annulla);
    // Orientation is checked on the opened page: a width below the height means portrait.
    QCOMPARE(job->LarghezzaPagina() < job->AltezzaPagina(), verticale);
    job->ChiudiStampa();
}

void TstOpzioniStampa::pdfAutomatico_data()
{
    QTest::addColumn<QString>("parPdf"); // PDF parameter of the menu, "name=value"
    QTest::addColumn<bool>("pdf");
    QTest::newRow("PdfCreator") << "UsaPdfCreator=S" << true;
    QTest::newRow("Pdf995") << "UsaPdf995=S" << true;
    QTest::newRow("PdfCreator N") << "UsaPdfCreator=N" << false;
    QTest::newRow("nessun parametro") << "" << false;
}

// Automatic PDF and e-mail saved for the form: without a PDF printer configured the job goes to
// the printer, and no e-mail is prepared.
void TstOpzioniStampa::pdfAutomatico()
{
    QFETCH(QString, parPdf);
    QFETCH(bool, pdf);
    // The form asks for both automatic PDF and e-mail, so in each row the outcome depends only on
    // the menu's PDF parameter.
    Ambiente a("[EFFRB]\nPdfNomeAutom=S\nInviaEmail=S\n");
    if (!parPdf.isEmpty())
        a.menu.valori.insert(parPdf.section(QLatin1Char('='), 0, 0), parPdf.section(QLatin1Char('='), 1));
    // §CodSta§ in the file name is replaced by the options' section, so the PDF path begins with
    // pdf/EFFRB.
    a.menu.valori.insert(QStringLiteral("PdfNomeFile"), a.dir.path(QStringLiteral("pdf/§CodSta§")));
    OpzSta opz;
    opz.StaVid = OpzSta::Video;
    OpzioniStampa::IniOpzSta(a.ctx, opz, QStringLiteral("RB"));
    QCOMPARE(opz.BoolOpz(QStringLiteral("PdfAutomAbil")), pdf);
    QCOMPARE(opz.BoolOpz(QStringLiteral("EmailInvia")), pdf);
    // Sent to the printer, as the destination dialog leaves it.
    opz.StaVid = OpzSta::Stampante;
    // The job is built by hand rather than through lavoro, which would force video output.
    auto job = std::make_unique<Stampa>();
    UtilStampe::PreparaStampa(a.ctx, *job);
    job->setOpzioniStampa(&opz);
    UtilStampe::IniParamStampa(a.ctx, opz.SezioneIni, *job);
    // With the PDF on, the printer job gets a file name built from PdfNomeFile; without it, the
    // name stays empty.
    QCOMPARE(job->FilePdf().startsWith(a.dir.path(QStringLiteral("pdf/EFFRB"))), pdf);
    QCOMPARE(job->FilePdf().isEmpty(), !pdf);
    // The e-mail is prepared (here its data are missing) only with the automatic PDF.
    QCOMPARE(a.msg.testi.join(QLatin1Char('|')).contains(QStringLiteral("Mancano dati necessari")), pdf);
}

void TstOpzioniStampa::correzioniNonSiSommano()
{
    // Only the printer's section exists. Its values are corrections added to the defaults 1 and
    // 10.
    Ambiente a("[Laser]\nMrSin=5\nMrAlt=-2\n");
    OpzSta opz;
    opz.NomeStampante = QStringLiteral("Laser");
    // Each pass builds a new job that starts again from the defaults, so both passes see the
    // corrections applied once.
    for (int i = 0; i < 2; ++i) {
        auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
        // Left margin 1 + 5 = 6 and top margin 10 - 2 = 8.
        QCOMPARE(job->MargineSin(), 6.0);
        QCOMPARE(job->MargineAlt(), 8.0);
        // Applying them again to the same job changes nothing.
        OpzioniStampa::IniMarginiStampante(a.ctx, *job);
        QCOMPARE(job->MargineSin(), 6.0);
        QCOMPARE(job->MargineAlt(), 8.0);
        QCOMPARE(job->MargineDes(), 1.0);
    }
    // A correction removed from the file is undone on the job that had it.
    auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
    // MrSin is removed from the printer's section of the file.
    QVERIFY(AggiornaIni(
        a.file, nullptr, QStringLiteral("Laser"), QStringLiteral("MrSin"), {}, false, true, 0, false, true));
    // Reapplying to the same job brings the left margin back to the default 1, while MrAlt's -2
    // stays applied.
    OpzioniStampa::IniMarginiStampante(a.ctx, *job);
    QCOMPARE(job->MargineSin(), 1.0);
    QCOMPARE(job->MargineAlt(), 8.0);
}

void TstOpzioniStampa::fontPersonali()
{
    // FontPersCor=2 gives two body overrides: CorpoCampo takes personal font 7, and Sconosciuto
    // names no style the body defines. The general section sets the size of the header's
    // TestaTitolo.
    Ambiente a("[EFFRB]\nFontPersCor=2\nCodiceFontCor1=CorpoCampo\nCorpoCampo_Progr=7\nCodiceFontCor2=Sconosciuto\n"
               "Sconosciuto_Name=Courier New\n"
               "[Opzioni Stampa]\nFontPersTes=1\nCodiceFontCor1=TestaTitolo\nTestaTitolo_Size=14\n");
    // The menu database with its personal fonts.
    const QString percorso = a.dir.path(QStringLiteral("menu.db"));
    {
        // A separate named connection writes the file. The block ends the connection's handle
        // before removeDatabase, which Qt expects for a connection no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crea"));
        db.setDatabaseName(percorso);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(
            QStringLiteral("CREATE TABLE StaLasFontPers (Progressivo INTEGER, Nome TEXT, Size REAL, Bold INTEGER, "
                           "Italic INTEGER, Strike INTEGER, Underline INTEGER)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO StaLasFontPers VALUES (7, 'Courier New', 11, 1, 1, 0, 1)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO StaLasFontPers VALUES (123, 'arial', 6, 0, 0, 1, 0)")));
        QVERIFY(
            q.exec(QStringLiteral("CREATE TABLE MenuDett (Chiave TEXT, ChiaveSec TEXT, Caption TEXT, DescPrg TEXT)")));
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO MenuDett VALUES ('EFF', 'RB', 'Ricevute bancarie', 'Effetti RiBa')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO MenuDett VALUES ('EFF', 'RB'' OR ''1''=''1', 'Sbagliata', 'x')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crea"));
    Database db;
    a.ctx.dbMenu = &db;
    // The same file is opened through Database and handed to the context. A connection name
    // starting with "Err:" signals failure.
    a.ctx.connMenu = db.ApriDatabase(percorso, 0, true, false);
    QVERIFY2(!a.ctx.connMenu.startsWith(QLatin1String("Err:")), qPrintable(a.ctx.connMenu));
    OpzSta opz;
    opz.StaVid = OpzSta::Video;
    OpzioniStampa::IniOpzSta(a.ctx, opz, QStringLiteral("RB"));
    // The caption is asked of the menu, which answers from its own database (tst_dbmenustampa);
    // this test's menu answers nothing, so the header keeps the report's title.
    const QString richiesta = QStringLiteral("GetParamDbMenu§~SELECT * From MenuDett WHERE Chiave='EFF' AND "
                                             "ChiaveSec='RB'§~Caption,DescPrg");
    // Only the request's text is checked: the key sits inside quotes, and the menu's list of read
    // requests must contain it exactly.
    QVERIFY2(a.menu.letti.contains(richiesta), qPrintable(a.menu.letti.join(QLatin1Char('\n'))));
    QVERIFY(opz.ValoreOpz(QStringLiteral("StampaCaption")).toString().isEmpty());
    auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
    // Both StaLasFontPers rows are already styles once the job is set up, before any style
    // function runs.
    QVERIFY(job->StileFont(QStringLiteral("FFPers-§-07"))->Esiste);
    QVERIFY(job->StileFont(QStringLiteral("FFPers-§-0123"))->Esiste);
    FontStampa f;
    // StiliTesta runs before StiliCorpo with the same f, as in testataGrafica and testataFissa.
    UtilStampe::StiliTesta(a.ctx, *job, f);
    UtilStampe::StiliCorpo(a.ctx, *job, f);
    const FontStampaPtr campo = job->StileFont(QStringLiteral("CorpoCampo"));
    QCOMPARE(campo->Name, QStringLiteral("Courier New"));
    QCOMPARE(campo->Size, 11.0);
    // CorpoCampo takes font 7 whole: Courier New 11 with Bold, Italic and Underline on and
    // Strikethrough off, as its row holds.
    QVERIFY(campo->Bold && campo->Italic && campo->Underline && !campo->Strikethrough);
    // Header overrides come from the general section when the job's has none.
    QCOMPARE(job->StileFont(QStringLiteral("TestaTitolo"))->Size, 14.0);
    // Styles keep the values of the moment they were defined.
    QCOMPARE(job->StileFont(QStringLiteral("CorpoLab"))->Size, 8.0);
    QVERIFY(job->StileFont(QStringLiteral("CorpoLab"))->Bold);
    QCOMPARE(job->StileFont(QStringLiteral("LarghezzaFissa"))->Name, QStringLiteral("Courier New"));
    QCOMPARE(job->StileFont(QStringLiteral("CorpoCampoComp"))->Size, 7.0);
    // Sconosciuto is not a body style, so its override creates nothing.
    QVERIFY(!job->StileFont(QStringLiteral("Sconosciuto"))->Esiste);
    QCOMPARE(job->LeggiParametro(QStringLiteral("AttendiPdfNoStampa")).toInt(), 0);
    QVERIFY(a.msg.testi.isEmpty());
}

void TstOpzioniStampa::grassetto_data()
{
    QTest::addColumn<QString>("valore");
    QTest::addColumn<bool>("bold");
    // Bold accepts Vero, s and TRUE whatever their case, while other text such as "no" gives
    // false.
    QTest::newRow("Vero") << "Vero" << true;
    QTest::newRow("S") << "s" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("no") << "no" << false;
}

void TstOpzioniStampa::grassetto()
{
    QFETCH(QString, valore);
    QFETCH(bool, bold);
    Ambiente a("[EFFRB]\nFontPersCor=1\nCodiceFontCor1=CorpoLab\nCorpoLab_Bold=" + valore.toUtf8() + "\n");
    OpzSta opz;
    auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
    FontStampa f;
    // CorpoLab is set by StiliCorpo alone, so StiliTesta is not called here.
    UtilStampe::StiliCorpo(a.ctx, *job, f);
    QCOMPARE(job->StileFont(QStringLiteral("CorpoLab"))->Bold, bold);
}

void TstOpzioniStampa::noCopie_data()
{
    QTest::addColumn<QString>("elenco");
    QTest::addColumn<QString>("terminale");
    QTest::addColumn<bool>("atteso");
    // Terminal names compare without regard to case, and an entry must match whole, so T1 does not
    // cover T10. "tutti" in any case covers every terminal, even with a trailing comma. Spaces
    // around entries are ignored, and an empty list covers none.
    QTest::newRow("secondo della lista") << "T1,T2"
                                         << "t2" << true;
    QTest::newRow("tutti") << "tutti"
                           << "X9" << true;
    QTest::newRow("Tutti,") << "Tutti,"
                            << "X9" << true;
    QTest::newRow("T1 non vale per T10") << "T1"
                                         << "T10" << false;
    QTest::newRow("vuoto") << ""
                           << "T1" << false;
    QTest::newRow("spazi dopo la virgola") << "T1, T2 ,T3"
                                           << "t2" << true;
    QTest::newRow("spazi, T1 non vale per T10") << "T1 , T2"
                                                << "T10" << false;
}

void TstOpzioniStampa::noCopie()
{
    QFETCH(QString, elenco);
    QFETCH(QString, terminale);
    QFETCH(bool, atteso);
    // The function is checked directly first, then through the job set-up.
    QCOMPARE(UtilStampe::NoCopie(elenco, terminale), atteso);
    // Through the job set-up, with the per-user value of the menu.
    Ambiente a("");
    a.menu.terminale = terminale;
    // The list is read from the menu's per-user value while the job is set up, and the result is
    // stored in ctx.noCopie.
    a.menu.valori.insert(QStringLiteral("personal.tutti.§nocopiesta"), elenco);
    OpzSta opz;
    auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
    QCOMPARE(a.ctx.noCopie, atteso);
    // Set after lavoro, which forces video output, so ImpostaCopie sees a printer job.
    opz.StaVid = OpzSta::Stampante;
    int copie = 3;
    // Three copies are asked for. When the terminal is in the list, the count stays 3 and the job
    // gets one copy; otherwise the count drops to 1 and the job itself gets 3.
    OpzioniStampa::ImpostaCopie(a.ctx, copie, *job);
    QCOMPARE(copie, atteso ? 3 : 1);
    QCOMPARE(job->Copie(), atteso ? 1 : 3);
}

void TstOpzioniStampa::testataGrafica()
{
    Ambiente a("");
    a.menu.valori.insert(QStringLiteral("versione"), QStringLiteral("7.1"));
    a.menu.valori.insert(QStringLiteral("ditta.ragsoc"), QStringLiteral("Rossi S.p.A."));
    a.menu.valori.insert(QStringLiteral("studio"), QStringLiteral("Bianchi"));
    OpzSta opz;
    auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
    bool annulla;
    job->ApriStampa(2, annulla);
    FontStampa f;
    UtilStampe::StiliTesta(a.ctx, *job, f);
    UtilStampe::StiliCorpo(a.ctx, *job, f);
    job->IniziaDocumento();
    // After IniziaDocumento, 11 more pages bring the job to page 12.
    for (int p = 1; p < 12; ++p)
        job->NuovaPagina();
    // The header is drawn starting from the top margin.
    job->setPosY(job->MargineAlt());
    // Passing 0 as the page prints the current page, 12, padded to three digits. "(RB)" is
    // appended to the company line.
    UtilStampe::StampaTesta(a.ctx, *job, QStringLiteral("Titolo di prova"), 0, {}, false, QStringLiteral("(RB)"));
    const auto& el = job->PaginaInCorso().elementi;
    // Five elements in order: version, studio and company, date, title, page.
    QCOMPARE(el.size(), size_t(5));
    QCOMPARE(el[0].testo, QStringLiteral("Corvane 7.1"));
    QCOMPARE(el[1].testo, QStringLiteral("Studio: Bianchi Ditta: Rossi S.p.A. (RB)"));
    QCOMPARE(el[2].testo, QStringLiteral("05/03/2024"));
    QCOMPARE(el[3].testo, QStringLiteral("Titolo di prova"));
    QCOMPARE(el[4].testo, QStringLiteral("Pag. 012"));
    QCOMPARE(el[3].stile, QStringLiteral("TestaTitolo"));
    // Balanced: version on the left margin, company and page on the right one, title centred.
    QCOMPARE(el[0].box.left(), job->MargineSin());
    QVERIFY(qAbs(el[1].box.right() - (job->LarghezzaPagina() - job->MargineDes())) < 1e-6);
    QVERIFY(qAbs(el[4].box.right() - (job->LarghezzaPagina() - job->MargineDes())) < 1e-6);
    QVERIFY(qAbs(el[3].box.center().x() - (job->MargineSin() + job->LarghezzaPagina() - job->MargineDes()) / 2) < 1e-6);
    // The date sits on a lower line than the version.
    QVERIFY(el[2].box.top() > el[0].box.top());
    // "StampaVersione" N hides the version behind blanks of the same length.
    a.menu.valori.insert(QStringLiteral("personal.stampe.§stampaversione"), QStringLiteral("n"));
    job->NuovaPagina();
    // Here page 5, a date and a company name are given. They replace the page count, the date
    // printed before and the menu's company, and with no suffix the line ends at the company.
    UtilStampe::StampaTesta(
        a.ctx, *job, QStringLiteral("T"), 5, QStringLiteral("01/01/2025"), false, {}, {}, QStringLiteral("Verdi srl"));
    const auto& el2 = job->PaginaInCorso().elementi;
    QCOMPARE(el2[0].testo, QString(11, QLatin1Char(' ')));
    QCOMPARE(el2[1].testo, QStringLiteral("Studio: Bianchi Ditta: Verdi srl"));
    QCOMPARE(el2[2].testo, QStringLiteral("01/01/2025"));
    QCOMPARE(el2[4].testo, QStringLiteral("Pag. 005"));
    job->ChiudiStampa();
}

void TstOpzioniStampa::segnapostiPdf()
{
    Ambiente a("");
    OpzSta opz;
    // §CodSta§ takes this section code.
    opz.SezioneIni = QStringLiteral("S");
    const QDateTime quando(QDate(2024, 3, 5), QTime(9, 7));
    // For 5 March 2024 at 9:07, §Data§ gives 05032024.
    QCOMPARE(UtilStampe::SostituisciSegnaposti(a.ctx, opz, QStringLiteral("/srv/pdf/§CodSta§_§Data§.pdf"), quando),
        QStringLiteral("/srv/pdf/S_05032024.pdf"));
    // §DataRov§ puts the year first, 20240305, §Ora§ gives 0907, and §DataLong§ gives the day with
    // the Italian month name. §Terminale§ gives T1.
    QCOMPARE(
        UtilStampe::SostituisciSegnaposti(a.ctx, opz, QStringLiteral("§Terminale§-§DataRov§-§Ora§-§DataLong§"), quando),
        QStringLiteral("T1-20240305-0907-05 marzo 2024"));
}

void TstOpzioniStampa::testataFissa()
{
    Ambiente a("");
    a.menu.valori.insert(QStringLiteral("versione"), QStringLiteral("7.1"));
    a.menu.valori.insert(QStringLiteral("ditta.ragsoc"), QStringLiteral("Rossi S.p.A."));
    OpzSta opz;
    auto job = lavoro(a, opz, QStringLiteral("EFFRB"));
    // Set after lavoro, which forces video output. In fixed-column output the header becomes lines
    // of text, here 80 columns wide.
    opz.StaVid = OpzSta::Fissa;
    opz.FisColonne = 80;
    bool annulla;
    job->ApriStampa(1, annulla);
    FontStampa f;
    UtilStampe::StiliTesta(a.ctx, *job, f);
    UtilStampe::StiliCorpo(a.ctx, *job, f);
    job->IniziaDocumento();
    // Page 12 is passed explicitly and prints as "Pag. 012".
    UtilStampe::StampaTesta(a.ctx, *job, QStringLiteral("Distinta"), 12);
    // Character columns: three lines, the last one blank.
    QCOMPARE(job->Righe().size(), size_t(3));
    const QString r1 = job->Righe()[0].campi[0].testo;
    const QString r2 = job->Righe()[1].campi[0].testo;
    // The first line has the version at its start, then the company right-aligned in a field of 68
    // characters.
    QCOMPARE(r1, QStringLiteral("Corvane 7.1") + QStringLiteral("Ditta: Rossi S.p.A.").rightJustified(80 - 12));
    QCOMPARE(r2.size(), 80);
    QVERIFY(r2.startsWith(QStringLiteral("05/03/2024")));
    QVERIFY(r2.endsWith(QStringLiteral("Pag. 012")));
    // The title is centred in the 58 columns from column 10: (58 - 8) / 2 = 25, so the 8-character
    // "Distinta" starts at column 35.
    QCOMPARE(r2.mid(10, 80 - 2 * 11).trimmed(), QStringLiteral("Distinta"));
    QCOMPARE(r2.indexOf(QStringLiteral("Distinta")), 10 + (58 - 8) / 2);
    QVERIFY(job->Righe()[2].campi[0].testo.isEmpty());
}

QTEST_MAIN(TstOpzioniStampa)
#include "tst_opzionistampa.moc"
