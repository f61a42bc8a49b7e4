// The print component's composition, read back as numbers and text.
#include "Caratteri.h"
#include "ErroreTelvar.h"
#include "OpzSta.h"
#include "Processo.h"
#include "Stampa.h"
#include "StampaAttiva.h"
#include "TempDir.h"
#include "UscitaPdf.h"

#include <QtTest>

namespace {

// A job with the margins and the styles the reports use, into a PDF file: its page is the whole
// paper (a printer keeps its unprintable band out of the page).
std::unique_ptr<Stampa> nuovoLavoro(OpzSta* opz = nullptr)
{
    // This one folder is shared by every job of the run and lasts until the program ends. n
    // numbers the files lavoro1.pdf, lavoro2.pdf and so on, so no two jobs write the same file.
    static TempDir cartella;
    static int n = 0;
    auto s = std::make_unique<Stampa>();
    s->setOpzioniStampa(opz);
    // No output object is given. The job writes to the file named on the next line.
    s->setUscita(nullptr);
    s->setFilePdf(cartella.path(QStringLiteral("lavoro%1.pdf").arg(++n)));
    // These margins, in mm, set the numbers the tests check. Left 10 and top 15 are the first text
    // position. The right edge of a landscape A4 page is 297 - 12 = 285. The height left for text
    // is 210 - 15 - 10 = 185.
    s->setMargineSin(10);
    s->setMargineDes(12);
    s->setMargineAlt(15);
    s->setMargineBas(10);
    FontStampa f;
    f.Name = QStringLiteral("arial");
    f.Size = 10;
    s->DefinisciStile(QStringLiteral("Testo"), f);
    f.Name = QStringLiteral("Courier New");
    f.Size = 8;
    s->DefinisciStile(QStringLiteral("LarghezzaFissa"), f);
    s->setStileCampi(QStringLiteral("Testo"));
    return s;
}

int paginePdf(const QString& pdf)
{
    // pdfinfo's "Pages: N" line gives the count. Without it the result is -1, which never equals a
    // real count.
    const QString out = esegui(QStringLiteral("pdfinfo"), { pdf }).out;
    static const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A PDF output that lives outside the job, so tests can read what it received.
class UscitaContata : public UscitaPdf {
public:
    using UscitaPdf::UscitaPdf;
    // These count the calls the job makes on this output. Each override counts first and then lets
    // UscitaPdf do the real work.
    int aperture = 0, pagine = 0, consegne = 0, scarti = 0;
    void Apri(const Stampa& j) override
    {
        ++aperture;
        UscitaPdf::Apri(j);
    }
    void Pagina(const PaginaStampa& p) override
    {
        ++pagine;
        UscitaPdf::Pagina(p);
    }
    void Chiudi(bool c) override
    {
        (c ? consegne : scarti)++;
        UscitaPdf::Chiudi(c);
    }
};

} // namespace

class TstStampa : public QObject {
    Q_OBJECT
private slots:
    void fontInstallati();
    void fontMancanteFallisce();
    void paginaOrizzontaleEVerticale();
    void allineamenti_data();
    void allineamenti();
    void colonneDalCampione();
    void campoFissoNonTaglia();
    void righeEBaseline();
    void controllaSpazioSpezzaLePagine();
    void righeDiCampi();
    void pdfContieneIlTesto();
    void lavoroVuotoNonScriveNulla();
    void stampaAttivaTornaAZero();
    void interruzioneScartaLePagine();
};

void TstStampa::fontInstallati()
{
    // The layout relies on the metric-compatible families being there.
    QCOMPARE(Caratteri::FamigliaInstallata(QStringLiteral("arial")), QStringLiteral("Liberation Sans"));
    QCOMPARE(Caratteri::FamigliaInstallata(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    FontStampa f;
    f.Name = QStringLiteral("Courier New");
    f.Size = 8;
    const QFont font = Caratteri::FontDa(f);
    // Courier New 8: 0.6 em per character = 4.8 pt = 1.6933 mm.
    QVERIFY(qAbs(Caratteri::LarghezzaMm(font, QString(120, QLatin1Char('0'))) - 120 * 4.8 * 25.4 / 72) < 0.5);
}

void TstStampa::fontMancanteFallisce()
{
    auto s = nuovoLavoro();
    FontStampa f;
    f.Name = QStringLiteral("Carattere Inesistente Telvar");
    s->DefinisciStile(QStringLiteral("Strano"), f);
    // annulla starts true here and in the next test, so a cleared flag shows that ApriStampa wrote
    // it.
    bool annulla = true;
    s->ApriStampa(2, annulla);
    try {
        // The missing font is not caught when the style is defined. IniziaDocumento throws an
        // ErroreTelvar naming it.
        s->IniziaDocumento();
        QFAIL("a missing font must stop the job");
    } catch (const ErroreTelvar& e) {
        QVERIFY2(e.Descrizione().contains(QStringLiteral("Carattere Inesistente Telvar")), qPrintable(e.Descrizione()));
    }
}

void TstStampa::paginaOrizzontaleEVerticale()
{
    auto s = nuovoLavoro();
    bool annulla = true;
    s->ApriStampa(2, annulla);
    QVERIFY(!annulla);
    // Opened with 2, the default page is A4 landscape, 297 × 210 mm. setForzaVerticale(-1) turns
    // the reopened page to portrait. NumTipoCarta 8 opened with 1 gives A3 portrait, 297 × 420.
    QCOMPARE(qRound(s->LarghezzaPagina()), 297);
    QCOMPARE(qRound(s->AltezzaPagina()), 210);
    s->setForzaVerticale(-1);
    s->ApriStampa(2, annulla);
    QCOMPARE(qRound(s->LarghezzaPagina()), 210);
    OpzSta opz;
    opz.ImpostaValoreOpz(QStringLiteral("NumTipoCarta"), 2, 8); // A3
    auto a3 = nuovoLavoro(&opz);
    a3->ApriStampa(1, annulla);
    QCOMPARE(qRound(a3->LarghezzaPagina()), 297);
    QCOMPARE(qRound(a3->AltezzaPagina()), 420);
}

void TstStampa::allineamenti_data()
{
    QTest::addColumn<QString>("allin");
    QTest::addColumn<double>("limSin");
    QTest::addColumn<double>("limDes");
    QTest::addColumn<double>("sinistra"); // expected left edge; -1 = centre check, -2 = right check
    // "sinistra al limite" moves the left edge from the margin (10) to LimiteSin (50). "centro nei
    // limiti" centres the text at (50 + 150) / 2 = 100. "destra ai margini" puts the right edge at
    // 297 - 12 = 285.
    QTest::newRow("sinistra ai margini") << "S" << 0.0 << 0.0 << 10.0;
    QTest::newRow("sinistra al limite") << "S" << 50.0 << 0.0 << 50.0;
    QTest::newRow("destra ai margini") << "D" << 0.0 << 0.0 << -2.0;
    QTest::newRow("centro nei limiti") << "C" << 50.0 << 150.0 << -1.0;
    QTest::newRow("fissa") << "F" << 30.0 << 0.0 << 30.0;
}

void TstStampa::allineamenti()
{
    QFETCH(QString, allin);
    QFETCH(double, limSin);
    QFETCH(double, limDes);
    QFETCH(double, sinistra);
    auto s = nuovoLavoro();
    bool annulla;
    s->ApriStampa(2, annulla);
    s->IniziaDocumento();
    s->Stile(QStringLiteral("Testo"));
    s->Allineamento(allin);
    s->LimiteSin(limSin);
    s->LimiteDes(limDes);
    s->StampaTesto(0, QStringLiteral("Ditta: Rossi S.p.A."));
    const ElementoPagina& e = s->PaginaInCorso().elementi.back();
    QCOMPARE(e.testo, QStringLiteral("Ditta: Rossi S.p.A."));
    // The width only needs to be plausible for this text at 10 points. The top is the top margin,
    // 15.
    QVERIFY(e.box.width() > 20 && e.box.width() < 40);
    QCOMPARE(e.box.top(), 15.0);
    if (sinistra == -2.0)
        QVERIFY(qAbs(e.box.right() - (297 - 12)) < 1e-6);
    else if (sinistra == -1.0)
        QVERIFY(qAbs(e.box.center().x() - 100.0) < 1e-6);
    else
        QVERIFY(qAbs(e.box.left() - sinistra) < 1e-6);
    // The length bound cuts the text.
    s->StampaTesto(5, QStringLiteral("Ditta: Rossi"));
    // A length bound of 5 keeps the first 5 characters: "Ditta: Rossi" becomes "Ditta".
    QCOMPARE(s->PaginaInCorso().elementi.back().testo, QStringLiteral("Ditta"));
}

void TstStampa::colonneDalCampione()
{
    auto s = nuovoLavoro();
    bool annulla;
    s->ApriStampa(2, annulla);
    s->IniziaDocumento();
    s->Stile(QStringLiteral("LarghezzaFissa"));
    // AggiungiColonna returns the new column's number, counted from 1.
    const int c1 = s->AggiungiColonna(QString(110, QLatin1Char('0')), 120, QStringLiteral("P"));
    const int c2 = s->AggiungiColonna(QString(12, QLatin1Char('M')), 11, {}, QStringLiteral("U"));
    QCOMPARE(c1, 1);
    QCOMPARE(c2, 2);
    // 8 pt × 0.6 = 4.8 pt, or about 1.693 mm per character.
    const double carattere = 8 * 0.6 * 25.4 / 72; // mm per character of Courier New 8
    QCOMPARE(s->InizioColonna(1), 10.0);
    // Sized from the sample, stretched to hold 120 of its characters.
    FontStampa cn;
    cn.Name = QStringLiteral("Courier New");
    cn.Size = 8;
    const double larg120 = Caratteri::LarghezzaMm(Caratteri::FontDa(cn), QString(120, QLatin1Char('0')));
    // Column 1 is as wide as 120 sample characters, its length, not the 110 of the sample.
    QVERIFY(qAbs(s->FineColonna(1) - s->InizioColonna(1) - larg120) < 1e-6);
    QVERIFY(qAbs(larg120 - 120 * carattere) < 1.0);
    // Columns are set 2 mm apart.
    QVERIFY(qAbs(s->InizioColonna(2) - s->FineColonna(1) - 2.0) < 1e-6);
    // Column 2 is as wide as its 12-character sample even though its length is 11: about 12 ×
    // 1.693 = 20.3 mm.
    QVERIFY(qAbs(s->FineColonna(2) - s->InizioColonna(2) - 12 * carattere) < 0.1);
    s->AzzeraColonne();
    // AzzeraColonne restarts the numbering at 1. Asking for a column that no longer exists throws.
    QCOMPARE(s->AggiungiColonna(QStringLiteral("000"), 3, QStringLiteral("P")), 1);
    QVERIFY_THROWS_EXCEPTION(ErroreTelvar, s->InizioColonna(2));
}

void TstStampa::campoFissoNonTaglia()
{
    auto s = nuovoLavoro();
    bool annulla;
    s->ApriStampa(2, annulla);
    s->IniziaDocumento();
    s->Stile(QStringLiteral("LarghezzaFissa"));
    s->AggiungiColonna(QString(110, QLatin1Char('0')), 120, QStringLiteral("P"));
    s->AggiungiColonna(QString(12, QLatin1Char('M')), 11, {}, QStringLiteral("U"));
    s->Allineamento(QStringLiteral("F"));
    // The record is 3 + 117 = 120 characters, exactly the length of column 1.
    const QString record = QStringLiteral(" IB") + QString(117, QLatin1Char('x'));
    s->StampaCampo(1, record, true, false, {}, {});
    s->StampaCampo(2, QStringLiteral("ERRORE"), true, false, {}, {});
    const auto& el = s->PaginaInCorso().elementi;
    QCOMPARE(el.size(), size_t(2));
    // All 120 characters are kept, and the record still ends before column 2 begins.
    QCOMPARE(el[0].testo.size(), 120);
    QCOMPARE(el[0].box.left(), 10.0);
    // The record ends before the second column starts.
    QVERIFY(el[0].box.right() < el[1].box.left());
    QCOMPARE(el[1].testo, QStringLiteral("ERRORE"));
    // Longer than its column: cut to the column's length.
    s->NuovaRiga();
    s->StampaCampo(2, QStringLiteral("ERRORE GRAVISSIMO"), true, false, {}, {});
    // "ERRORE GRAVISSIMO" has 17 characters. Cut to column 2's length of 11 it becomes "ERRORE
    // GRAV".
    QCOMPARE(s->PaginaInCorso().elementi.back().testo, QStringLiteral("ERRORE GRAV"));
}

void TstStampa::righeEBaseline()
{
    auto s = nuovoLavoro();
    bool annulla;
    s->ApriStampa(2, annulla);
    FontStampa grande;
    grande.Size = 14;
    s->DefinisciStile(QStringLiteral("Grande"), grande);
    s->IniziaDocumento();
    const double y0 = s->PosY();
    s->Stile(QStringLiteral("Testo"));
    s->StampaTesto(0, QStringLiteral("piccolo"));
    s->Stile(QStringLiteral("Grande"));
    s->Allineamento(QStringLiteral("D"));
    s->StampaTesto(0, QStringLiteral("grande"));
    s->NuovaRiga();
    const auto& el = s->PaginaInCorso().elementi;
    // One baseline for the line; the line is as tall as its tallest font.
    QCOMPARE(el[0].ascent, el[1].ascent);
    // The line moves down by the height of the 14-point text, the tallest on the line.
    QVERIFY(qAbs(s->PosY() - y0 - el[1].box.height()) < 1e-6);
    s->setInterlinea(1.5);
    const double y1 = s->PosY();
    s->Stile(QStringLiteral("Testo"));
    s->NuovaRiga();
    // With interline 1.5 a line of Testo moves down by its own height plus 1.5.
    QVERIFY(qAbs(s->PosY() - y1 - (el[0].box.height() + 1.5)) < 1e-6);
}

void TstStampa::controllaSpazioSpezzaLePagine()
{
    auto s = nuovoLavoro();
    bool annulla;
    s->ApriStampa(2, annulla);
    s->IniziaDocumento();
    s->Stile(QStringLiteral("LarghezzaFissa"));
    const double h = s->AltezzaRiga();
    const double utile = 210 - 15 - 10;
    // These are whole blocks of 4 rows in the 185 mm left for text. A 4 mm row, for example, would
    // give int(185 / 16) = 11 blocks, or 44 rows a page.
    const int bloccoPerPagina = int(utile / (4 * h));
    for (int blocco = 0; blocco < 3 * bloccoPerPagina; ++blocco) {
        bool nonCi = false;
        // nonCi is set when 4 more rows do not fit. The block then starts a new page at the top
        // margin, so no block is split.
        s->ControllaSpazio(4, {}, 0, nonCi);
        if (nonCi) {
            s->NuovaPagina();
            s->setPosY(s->MargineAlt());
        }
        for (int r = 0; r < 4; ++r) {
            s->StampaTesto(0, QStringLiteral("blocco %1 riga %2").arg(blocco).arg(r));
            s->NuovaRiga();
        }
    }
    s->ChiudiStampa();
    // Three pages' worth of blocks fill exactly three pages.
    QCOMPARE(s->NumeroPagina(), 3);
    QCOMPARE(s->UltimaPagina(), 3);
    for (const PaginaStampa& p : s->Pagine()) {
        QCOMPARE(int(p.elementi.size()), 4 * bloccoPerPagina);
        // No block split: each page starts with row 0 and ends with row 3 of a block.
        QVERIFY(p.elementi.front().testo.endsWith(QStringLiteral("riga 0")));
        QVERIFY(p.elementi.back().testo.endsWith(QStringLiteral("riga 3")));
        for (const ElementoPagina& e : p.elementi)
            QVERIFY(e.box.bottom() <= 210 - 10 + 1e-6);
    }
}

void TstStampa::righeDiCampi()
{
    auto s = nuovoLavoro();
    bool annulla;
    s->ApriStampa(2, annulla);
    s->IniziaDocumento();
    s->Stile(QStringLiteral("Testo"));
    s->AggiungiColonna(QStringLiteral("Cliente di prova"), 20, QStringLiteral("P"));
    s->AggiungiColonna(QStringLiteral("999.999,99"), 10, {}, QStringLiteral("U"));
    s->StampaCampo(1, QStringLiteral("Rossi"));
    s->StampaCampo(2, 1234.5);
    s->NuovaRiga();
    s->StampaCampo(1, QStringLiteral("Bianchi"));
    s->NuovaRiga();
    // Righe holds one row for each line that has fields. A field given a double is marked as a
    // number.
    s->NuovaRiga(); // an empty line makes no row
    QCOMPARE(s->Righe().size(), size_t(2));
    QCOMPARE(s->Righe()[0].campi.size(), size_t(2));
    QCOMPARE(s->Righe()[0].campi[1].colonna, 2);
    QVERIFY(s->Righe()[0].campi[1].numero);
    QCOMPARE(s->Righe()[1].campi[0].testo, QStringLiteral("Bianchi"));
    // Numbers sit on the right edge of their column.
    const auto& el = s->PaginaInCorso().elementi;
    // el[1] is the number 1234.5, placed flush with the right edge of column 2.
    QVERIFY(qAbs(el[1].box.right() - s->FineColonna(2)) < 1e-6);
}

void TstStampa::pdfContieneIlTesto()
{
    TempDir dir;
    const QString pdf = dir.path(QStringLiteral("prova.pdf"));
    auto s = nuovoLavoro();
    // This file replaces the numbered one that nuovoLavoro set.
    s->setFilePdf(pdf);
    bool annulla;
    s->ApriStampa(2, annulla);
    s->IniziaDocumento();
    s->Stile(QStringLiteral("LarghezzaFissa"));
    s->AggiungiColonna(QString(110, QLatin1Char('0')), 120, QStringLiteral("P"));
    s->Allineamento(QStringLiteral("F"));
    s->StampaCampo(1, QStringLiteral("Record di testa"));
    s->NuovaRiga();
    s->StampaCampo(1, QStringLiteral(".........1.........2"));
    s->NuovaPagina();
    s->setPosY(s->MargineAlt());
    s->StampaCampo(1, QStringLiteral("Record di coda àèé"));
    s->ChiudiStampa();
    QCOMPARE(paginePdf(pdf), 2);
    const QString t = testoPdf(pdf);
    QVERIFY2(t.contains(QStringLiteral("Record di testa")), qPrintable(t));
    QVERIFY(t.contains(QStringLiteral(".........1.........2")));
    QVERIFY(t.contains(QStringLiteral("Record di coda àèé")));
    // In the extracted text a form feed separates pages, so the first record lies on page 1.
    QVERIFY(t.indexOf(QStringLiteral("Record di testa")) < t.indexOf(QLatin1Char('\f')));
    // Nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("prova.pdf") });
}

void TstStampa::lavoroVuotoNonScriveNulla()
{
    TempDir dir;
    const QString pdf = dir.path(QStringLiteral("vuoto.pdf"));
    auto s = nuovoLavoro();
    s->setFilePdf(pdf);
    bool annulla;
    s->ApriStampa(2, annulla);
    // A job that is opened and closed without a document writes no file at all.
    s->ChiudiStampa();
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TstStampa::stampaAttivaTornaAZero()
{
    // Delivered, failed (released without ChiudiStampa), never opened: the owner is told every time.
    TempDir dir;
    // The three cases are: 0 delivered, 1 destroyed without ChiudiStampa, and 2 closed without
    // ever being opened. Each sets the value to 1 first, so reading 0 afterwards shows the job
    // reset it through its owner callback.
    for (int caso = 0; caso < 3; ++caso) {
        ImpostaValoreStampaAttiva(1);
        {
            auto s = nuovoLavoro();
            s->setProprietario([](qint16 v) { ImpostaValoreStampaAttiva(v); });
            s->setFilePdf(dir.path(QStringLiteral("caso%1.pdf").arg(caso)));
            bool annulla;
            if (caso < 2) {
                s->ApriStampa(2, annulla);
                s->IniziaDocumento();
                s->StampaTesto(0, QStringLiteral("riga"));
            }
            if (caso != 1)
                s->ChiudiStampa();
        }
        QCOMPARE(ValoreStampaAttiva(), qint16(0));
    }
    QVERIFY(QFile::exists(dir.path(QStringLiteral("caso0.pdf"))));
    // A job that was released without being closed leaves no PDF.
    QVERIFY(!QFile::exists(dir.path(QStringLiteral("caso1.pdf"))));
}

void TstStampa::interruzioneScartaLePagine()
{
    TempDir dir;
    auto s = nuovoLavoro();
    // The raw pointer keeps reading the counters after the job takes ownership. It stays valid
    // while s lives.
    auto* uscita = new UscitaContata(dir.path(QStringLiteral("int.pdf")));
    s->setUscita(std::unique_ptr<UscitaStampa>(uscita));
    bool annulla;
    s->ApriStampa(2, annulla);
    s->IniziaDocumento();
    s->StampaTesto(0, QStringLiteral("prima pagina"));
    s->NuovaPagina();
    s->StampaTesto(0, QStringLiteral("seconda pagina"));
    QVERIFY(!s->StampaInterrotta());
    s->setInterrompiStampa(1);
    QVERIFY(s->StampaInterrotta());
    QVERIFY(!s->StampaFermata()); // the report may still close its groups
    s->ChiudiStampa();
    // The operator stopped it: the pages already drawn are thrown away, no file appears.
    QCOMPARE(uscita->aperture, 1);
    // Only page 1, finished by NuovaPagina, reached the output. Closing discarded everything, so
    // the count of deliveries stays 0.
    QCOMPARE(uscita->pagine, 1); // the page in hand is not even drawn
    QCOMPARE(uscita->consegne, 0);
    QVERIFY(!QFile::exists(dir.path(QStringLiteral("int.pdf"))));
    s->setInterrompiStampa(2);
    QVERIFY(s->StampaFermata());
}

QTEST_MAIN(TstStampa)
#include "tst_stampa.moc"
