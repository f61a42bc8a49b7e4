// Export of one batch with numbering through the worker, then the bare database work of the
// same run with plain QSqlQuery: the selection streamed and two updates per receivable, each
// receivable in its own transaction. Prints both times and the peak memory.
#include "Database.h"
#include "Gen.h"
#include "MessaggiConsole.h"
#include "StRiBa.h"
#include "TraduttoreJet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <cstdio>
#include <sys/resource.h>

namespace {

long piccoKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList a = app.arguments();
    if (a.size() < 5) {
        QTextStream(stderr) << "uso: bench_riba DB DISTINTA ANNO FILE\n";
        return 2;
    }
    const QString nomeDb = a[1];
    const long distinta = a[2].toLong();
    const int anno = a[3].toInt();
    FILE* nulla = std::fopen("/dev/null", "w");
    MessaggiConsole msg(nullptr, {}, nulla ? nulla : stderr);

    long ricevute = 0;
    QString sql;
    double tempoScarico = 0;
    {
        Database db;
        const QString conn = db.ApriDatabase(nomeDb, 0, false, false);
        AmbienteRiBa amb;
        amb.db = &db;
        amb.connessione = conn;
        amb.messaggi = &msg;
        StRiBa w(amb);
        w.otDataCrea = QDate(anno, 6, 1);
        w.olNumDist = distinta;
        w.otDataDist = QDate(anno, 1, 1);
        w.oiFile = 1;
        w.osNomeFile = a[4];
        w.osTipoFile = QStringLiteral("1");
        w.oiOldEffe = 0;
        QElapsedTimer t;
        t.start();
        w.AvviaScarico();
        tempoScarico = t.elapsed() / 1000.0;
        ricevute = w.RicevuteScritte();
        if (w.UltimoEsito() == StRiBa::Esito::Fermato || w.UltimoEsito() == StRiBa::Esito::Vuoto) {
            QTextStream(stderr) << "bench_riba: scarico non riuscito\n";
            return 1;
        }
        sql = TraduttoreJet::Traduci(w.PreparaSelectRiBa(), DialettoSql::SQLite);
    }
    const long piccoScarico = piccoKb();

    // The same database work, bare.
    long righe = 0;
    double tempoNudo = 0;
    {
        QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nudo"));
        s.setDatabaseName(nomeDb);
        if (!s.open()) {
            QTextStream(stderr) << "bench_riba: " << s.lastError().text() << "\n";
            return 1;
        }
        QElapsedTimer t;
        t.start();
        QSqlQuery q(s);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            QTextStream(stderr) << "bench_riba: " << q.lastError().text() << "\n";
            return 1;
        }
        QSqlQuery u1(s), u2(s);
        u1.prepare(QStringLiteral("Update PagTipi set ProgrEffetti = ? where PagTipo = ?"));
        u2.prepare(
            QStringLiteral("Update Scadenze set NumEffetto = ?, DataEffetto = ? where Anno = ? and NumProg = ?"));
        const int colCampi = q.record().count();
        const int iPagTipo = q.record().indexOf(QStringLiteral("PagTipo"));
        const int iAnno = q.record().indexOf(QStringLiteral("Anno"));
        const int iNumProg = q.record().indexOf(QStringLiteral("NumProg"));
        while (q.next()) {
            ++righe;
            for (int c = 0; c < colCampi; ++c)
                (void)q.value(c);
            s.transaction();
            u1.addBindValue(qlonglong(righe));
            u1.addBindValue(q.value(iPagTipo));
            u1.exec();
            u2.addBindValue(qlonglong(righe));
            u2.addBindValue(QStringLiteral("2025-06-01"));
            u2.addBindValue(q.value(iAnno));
            u2.addBindValue(q.value(iNumProg));
            u2.exec();
            s.commit();
        }
        tempoNudo = t.elapsed() / 1000.0;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nudo"));

    out << QStringLiteral("  receivables %1, receipts %2\n").arg(righe).arg(ricevute);
    out << QStringLiteral("  export with numbering (StRiBa): %1 s, peak memory %2 MB\n")
               .arg(tempoScarico, 0, 'f', 2)
               .arg(piccoScarico / 1024.0, 0, 'f', 1);
    out << QStringLiteral("  bare database work (QSqlQuery): %1 s, peak memory at the end %2 MB\n")
               .arg(tempoNudo, 0, 'f', 2)
               .arg(piccoKb() / 1024.0, 0, 'f', 1);
    return 0;
}
