// The bills list of a large batch to a file through the worker and the print component
// ("report"), or the same bills written by a bare loop ("diretto": QFile for CSV, libxlsxwriter
// alone for xlsx). One mode per run, so that each prints its own time and peak memory.
#include "Database.h"
#include "OpzSta.h"
#include "Query.h"
#include "StDistinta.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

// Gives the peak resident size of the whole process, in kilobytes on Linux, and because it never
// falls there is one mode per run.
long piccoKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Wraps the text in double quotes and doubles each inner one, so ab"c becomes "ab""c".
QString qualifica(const QString& t)
{
    return QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Writes one semicolon-separated line per bill with CRLF endings. Text fields are quoted while
// numbers and dates are not, and the amount takes a decimal comma, so 1530.5 gives 1530,50.
void direttoCsv(StDistinta& st, Database& db, const QString& conn, const QString& file)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    Query q;
    const QString k = q.ApriQuery(db, conn, QStringLiteral("Distinta"), st.ComponiSelect());
    RigaDistinta r;
    for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
        st.LeggiRiga(q, k, r);
        const QString riga = QString::number(r.NumEffetto) + QLatin1Char(';') + r.DataScad + QLatin1Char(';')
            + QString::number(r.ImportoScadEuro, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char(';')
            + qualifica(r.Descrizione) + QLatin1Char(';') + qualifica(r.DescBreve) + QLatin1Char(';')
            + qualifica(r.NumDoc) + QLatin1Char(';') + r.DataDoc + QLatin1Char(';') + qualifica(r.BancaDescr)
            + QLatin1Char(';') + qualifica(r.ABI) + QLatin1Char(';') + qualifica(r.CAB) + QStringLiteral("\r\n");
        // toLatin1 turns any character outside Latin-1 into a question mark.
        f.write(riga.toLatin1());
    }
    q.ChiudiQuery(k);
}

void direttoXlsx(StDistinta& st, Database& db, const QString& conn, const QString& file)
{
    lxw_workbook_options o {};
    // In constant-memory mode libxlsxwriter flushes each row as the next one begins, so rows must
    // be written in order, as this loop does, and memory stays flat for a large batch.
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(file).constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* num = workbook_add_format(wb);
    format_set_num_format(num, "#,##0.00");
    lxw_format* data = workbook_add_format(wb);
    format_set_num_format(data, "dd/mm/yyyy");
    Query q;
    const QString k = q.ApriQuery(db, conn, QStringLiteral("Distinta"), st.ComponiSelect());
    RigaDistinta r;
    // n is the zero-based row used by both the cell writes and scriviData.
    lxw_row_t n = 0;
    // Captures n by reference, so it writes into the current row. Text that is not in dd/MM/yyyy
    // gives an invalid QDate, and its zero year, month and day are passed on.
    auto scriviData = [&](lxw_col_t c, const QString& t) {
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        lxw_datetime dt { d.year(), d.month(), d.day(), 0, 0, 0 };
        worksheet_write_datetime(ws, n, c, &dt, data);
    };
    for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
        st.LeggiRiga(q, k, r);
        worksheet_write_number(ws, n, 0, double(r.NumEffetto), nullptr);
        scriviData(1, r.DataScad);
        worksheet_write_number(ws, n, 2, r.ImportoScadEuro, num);
        const QString testi[] = { r.Descrizione, r.DescBreve, r.NumDoc };
        for (int i = 0; i < 3; ++i)
            worksheet_write_string(ws, n, lxw_col_t(3 + i), testi[i].toUtf8().constData(), nullptr);
        scriviData(6, r.DataDoc);
        const QString altri[] = { r.BancaDescr, r.ABI, r.CAB };
        for (int i = 0; i < 3; ++i)
            worksheet_write_string(ws, n, lxw_col_t(7 + i), altri[i].toUtf8().constData(), nullptr);
        ++n;
    }
    q.ChiudiQuery(k);
    // Closing the workbook writes the file, so the size that main prints is final only after this.
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList a = app.arguments();
    // Six arguments are needed after the program name.
    if (a.size() < 7) {
        QTextStream(stderr) << "uso: bench_files report|diretto csv|xlsx DB DISTINTA ANNO FILE\n";
        return 2;
    }
    // Any format other than xlsx is written as CSV.
    const bool xlsx = a[2] == QLatin1String("xlsx");
    Database db;
    const QString conn = db.ApriDatabase(a[3], 0, true, false);
    AmbienteDistinta amb;
    amb.db = &db;
    amb.connessione = conn;
    StDistinta st(amb);
    OpzSta opz;
    st.ogOpzSta = &opz;
    st.olNumDistDa = st.olNumDistA = a[4].toLong();
    st.oiAnno = qint16(a[5].toInt());
    st.oiStaTotali = 1;
    QElapsedTimer t;
    t.start();
    if (a[1] == QLatin1String("report")) {
        // In report mode the print options send output to a file, with FormatoExcel for xlsx and
        // CompatibileExcel for CSV.
        opz.StaVid = OpzSta::File;
        opz.FileForm = xlsx ? OpzSta::FormatoExcel : OpzSta::CompatibileExcel;
        opz.FileName = a[6];
        st.AvviaStampa();
        if (st.UltimoEsito() != StDistinta::Esito::Stampata) {
            QTextStream(stderr) << "bench_files: la stampa non e' riuscita\n";
            return 1;
        }
    } else if (xlsx) {
        direttoXlsx(st, db, conn, a[6]);
    } else {
        direttoCsv(st, db, conn, a[6]);
    }
    const qint64 ms = t.elapsed();
    out << QStringLiteral("  %1 %2: %3 ms, %4 KB, peak memory %5 MB\n")
               .arg(a[2].leftJustified(4))
               .arg(a[1] == QLatin1String("report") ? QStringLiteral("bills list (worker + print component)")
                                                    : QStringLiteral("same bills, bare loop                "))
               .arg(ms)
               .arg(QFileInfo(a[6]).size() / 1024)
               .arg(double(piccoKb()) / 1024.0, 0, 'f', 1);
    return 0;
}
