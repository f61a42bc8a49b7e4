// The bills list of a large batch to PDF through the worker and the print component
// ("report"), or the same lines drawn straight onto a QPdfWriter ("diretto"). One mode per run,
// so that each prints its own time, page count and peak memory.
#include "Database.h"
#include "OpzSta.h"
#include "Query.h"
#include "StDistinta.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// Gives the peak resident size of the whole process so far, in kilobytes on Linux, and because it
// never falls each mode runs on its own.
long piccoKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Counts page objects in the raw PDF bytes, and the [^s] keeps /Type /Pages tree nodes out of the
// count. Returns -1 when the file cannot be read.
int pagine(const QString& pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Every bill on one landscape line at fixed positions, a new page when the page is full.
int disegnaDiretto(StDistinta& st, Database& db, const QString& conn, const QString& pdf)
{
    QPdfWriter w(pdf);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageOrientation(QPageLayout::Landscape);
    w.setResolution(1200);
    QPainter p(&w);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(8);
    p.setFont(f);
    // At 1200 dots per inch a millimetre is 1200 / 25.4, about 47.2 device units, so the positions
    // below are given in mm.
    const double mm = w.resolution() / 25.4;
    const double riga = p.fontMetrics().height();
    // The bottom limit is 10 mm above the page edge, matching the 10 mm top start.
    const double fondo = w.height() - 10 * mm;
    const double x[] = { 1, 22, 45, 70, 130, 148, 170, 193, 255, 270 };
    Query q;
    const QString k = q.ApriQuery(db, conn, QStringLiteral("Distinta"), st.ComponiSelect());
    double y = 10 * mm;
    int n = 1;
    RigaDistinta r;
    for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
        st.LeggiRiga(q, k, r);
        // The fit test comes before drawing, so a row that would cross fondo opens a new page. n
        // starts at 1, so an empty batch still reports one page.
        if (y + riga > fondo) {
            w.newPage();
            ++n;
            y = 10 * mm;
        }
        const QString campi[] = { QString::number(r.NumEffetto), r.DataScad, QString::number(r.ImportoScadEuro, 'f', 2),
            r.Descrizione, r.DescBreve, r.NumDoc, r.DataDoc, r.BancaDescr, r.ABI, r.CAB };
        for (int i = 0; i < 10; ++i)
            p.drawText(QPointF(x[i] * mm, y + p.fontMetrics().ascent()), campi[i]);
        y += riga;
    }
    q.ChiudiQuery(k);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen lets QGuiApplication run with no display, unless the caller has already chosen a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList a = app.arguments();
    if (a.size() < 6) {
        QTextStream(stderr) << "uso: bench_distinta report|diretto DB DISTINTA ANNO FILE.pdf\n";
        return 2;
    }
    Database db;
    const QString conn = db.ApriDatabase(a[2], 0, true, false);
    AmbienteDistinta amb;
    amb.db = &db;
    amb.connessione = conn;
    StDistinta st(amb);
    OpzSta opz;
    st.ogOpzSta = &opz;
    // The same batch number is used as both ends of the range.
    st.olNumDistDa = st.olNumDistA = a[3].toLong();
    st.oiAnno = qint16(a[4].toInt());
    st.oiStaTotali = 1;
    QElapsedTimer t;
    t.start();
    int n = 0;
    // Any first argument other than report runs the direct drawing.
    if (a[1] == QLatin1String("report")) {
        st.ImpostaFilePdf(a[5]);
        st.AvviaStampa();
        // A failed print returns 1 before any figures are printed.
        if (st.UltimoEsito() != StDistinta::Esito::Stampata) {
            QTextStream(stderr) << "bench_distinta: la stampa non e' riuscita\n";
            return 1;
        }
        n = pagine(a[5]);
    } else {
        n = disegnaDiretto(st, db, conn, a[5]);
    }
    const qint64 ms = t.elapsed();
    out << QStringLiteral("  %1: %2 ms, %3 pages, peak memory %4 MB\n")
               .arg(a[1] == QLatin1String("report") ? QStringLiteral("bills list (worker + print component)")
                                                    : QStringLiteral("same lines drawn directly (QPdfWriter)  "))
               .arg(ms)
               .arg(n)
               .arg(double(piccoKb()) / 1024.0, 0, 'f', 1);
    return 0;
}
