// Export of one batch with numbering through the worker (one unit of work), beside its two bare
// parts measured in the same run: the database work alone (the selection streamed, one update
// per receivable, the counter, one commit) and the file alone (the records of the receivables,
// already in memory, written and synced). Prints the times and the export's peak memory.
#include "Database.h"
#include "FileProvvisorio.h"
#include "Gen.h"
#include "MessaggiConsole.h"
#include "Query.h"
#include "StRiBa.h"
#include "TracciatoCbi.h"
#include "TraduttoreJet.h"
#include "Transazione.h"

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

    Database db;
    const QString conn = db.ApriDatabase(nomeDb, 0, false, false);
    AmbienteRiBa amb;
    amb.db = &db;
    amb.connessione = conn;
    amb.messaggi = &msg;

    // 1. The export, as the form runs it.
    long ricevute = 0;
    double tempoScarico = 0;
    QString sql;
    {
        StRiBa w(amb);
        imposta(w, distinta, anno, a[4]);
        QElapsedTimer t;
        t.start();
        w.AvviaScarico();
        tempoScarico = t.elapsed() / 1000.0;
        ricevute = w.RicevuteScritte();
        if (w.UltimoEsito() == StRiBa::Esito::Fermato || w.UltimoEsito() == StRiBa::Esito::Vuoto) {
            QTextStream(stderr) << "bench_riba: scarico non riuscito\n";
            return 1;
        }
        sql = TraduttoreJet::Traduci(w.PreparaSelectRiBa(), db.Dialetto(conn));
    }
    const long piccoScarico = piccoKb();

    // 2. The same database work, bare: plain QSqlQuery on the same connection, one transaction.
    long righe = 0;
    double tempoNudo = 0;
    {
        const QSqlDatabase s = db.Connessione(conn);
        QElapsedTimer t;
        t.start();
        Transazione tr(db, conn, 5000);
        QSqlQuery q(s);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            QTextStream(stderr) << "bench_riba: " << q.lastError().text() << "\n";
            return 1;
        }
        QSqlQuery u(s);
        u.prepare(QStringLiteral("UPDATE Scadenze SET NumEffetto = ?, DataEffetto = ? WHERE Anno = ? AND NumProg = ?"));
        const QSqlRecord rec = q.record();
        const int colCampi = rec.count();
        const int iPagTipo = rec.indexOf(QStringLiteral("PagTipo"));
        const int iAnno = rec.indexOf(QStringLiteral("Anno"));
        const int iNumProg = rec.indexOf(QStringLiteral("NumProg"));
        const bool sqlite = db.Dialetto(conn) == DialettoSql::SQLite;
        QVariant pagTipo;
        while (q.next()) {
            ++righe;
            for (int c = 0; c < colCampi; ++c)
                (void)q.value(c);
            pagTipo = q.value(iPagTipo);
            u.bindValue(0, qlonglong(righe));
            u.bindValue(1, sqlite ? QVariant(QStringLiteral("2025-06-02")) : QVariant(QDate(2025, 6, 2)));
            u.bindValue(2, q.value(iAnno));
            u.bindValue(3, q.value(iNumProg));
            if (!u.exec()) {
                QTextStream(stderr) << "bench_riba: " << u.lastError().text() << "\n";
                return 1;
            }
        }
        QSqlQuery p(s);
        p.prepare(QStringLiteral("UPDATE PagTipi SET ProgrEffetti = ? WHERE PagTipo = ?"));
        p.addBindValue(qlonglong(righe));
        p.addBindValue(pagTipo);
        p.exec();
        q = QSqlQuery();
        u = QSqlQuery();
        p = QSqlQuery();
        tr.Conferma();
        tempoNudo = t.elapsed() / 1000.0;
    }

    // 3. The file alone: the receivables read beforehand (not timed), then one receipt each
    // written, synced and renamed.
    double tempoFile = 0;
    {
        StRiBa w(amb);
        imposta(w, distinta, anno, a[4]);
        w.LeggiDatiRiBa();
        QList<Effetto> effetti;
        Query q;
        const QString k = q.ApriQuery(db, conn, {}, w.PreparaSelectRiBa(), false, 2);
        for (q.PrimaRiga(k); !q.FineQuery(k); q.RigaSuccessiva(k))
            effetti << w.LeggiEffetto(q, k);
        q.ChiudiQuery(k);
        ParametriCbi par;
        par.dataCrea = w.otDataCrea;
        QElapsedTimer t;
        t.start();
        FileProvvisorio f(a[4]);
        f.Apri();
        long n = 0;
        qint64 totale = 0;
        long record = 0;
        auto scrivi = [&](const QString& r) {
            f.Scrivi(Gen::CodificaWindows1252(r) + "\r\n");
            ++record;
        };
        scrivi(TracciatoCbi::Testa(par, w.Dati(), effetti.first()));
        for (const Effetto& e : effetti) {
            RicevutaCbi r;
            r.n = ++n;
            r.numero = n;
            r.importo = Gen::ImportoInUnita(e.ImportoScad, e.NumDec);
            totale += r.importo;
            for (const RecordCbi& rc : TracciatoCbi::Ricevuta(par, w.Dati(), e, r))
                scrivi(rc.testo);
        }
        scrivi(TracciatoCbi::Coda(par, w.Dati(), effetti.last(), n, totale, record + 1));
        f.Sincronizza();
        f.Pubblica();
        tempoFile = t.elapsed() / 1000.0;
    }

    out << QStringLiteral("  receivables %1, receipts %2\n").arg(righe).arg(ricevute);
    out << QStringLiteral("  export with numbering (StRiBa)        %1 s   peak memory %2 MB\n")
               .arg(tempoScarico, 6, 'f', 3)
               .arg(piccoScarico / 1024.0, 0, 'f', 1);
    out << QStringLiteral("  bare database work, one transaction   %1 s   (export / bare = %2)\n")
               .arg(tempoNudo, 6, 'f', 3)
               .arg(tempoNudo > 0 ? tempoScarico / tempoNudo : 0, 0, 'f', 2);
    out << QStringLiteral("  file alone (records, write, sync)     %1 s\n").arg(tempoFile, 6, 'f', 3);
    return 0;
}
