// The export worker (the form's run) facing hostile data and a troubled company file.
#include "FixtureRiBa.h"
#include "Golden.h"
#include "MessaggiProva.h"
#include "StRiBa.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Member order sets construction order: f and msg exist before w, which takes msg's address. The
// fields give every run the same batch 7, dates and starting effect number 41, and f.base() fills
// the base data.
struct Prova {
    DbProva& p;
    FixtureRiBa f;
    MessaggiProva msg;
    StRiBa w;
    explicit Prova(DbProva& db)
        : p(db)
        , f(db)
        , w(AmbienteRiBa { &db.db, db.conn, &msg, QStringLiteral("L."), 2, QString(), QString() })
    {
        w.otDataCrea = QDate(2026, 3, 2);
        w.olNumDist = 7;
        w.otDataDist = QDate(2026, 3, 1);
        w.oiFile = 1;
        w.osNomeFile = db.dir.path(QStringLiteral("RIBA.SEQ"));
        w.oiOldEffe = 41;
        f.base();
    }
    // Counts expiries that received an effect number; 0 proves that a stopped run left no
    // numbering behind.
    int numerati()
    {
        return f.valore(QStringLiteral("SELECT count(*) AS v FROM Scadenze WHERE NumEffetto > 0")).toInt();
    }
};

// A second connection of the test on the company file (another program).
struct AltroProgramma {
    // The name keys this connection in Qt's connection registry; esegui and the destructor look it
    // up by this name.
    QString nome = QStringLiteral("altro-programma");
    explicit AltroProgramma(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(file);
        // The result of open is ignored; a failure shows up later as esegui returning false.
        db.open();
    }
    // The connection is closed before it is removed from the registry; the scoped use in
    // indiceIncoerenteRiparato ends it before the worker runs.
    ~AltroProgramma()
    {
        QSqlDatabase::database(nome).close();
        QSqlDatabase::removeDatabase(nome);
    }
    bool esegui(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(nome));
        return q.exec(sql);
    }
};

} // namespace

class TstGuastiRiBa : public QObject {
    Q_OBJECT
private slots:
    // Control characters in customer data (C0, DEL, C1 with the five bytes Windows-1252 leaves
    // undefined) never reach the bank file: each is one blank, the width kept.
    void caratteriDiControllo_data()
    {
        QTest::addColumn<QString>("motore");
        QTest::newRow("sqlite") << "sqlite";
    }
    void caratteriDiControllo()
    {
        APRI_DB(p);
        Prova t(p);
        // The name mixes C0 codes, a tab, DEL and the five undefined C1 codes with € and Œ, which
        // Windows-1252 can encode and which must survive.
        t.f.cliente(37,
            QStringLiteral("Ditta\x01Tab\tA") + QChar(0x7F) + QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90)
                + QChar(0x9D) + QChar(0x85) + QStringLiteral("Z € Œ"),
            QStringLiteral("09876543217"));
        ScadenzaProva s;
        s.conto = 37;
        t.f.scadenza(s);
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        QFile file(t.w.osNomeFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray scritto = file.readAll();
        // A byte below 0x20 passes only as half of a CR LF pair; DEL and the five undefined codes
        // never pass, while other high bytes, such as those for € and Œ, are allowed.
        for (qsizetype i = 0; i < scritto.size(); ++i) {
            const auto b = static_cast<unsigned char>(scritto[i]);
            const bool fineRiga = (b == '\r' && i + 1 < scritto.size() && scritto[i + 1] == '\n')
                || (b == '\n' && i > 0 && scritto[i - 1] == '\r');
            QVERIFY2(
                fineRiga || (b >= 0x20 && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D),
                qPrintable(QStringLiteral("byte 0x%1 at %2").arg(b, 2, 16, QLatin1Char('0')).arg(i)));
        }
        // The golden comparison pins the exact replacement blanks and checks that the field widths
        // are kept.
        VERIFICA_GOLDEN(QStringLiteral("tests/riba/golden/controlli.cbi"), scritto);
    }

    // The batch's index holds fewer rows than the table: the run writes and numbers nothing,
    // offers the repair; once repaired, the whole batch goes out.
    void indiceIncoerenteRiparato()
    {
        DbProva p;
        QString motivo;
        QVERIFY(p.apri(QStringLiteral("sqlite"), motivo));
        Prova t(p);
        for (int n = 1; n <= 6; ++n) {
            ScadenzaProva s;
            s.numProg = n;
            t.f.scadenza(s);
        }
        {
            AltroProgramma a(p.dir.path(QStringLiteral("azienda.db")));
            QVERIFY(a.esegui("DROP INDEX Scadenze_Distinta"));
            // The partial index holds only rows with an even NumProg, 2, 4 and 6 of the six, hence
            // "3 righe lette attraverso gli indici, 6 nella tabella".
            QVERIFY(a.esegui("CREATE INDEX Scadenze_Distinta ON Scadenze (NumDist, DataDist) WHERE NumProg % 2 = 0"));
            QSqlQuery v(QSqlDatabase::database(a.nome));
            QVERIFY(v.exec("PRAGMA schema_version") && v.next());
            const int versione = v.value(0).toInt();
            v = QSqlQuery();
            QVERIFY(a.esegui("PRAGMA writable_schema = ON"));
            // The stored definition becomes a full index without the index being rebuilt, so the
            // schema looks normal while the index holds only half the rows. Raising schema_version
            // makes other connections reload the schema.
            QVERIFY(a.esegui("UPDATE sqlite_master SET sql = 'CREATE INDEX Scadenze_Distinta ON Scadenze (NumDist, "
                             "DataDist)' WHERE name = 'Scadenze_Distinta'"));
            QVERIFY(a.esegui(QStringLiteral("PRAGMA schema_version = %1").arg(versione + 1)));
            QVERIFY(a.esegui("PRAGMA writable_schema = OFF"));
        }
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        QVERIFY(!QFile::exists(t.w.osNomeFile));
        QCOMPARE(t.numerati(), 0);
        // Two messages are expected: the damage report ending in the repair question, then the
        // confirmation, which shows the repair ran within the same call.
        QVERIFY2(t.msg.testi.size() == 2, qPrintable(t.msg.testi.join('\n')));
        QVERIFY(t.msg.testi[0].contains(QStringLiteral("danneggiato")));
        QVERIFY(t.msg.testi[0].contains(QStringLiteral("3 righe lette attraverso gli indici, 6 nella tabella")));
        QVERIFY(t.msg.testi[0].endsWith(QStringLiteral("Vuoi tentare di recuperarlo")));
        QCOMPARE(t.msg.testi[1], QStringLiteral("Database recuperato: ripetere l'elaborazione."));

        // Clearing the messages lets the second run be judged on its own.
        t.msg.testi.clear();
        t.w.AvviaScarico();
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Scritto);
        QCOMPARE(t.w.RicevuteScritte(), 6);
        QCOMPARE(t.numerati(), 6);
    }

    // Another program holds the file: the locked error, nothing written or numbered.
    void databaseBloccato()
    {
        DbProva p;
        QString motivo;
        QVERIFY(p.apri(QStringLiteral("sqlite"), motivo));
        Prova t(p);
        t.f.scadenza(ScadenzaProva());
        AltroProgramma a(p.dir.path(QStringLiteral("azienda.db")));
        // The exclusive transaction holds the lock through the whole run; ROLLBACK comes
        // afterwards so that numerati can read the table.
        QVERIFY(a.esegui("BEGIN EXCLUSIVE"));
        t.w.AvviaScarico();
        a.esegui("ROLLBACK");
        QCOMPARE(t.w.UltimoEsito(), StRiBa::Esito::Fermato);
        QVERIFY(!QFile::exists(t.w.osNomeFile));
        QCOMPARE(t.numerati(), 0);
        QCOMPARE(t.msg.testi.size(), 1);
        QVERIFY2(t.msg.testi[0].contains(QStringLiteral("attualmente bloccato")), qPrintable(t.msg.testi[0]));
    }
};

QTEST_GUILESS_MAIN(TstGuastiRiBa)
#include "tst_guastiriba.moc"
