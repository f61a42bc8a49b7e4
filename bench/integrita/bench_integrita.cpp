// Cost of the soundness checks made before a bank file is written, beside the bare work they
// guard: opening the file plainly and reading the batch's selection.
//   bench_integrita FILE [NUMDIST] [ANNO]
#include "Database.h"
#include "Query.h"
#include "StRiBa.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <TraduttoreJet.h>

namespace {

double ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2) {
        QTextStream(stderr) << "uso: bench_integrita FILE [NUMDIST] [ANNO]\n";
        return 2;
    }
    const QString file = a[1];
    const long numDist = a.size() > 2 ? a[2].toLong() : 100;
    const int anno = a.size() > 3 ? a[3].toInt() : 2025;
    const QString condizione = QStringLiteral("Scadenze.NumDist = %1 AND year(Scadenze.DataDist) = %2"
                                              " AND Scadenze.BanPresEffetti is not null")
                                   .arg(numDist)
                                   .arg(anno);
    QTextStream out(stdout);
    QElapsedTimer t;

    // The selection as the export builds it (this first open also brings the file into the cache,
    // so every figure below is of a warm file).
    QString sql;
    {
        Database perSql;
        AmbienteRiBa amb;
        amb.db = &perSql;
        amb.connessione = perSql.ApriDatabase(file, 0, true, false);
        StRiBa w(amb);
        w.olNumDist = numDist;
        w.otDataDist = QDate(anno, 1, 1);
        sql = TraduttoreJet::Traduci(w.PreparaSelectRiBa(), DialettoSql::SQLite);
    }

    // Bare: a plain open and the batch's selection read to its end.
    t.start();
    long righe = 0;
    int nColonne = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nuda"));
        db.setDatabaseName(file);
        db.open();
        const double apertura = ms(t);
        t.restart();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(sql);
        nColonne = q.record().count();
        while (q.next())
            ++righe;
        out << QStringLiteral("bare: plain open %1 ms, batch selection read (%2 rows) %3 ms\n")
                   .arg(apertura, 0, 'f', 1)
                   .arg(righe)
                   .arg(ms(t), 0, 'f', 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nuda"));

    // The same selection through the component, its columns by number, as the export reads it
    // (values only: the export also turns them into receivables).
    {
        Database perLettura;
        const QString conn = perLettura.ApriDatabase(file, 0, true, false);
        t.restart();
        Query q;
        const QString k = q.ApriQuery(perLettura, conn, {}, sql);
        QList<int> colonne;
        QVariantList riga;
        long n = 0;
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k)) {
            if (colonne.isEmpty())
                for (int i = 0; i < nColonne; ++i)
                    colonne << i;
            q.Valori(k, colonne, riga);
            ++n;
        }
        q.ChiudiQuery(k);
        const double tempo = ms(t);
        out << QStringLiteral("component: batch selection read (%1 rows, %2 columns) %3 ms, %4 us a row\n")
                   .arg(n)
                   .arg(colonne.size())
                   .arg(tempo, 0, 'f', 1)
                   .arg(n > 0 ? tempo * 1000 / n : 0, 0, 'f', 2);
    }

    // The component: the first run checks the file; the next ones re-check only a changed file.
    Database db;
    t.restart();
    const QString conn = db.ApriDatabase(file, 0, false, false);
    const double apertura = ms(t);
    t.restart();
    db.ControllaIntegrita(conn);
    const double primo = ms(t);
    t.restart();
    db.ControllaIntegrita(conn);
    const double invariato = ms(t);
    db.Esegui(conn, QStringLiteral("UPDATE PagTipi SET ProgrEffetti = ProgrEffetti + 1"), 64);
    t.restart();
    db.ControllaIntegrita(conn);
    const double cambiato = ms(t);
    t.restart();
    db.ConfrontaConteggio(conn, QStringLiteral("Scadenze"), condizione);
    const double conteggio = ms(t);
    out << QStringLiteral("checks: open %1 ms, first run's quick check %2 ms, next run unchanged file %3 ms, "
                          "changed file %4 ms, batch count cross-check %5 ms\n")
               .arg(apertura, 0, 'f', 1)
               .arg(primo, 0, 'f', 1)
               .arg(invariato, 0, 'f', 2)
               .arg(cambiato, 0, 'f', 1)
               .arg(conteggio, 0, 'f', 1);
    return 0;
}
