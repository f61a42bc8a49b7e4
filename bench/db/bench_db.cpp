// Reads the bank-file selection of one batch through the database component and through plain
// QSqlQuery on the same file, each in a child process of its own, and prints the time and the
// peak resident memory of each.
//   bench_db FILE [NUMDIST] [ANNO]
#include "Database.h"
#include "Query.h"
#include "StRiBa.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bank-file selection of one batch, exactly as the export builds it (Jet dialect).
QString selezione(Database& db, const QString& conn, long numDist, int anno)
{
    // The batch is chosen by its number and by 1 January of anno, and PreparaSelectRiBa turns them
    // into the Jet-dialect text.
    AmbienteRiBa amb;
    amb.db = &db;
    amb.connessione = conn;
    StRiBa w(amb);
    w.olNumDist = numDist;
    w.otDataDist = QDate(anno, 1, 1);
    return w.PreparaSelectRiBa();
}

// The fields the bank-file reader takes from every row, by name as it does.
const char* const kCampi[] = {
    "Scadenze.NumEffetto",
    "Scadenze.DataScad",
    "Scadenze.EntrataUscita",
    "Scadenze.ImportoScad",
    "Scadenze.ImportoScadEuro",
    "Tipo",
    "Scadenze.Moneta",
    "PianoConti.Descrizione",
    "PianoConti.PartIva",
    "PianoConti.CodFisc",
    "PagTipi.DescBreve",
    "Scadenze.NumProt",
    "Scadenze.DataProt",
    "Scadenze.NumDoc",
    "Scadenze.DataDoc",
    "Scadenze.NumReg",
    "Scadenze.Prefisso",
    "Banche.Descrizione",
    "IndirBanca",
    "LocalBanca",
    "Banche.ABI",
    "Banche.CAB",
    "PianoConti.Iban",
    "Banche.SIA",
    "Monete.NumDec",
    "Scadenze.NumDist",
    "Scadenze.DataDist",
    "DesBanPresEffetti",
    "BanPresABI",
    "BanPresCAB",
    "BanPresSIA",
    "BanPresCCorrente",
    "BanPresCodContr",
    "BanPresCIN",
    "GruppoScad",
    "MastroScad",
    "ContoScad",
    "RagRB",
    "PianoConti.RagSoc",
    "PianoConti.RagSoc2",
    "PianoConti.Indirizzo",
    "PianoConti.CAP",
    "PianoConti.Localita",
    "PianoConti.Pr",
    "Scadenze.BancaCF",
    "Scadenze.Anno",
    "Scadenze.NumProg",
    "Scadenze.PagTipo",
    "Scadenze.CIG",
    "Scadenze.CUP",
};

// Every name in kCampi is looked up on each row and the value is discarded, so the time includes
// by-name access. The amount is summed as a checksum to set beside the one from semplice. righe
// and somma are added to, not reset, and the result is always 0.
int componente(const QString& file, long numDist, int anno, qint64& righe, double& somma)
{
    Database db;
    const QString conn = db.ApriDatabase(file, 0, true, false);
    Query q;
    const QString k = q.ApriQuery(db, conn, QString(), selezione(db, conn, numDist, anno));
    QStringList nomi;
    for (const char* c : kCampi)
        nomi << QString::fromLatin1(c);
    for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
        for (const QString& n : std::as_const(nomi))
            q.Campo(k, n, QString());
        somma += q.Campo(k, QStringLiteral("Scadenze.ImportoScadEuro"), 0).toDouble();
        ++righe;
    }
    q.ChiudiQuery(k);
    return 0;
}

// Reads the same selection through a bare QSQLITE connection, every column by index, and returns 1
// if the file does not open or the statement fails. The outer block ends db and q before
// removeDatabase, because Qt needs the connection out of use when it is removed.
int semplice(const QString& file, long numDist, int anno, qint64& righe, double& somma)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("semplice"));
        db.setDatabaseName(file);
        if (!db.open())
            return 1;
        // The same selection written by hand for SQLite.
        QString sql;
        {
            // A separate Database on the same file is opened only to build the selection text, and
            // it closes at the end of this block.
            Database componente;
            sql = selezione(componente, componente.ApriDatabase(file, 0, true, false), numDist, anno);
        }
        // Only these two exact spellings are rewritten, and any other Jet construct reaches exec
        // unchanged.
        sql.replace(QStringLiteral("IIf(Scadenze.RagRB Is Null,'N',Scadenze.RagRB)"),
            QStringLiteral("COALESCE(Scadenze.RagRB,'N')"));
        sql.replace(QStringLiteral("year(Scadenze.DataDist)"),
            QStringLiteral("CAST(strftime('%Y', Scadenze.DataDist) AS INTEGER)"));
        QSqlQuery q(db);
        // Forward-only spares the driver from keeping rows it has already passed for scrolling
        // back.
        q.setForwardOnly(true);
        if (!q.exec(sql))
            return 1;
        const int n = q.record().count();
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                q.value(i);
            somma += q.value(26).toDouble();
            ++righe;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("semplice"));
    return 0;
}

// Runs one reader in a child process: its time, and its own peak memory from wait4.
void misura(const char* nome, int (*lettore)(const QString&, long, int, qint64&, double&), const QString& file,
    long numDist, int anno, int argc, char** argv)
{
    // After fork the child's results cannot reach the parent through memory, so they travel as one
    // text line through this pipe.
    int tubo[2];
    if (pipe(tubo) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(tubo[0]);
        QCoreApplication app(argc, argv);
        qint64 righe = 0;
        double somma = 0;
        QElapsedTimer t;
        t.start();
        const int esito = lettore(file, numDist, anno, righe, somma);
        const qint64 ms = t.elapsed();
        char buf[200];
        const int n = snprintf(buf, sizeof buf, "%d %lld %lld %.2f", esito, static_cast<long long>(righe),
            static_cast<long long>(ms), somma);
        if (write(tubo[1], buf, n) < 0)
            _exit(2);
        // _exit skips destructors and stdio flushing in the child.
        _exit(0);
    }
    // Closing the write end here lets read see end of file if the child dies without writing.
    close(tubo[1]);
    char buf[200] = {};
    const ssize_t letti = read(tubo[0], buf, sizeof buf - 1);
    close(tubo[0]);
    int stato = 0;
    struct rusage uso { };
    // wait4 reaps the child and returns its own resource use, so ru_maxrss is that reader's peak
    // alone, in kilobytes on Linux.
    wait4(pid, &stato, 0, &uso);
    int esito = 1;
    long long righe = 0, ms = 0;
    double somma = 0;
    // esito starts at 1, so an empty pipe, a short line or a nonzero result from the reader all
    // print failed.
    if (letti <= 0 || sscanf(buf, "%d %lld %lld %lf", &esito, &righe, &ms, &somma) != 4 || esito != 0) {
        printf("%-28s failed\n", nome);
        return;
    }
    // For rows per second, 50000 rows in 250 ms give 200000, and a time of 0 ms prints 0 rather
    // than dividing by zero.
    printf("%-28s %8lld rows  %7lld ms  %8.0f rows/s  peak RSS %7ld KiB  (total %.2f)\n", nome, righe, ms,
        ms > 0 ? righe * 1000.0 / ms : 0.0, uso.ru_maxrss, somma);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "uso: bench_db FILE [NUMDIST] [ANNO]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const long numDist = argc > 2 ? atol(argv[2]) : 100;
    const int anno = argc > 3 ? atoi(argv[3]) : 2025;
    // Flushed before each fork so that nothing waiting in the stdout buffer is copied into the
    // child.
    fflush(stdout);
    misura("component (Query, by name)", componente, file, numDist, anno, argc, argv);
    fflush(stdout);
    misura("plain QSqlQuery (by index)", semplice, file, numDist, anno, argc, argv);
    return 0;
}
