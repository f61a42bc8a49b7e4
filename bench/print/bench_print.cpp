// The record layout listing of a large batch rendered to PDF through the worker and the print
// component, then the same lines (same texts, fonts and positions) drawn directly with
// QPdfWriter and QPainter. Prints both times and the page count.
#include "ContestoStampa.h"
#include "Database.h"
#include "MessaggiConsole.h"
#include "OpzSta.h"
#include "Query.h"
#include "StRiBa.h"
#include "Stampa.h"
#include "UscitaStampa.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Gives the peak resident size of the process in kilobytes on Linux. It is read once at the end,
// so it covers all three runs.
long piccoKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// An output that keeps the composed pages instead of drawing them.
class Raccolta : public UscitaStampa {
public:
    // Points at a vector owned by the caller, which must outlive this output, and each composed
    // page is copied onto its end.
    std::vector<PaginaStampa>* pagine;
    explicit Raccolta(std::vector<PaginaStampa>* p)
        : pagine(p)
    {
    }
    void Apri(const Stampa&) override { }
    void Pagina(const PaginaStampa& p) override { pagine->push_back(p); }
    void Chiudi(bool) override { }
    QString Descrizione() const override { return QStringLiteral("raccolta"); }
};

// Sets up the worker for one batch, takes the batch date from the data, and returns the
// milliseconds of AvviaStampa alone. The page count comes back through pagine.
double listing(Database& db, const QString& conn, long distinta, int anno, OpzSta& opz, const QString& pdf, int& pagine)
{
    ContestoStampa ctx;
    // The worker reports its progress as on a terminal nobody watches.
    static FILE* nulla = std::fopen("/dev/null", "w");
    // Static, so the null stream and the console are made once, on the first call, and are shared
    // by both runs. stderr stands in if /dev/null does not open.
    static MessaggiConsole msg(nullptr, {}, nulla ? nulla : stderr);
    AmbienteRiBa a { &db, conn, &msg, QStringLiteral("L."), 2, QString(), QString() };
    a.stampa = &ctx;
    StRiBa w(a);
    w.otDataCrea = QDate(anno, 12, 31);
    w.olNumDist = distinta;
    // Stays invalid unless the query below yields a row. An aggregate with no GROUP BY gives one
    // row even for an unknown batch, and its null d turns into an invalid date.
    w.otDataDist = QDate();
    w.ogOpzSta = &opz;
    if (!pdf.isEmpty())
        w.ImpostaFilePdfTracciato(pdf);
    // The batch date is read from the batch itself.
    Query q;
    const QString k = q.ApriQuery(
        db, conn, {}, QStringLiteral("Select max(DataDist) as d from Scadenze where NumDist = %1").arg(distinta));
    if (!q.NessunaRiga(k)) {
        q.PrimaRiga(k);
        w.otDataDist = q.Campo(k, QStringLiteral("d")).toDate();
    }
    q.ChiudiQuery(k);
    QElapsedTimer t;
    t.start();
    w.oiStampa = 1;
    w.AvviaStampa();
    const double ms = t.nsecsElapsed() / 1e6;
    pagine = w.PagineTracciato();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform that is already set, and otherwise runs offscreen with no display.
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList a = app.arguments();
    if (a.size() < 5) {
        QTextStream(stderr) << "uso: bench_print DB DISTINTA ANNO CARTELLA\n";
        return 2;
    }
    Database db;
    const QString conn = db.ApriDatabase(a[1], 0, true, false);
    // ApriDatabase signals failure with a text that starts with Err:.
    if (conn.startsWith(QLatin1String("Err:"))) {
        QTextStream(stderr) << "database non aperto: " << conn << "\n";
        return 2;
    }
    const long distinta = a[2].toLong();
    const int anno = a[3].toInt();
    const QString cartella = a[4];

    // 1. Worker + component -> PDF.
    OpzSta opz;
    int pagine = 0;
    const QString pdf1 = cartella + QStringLiteral("/tracciato.pdf");
    const double msComponente = listing(db, conn, distinta, anno, opz, pdf1, pagine);

    // 2. The same listing kept as pages (composition only).
    std::vector<PaginaStampa> raccolte;
    // Pages from File output go into raccolte, which lives to the end of main. The second run sets
    // StaVid to File, so its pages arrive here.
    Stampa::RegistraUscita(OpzSta::File, [&raccolte](Stampa&) { return std::make_unique<Raccolta>(&raccolte); });
    OpzSta opzFile;
    opzFile.StaVid = OpzSta::File;
    int pagine2 = 0;
    const double msComposizione = listing(db, conn, distinta, anno, opzFile, {}, pagine2);

    // 3. The same lines drawn directly.
    const QString pdf2 = cartella + QStringLiteral("/diretto.pdf");
    QElapsedTimer t;
    t.start();
    {
        // The block ends the painter and then the writer, so the PDF is finished before the time
        // is read.
        QPdfWriter w(pdf2);
        w.setResolution(1200);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter p(&w);
        // This is dots per millimetre at 1200 dpi, about 47.2, so element boxes and page shifts
        // are in millimetres.
        const double s = 1200 / 25.4;
        bool prima = true;
        for (const PaginaStampa& pg : raccolte) {
            if (!prima)
                w.newPage();
            prima = false;
            for (const ElementoPagina& e : pg.elementi) {
                p.setFont(e.font);
                // The baseline sits ascent below the box top, and spostX and spostY shift every
                // element of the page alike.
                p.drawText(QPointF((e.box.left() + pg.spostX) * s, (e.box.top() + e.ascent + pg.spostY) * s), e.testo);
            }
        }
    }
    const double msDiretto = t.nsecsElapsed() / 1e6;

    long righe = 0;
    for (const PaginaStampa& pg : raccolte)
        righe += long(pg.elementi.size());
    out << "Pagine: " << pagine << " (" << righe << " testi)\n";
    out << QStringLiteral("Tracciato con StRiBa + componente di stampa -> PDF: %1 ms (%2 KB)\n")
               .arg(msComponente, 0, 'f', 0)
               .arg(QFileInfo(pdf1).size() / 1024);
    out << QStringLiteral("  di cui composizione (lettura, record, pagine, senza disegno): %1 ms\n")
               .arg(msComposizione, 0, 'f', 0);
    out << QStringLiteral("Stesse righe disegnate direttamente con QPdfWriter + QPainter: %1 ms (%2 KB)\n")
               .arg(msDiretto, 0, 'f', 0)
               .arg(QFileInfo(pdf2).size() / 1024);
    out << "Memoria di picco: " << piccoKb() / 1024 << " MB\n";
    // The exit code is 0 only if both runs counted the same, nonzero number of pages.
    return pagine == pagine2 && pagine > 0 ? 0 : 1;
}
