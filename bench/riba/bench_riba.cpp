// Export of one batch with numbering through the worker (one unit of work), beside the file alone
// measured in the same run (the records of the receivables, already in memory, written and
// synced) and the selection alone (read and turned into receivables as the export does). Prints
// the times, their ratio and the export's peak memory. With --sql, prints the batch's selection as
// the engine runs it, for a floor made with the engine's own tools.
#include "Database.h"
#include "FileProvvisorio.h"
#include "Gen.h"
#include "MessaggiConsole.h"
#include "Query.h"
#include "StRiBa.h"
#include "TracciatoCbi.h"
#include "TraduttoreJet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

long piccoKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The process's processor time: steadier than the clock on a machine shared with other work.
double cpu()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void imposta(StRiBa& w, long distinta, int anno, const QString& file)
{
    w.otDataCrea = QDate(anno, 6, 1);
    w.olNumDist = distinta;
    w.otDataDist = QDate(anno, 1, 1);
    w.oiFile = 1;
    w.osNomeFile = file;
    w.osTipoFile = QStringLiteral("1");
    w.oiOldEffe = 0;
}

// The phases measured beside the export, in functions of their own so that a profiler can count
// each (valgrind --toggle-collect).
[[gnu::noinline]] long soloSelezione(Database& db, const QString& conn, StRiBa& w)
{
    long righe = 0;
    Query q;
    const QString k = q.ApriQuery(db, conn, {}, w.PreparaSelectRiBa());
    for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
        (void)w.LeggiEffetto(q, k);
        ++righe;
    }
    q.ChiudiQuery(k);
    return righe;
}

[[gnu::noinline]] void soloFile(
    const QString& nome, const ParametriCbi& par, const DatiRiBa& dati, const QList<Effetto>& effetti)
{
    FileProvvisorio f(nome);
    f.Apri();
    long n = 0;
    qint64 totale = 0;
    long record = 0;
    auto scrivi = [&](const QString& r) {
        f.Scrivi(Gen::CodificaWindows1252(r) + "\r\n");
        ++record;
    };
    scrivi(TracciatoCbi::Testa(par, dati, effetti.first()));
    for (const Effetto& e : effetti) {
        RicevutaCbi r;
        r.n = ++n;
        r.numero = n;
        r.importo = Gen::ImportoInUnita(e.ImportoScad, e.NumDec);
        totale += r.importo;
        for (const RecordCbi& rc : TracciatoCbi::Ricevuta(par, dati, e, r))
            scrivi(rc.testo);
    }
    scrivi(TracciatoCbi::Coda(par, dati, effetti.last(), n, totale, record + 1));
    f.Sincronizza();
    f.Pubblica();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList a = app.arguments();
    // --sql: only the batch's selection as the engine runs it (for the floor made with the engine's tools).
    const bool soloSql = a[1] == QLatin1String("--sql");
    const QStringList arg = soloSql ? a.mid(1) : a;
    if (arg.size() < 4) {
        QTextStream(stderr) << "uso: bench_riba [--sql] DB DISTINTA ANNO [FILE]\n";
        return 2;
    }
    const QString nomeDb = arg[1];
    const long distinta = arg[2].toLong();
    const int anno = arg[3].toInt();
    FILE* nulla = std::fopen("/dev/null", "w");
    MessaggiConsole msg(nullptr, {}, nulla ? nulla : stderr);

    Database db;
    const QString conn = db.ApriDatabase(nomeDb, 0, false, false);
    AmbienteRiBa amb;
    amb.db = &db;
    amb.connessione = conn;
    amb.messaggi = &msg;

    if (soloSql) {
        StRiBa w(amb);
        imposta(w, distinta, anno, QString());
        out << TraduttoreJet::Traduci(w.PreparaSelectRiBa(), db.Dialetto(conn)) << "\n";
        return 0;
    }
    if (a.size() < 5) {
        QTextStream(stderr) << "uso: bench_riba [--sql] DB DISTINTA ANNO [FILE]\n";
        return 2;
    }

    // 1. The export, as the form runs it.
    long ricevute = 0;
    double tempoScarico = 0, cpuScarico = 0;
    {
        StRiBa w(amb);
        imposta(w, distinta, anno, a[4]);
        QElapsedTimer t;
        t.start();
        const double c0 = cpu();
        w.AvviaScarico();
        tempoScarico = t.elapsed() / 1000.0;
        cpuScarico = cpu() - c0;
        ricevute = w.RicevuteScritte();
        if (w.UltimoEsito() == StRiBa::Esito::Fermato || w.UltimoEsito() == StRiBa::Esito::Vuoto) {
            QTextStream(stderr) << "bench_riba: scarico non riuscito\n";
            return 1;
        }
    }
    const long piccoScarico = piccoKb();

    // 2. The selection alone, read to its end through the query object as the export reads it.
    long righe = 0;
    double tempoLettura = 0, cpuLettura = 0;
    {
        StRiBa w(amb);
        imposta(w, distinta, anno, a[4]);
        QElapsedTimer t;
        t.start();
        const double c0 = cpu();
        righe = soloSelezione(db, conn, w);
        tempoLettura = t.elapsed() / 1000.0;
        cpuLettura = cpu() - c0;
    }

    // 3. The file alone: the receivables read beforehand (not timed), then one receipt each
    // written, synced and renamed.
    double tempoFile = 0, cpuFile = 0;
    {
        StRiBa w(amb);
        imposta(w, distinta, anno, a[4]);
        w.LeggiDatiRiBa();
        QList<Effetto> effetti;
        Query q;
        const QString k = q.ApriQuery(db, conn, {}, w.PreparaSelectRiBa());
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k))
            effetti << w.LeggiEffetto(q, k);
        q.ChiudiQuery(k);
        ParametriCbi par;
        par.dataCrea = w.otDataCrea;
        QElapsedTimer t;
        t.start();
        const double c0 = cpu();
        soloFile(a[4], par, w.Dati(), effetti);
        tempoFile = t.elapsed() / 1000.0;
        cpuFile = cpu() - c0;
    }

    out << QStringLiteral("  receivables %1, receipts %2\n").arg(righe).arg(ricevute);
    out << QStringLiteral("  export with numbering (StRiBa)        %1 s   peak memory %2 MB   (processor %3 s)\n")
               .arg(tempoScarico, 6, 'f', 3)
               .arg(piccoScarico / 1024.0, 0, 'f', 1)
               .arg(cpuScarico, 0, 'f', 3);
    out << QStringLiteral(
        "  file alone (records, write, sync)     %1 s   (export / file alone = %2)   (processor %3 s, "
        "ratio %4)\n")
               .arg(tempoFile, 6, 'f', 3)
               .arg(tempoFile > 0 ? tempoScarico / tempoFile : 0, 0, 'f', 2)
               .arg(cpuFile, 0, 'f', 3)
               .arg(cpuFile > 0 ? cpuScarico / cpuFile : 0, 0, 'f', 2);
    out << QStringLiteral("  selection alone, read as the export   %1 s   (%2 us a row)   (processor %3 us a row)\n")
               .arg(tempoLettura, 6, 'f', 3)
               .arg(righe > 0 ? tempoLettura * 1e6 / righe : 0, 0, 'f', 2)
               .arg(righe > 0 ? cpuLettura * 1e6 / righe : 0, 0, 'f', 2);
    return 0;
}
