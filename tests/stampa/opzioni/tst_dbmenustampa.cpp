// The menu database reaches printing through the menu, as the program runs: the program's caption
// for the page header and the personal fonts, answered by the stand-in menu from its database.
#include "ContestoStampa.h"
#include "Database.h"
#include "DbMenu.h"
#include "ErroreTelvar.h"
#include "MenuLinkSocket.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "ServerMenu.h"
#include "Stampa.h"
#include "TempDir.h"
#include "UtilStampe.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {
// The menu program in its own thread, answering from its menu database.
struct Menu {
    // The server's thread. The constructor starts it, and the destructor stops it only after the
    // server has been deleted on it.
    QThread thread;
    // The server is created in the test's thread and then moved, so every later call on it has to
    // go through invokeMethod onto that thread.
    ServerMenu* server = new ServerMenu;
    Menu(const QString& id, const QString& fileDb)
    {
        server->moveToThread(&thread);
        thread.start();
        // The call is blocking and queued, so the constructor waits until the server has its query
        // function and has started under the given id. A link can therefore connect right after
        // construction.
        QMetaObject::invokeMethod(
            server,
            [this, id, fileDb] {
                // fileDb is captured by value, so the query function keeps the path after the
                // constructor's arguments are gone. Each request is answered by InterrogaDbMenu on
                // that file.
                server->queryMenu = [fileDb](const QString& r) { return InterrogaDbMenu(fileDb, r); };
                server->Avvia(id);
            },
            Qt::BlockingQueuedConnection);
    }
    ~Menu()
    {
        // The server is deleted on its own thread and waited for before the thread is told to
        // quit. wait() then holds the destructor until the thread's loop has ended.
        QMetaObject::invokeMethod(
            server, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

// Builds the menu database once per temporary directory: a later call finds the file and returns
// it as it is. Every row and test of this object therefore shares the same two MenuDett rows and
// two personal fonts.
QString CreaDbMenu(const TempDir& dir)
{
    const QString file = dir.path(QStringLiteral("menu.db"));
    if (QFile::exists(file))
        return file;
    Database d;
    const QString c = d.CreaDatabase(file);
    d.EseguiScript(c, Database::Schema(QStringLiteral("menu.sqlite.sql")));
    // The second key is written with a doubled quote, so it is stored as D'Ore, the key
    // captionEFontDalMenu looks up.
    d.EseguiScript(c,
        QStringLiteral("INSERT INTO MenuDett (Chiave, ChiaveSec, Caption, DescPrg) VALUES "
                       "('EFFETTI', 'RIBA', 'Ricevute bancarie', 'Preparazione file RiBa');\n"
                       "INSERT INTO MenuDett (Chiave, ChiaveSec, Caption, DescPrg) VALUES "
                       "('EFFETTI', 'D''Ore', 'Con apice', 'Chiave con apice');\n"
                       "INSERT INTO StaLasFontPers VALUES (3, 'Liberation Serif', 11, 1, 0, 0, 0);\n"
                       "INSERT INTO StaLasFontPers VALUES (120, 'Liberation Mono', 8.5, 0, 1, 0, 1);\n"));
    return file;
}
} // namespace

class TstDbMenuStampa : public QObject {
    Q_OBJECT
private slots:
    void richiesteAlDatabase_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("atteso"); // a list, null for no row, an error number
        // The request's last part names the columns to return, and this row expects them in that
        // order: Caption, then DescPrg.
        QTest::newRow("riga") << "SELECT * From MenuDett WHERE Chiave='EFFETTI' AND ChiaveSec='RIBA'"
                              << QVariant(QVariantList {
                                     QStringLiteral("Ricevute bancarie"), QStringLiteral("Preparazione file RiBa") });
        // When no row matches, the answer is a null QVariant rather than an empty list.
        QTest::newRow("nessuna riga") << "SELECT * From MenuDett WHERE Chiave='X'" << QVariant();
        QTest::newRow("non una lettura") << "DELETE FROM MenuDett" << QVariant(5);
        QTest::newRow("due istruzioni") << "SELECT 1; DELETE FROM MenuDett" << QVariant(5);
        QTest::newRow("SQL errato") << "SELECT * From Nessuna" << QVariant(3146);
    }
    void richiesteAlDatabase()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, atteso);
        const QString file = CreaDbMenu(m_dir);
        const QString richiesta = QStringLiteral("GetParamDbMenu§~") + sql + QStringLiteral("§~Caption,DescPrg");
        // An Int in "atteso" marks a request that must throw, and its number is compared with the
        // error's number as given.
        if (atteso.typeId() == QMetaType::Int) {
            try {
                InterrogaDbMenu(file, richiesta);
                QFAIL("la richiesta doveva essere rifiutata");
            } catch (const ErroreTelvar& e) {
                QCOMPARE(e.Numero(), atteso.toInt());
            }
            // Nothing was changed: the database is opened read-only anyway.
            QCOMPARE(InterrogaDbMenu(file, QStringLiteral("GetParamDbMenu§~SELECT count(*) AS n FROM MenuDett§~n"))
                         .toList()
                         .value(0)
                         .toInt(),
                2);
            return;
        }
        // A read request must give back exactly the expected list or null value.
        QCOMPARE(InterrogaDbMenu(file, richiesta), atteso);
    }

    void captionEFontDalMenu()
    {
        // The process id makes the server name differ between test processes running at the same
        // time.
        const QString id = QStringLiteral("d%1").arg(QCoreApplication::applicationPid());
        Menu menu(id, CreaDbMenu(m_dir));
        MenuLinkSocket link;
        link.Connetti(id, QStringLiteral("EFFETTI"), QStringLiteral("RIBA"));
        QVERIFY(link.Collegato());

        ContestoStampa ctx;
        ctx.menu = &link;
        ctx.chiaveProgramma = QStringLiteral("EFFETTI");
        OpzSta opz;
        // The request goes through the link, the server answers from menu.db, and the two values
        // land in the options as StampaCaption and StampaDescPrg.
        OpzioniStampa::LeggiCaptionMenu(ctx, opz, QStringLiteral("RIBA"));
        QCOMPARE(opz.ValoreOpz(QStringLiteral("StampaCaption")).toString(), QStringLiteral("Ricevute bancarie"));
        QCOMPARE(opz.ValoreOpz(QStringLiteral("StampaDescPrg")).toString(), QStringLiteral("Preparazione file RiBa"));
        // A key with a quote stays inside its literal.
        OpzSta apice;
        OpzioniStampa::LeggiCaptionMenu(ctx, apice, QStringLiteral("D'Ore"));
        QCOMPARE(apice.ValoreOpz(QStringLiteral("StampaCaption")).toString(), QStringLiteral("Con apice"));
        OpzSta nessuna;
        // "ALTRO" has no row, so the caption stays empty and nothing fails.
        OpzioniStampa::LeggiCaptionMenu(ctx, nessuna, QStringLiteral("ALTRO"));
        QVERIFY(nessuna.ValoreOpz(QStringLiteral("StampaCaption")).toString().isEmpty());

        Stampa job;
        // The StaLasFontPers rows are read through the same link, and each one becomes a style
        // named by NomeFontPersonale of its number.
        UtilStampe::CaricaFontPersonali(ctx, job);
        const FontStampaPtr f3 = job.StileFont(UtilStampe::NomeFontPersonale(3));
        QVERIFY(f3->Esiste);
        QCOMPARE(f3->Name, QStringLiteral("Liberation Serif"));
        QCOMPARE(f3->Size, 11.0);
        // Row 3 was inserted with Bold 1 and Italic 0.
        QVERIFY(f3->Bold && !f3->Italic);
        const FontStampaPtr f120 = job.StileFont(UtilStampe::NomeFontPersonale(120));
        QVERIFY(f120->Esiste);
        QCOMPARE(f120->Size, 8.5);
        // Row 120 holds 8.5 and the flags 0, 1, 0, 1. The checks show they are read as Bold off,
        // Italic on and Underline on.
        QVERIFY(f120->Italic && f120->Underline && !f120->Bold);
        // Number 4 has no row: StileFont still returns an object, but with Esiste false.
        QVERIFY(!job.StileFont(UtilStampe::NomeFontPersonale(4))->Esiste);
        link.Disconnetti();
    }

private:
    // One directory serves the whole test object, which is why CreaDbMenu's database survives
    // between rows and tests.
    TempDir m_dir;
};

QTEST_MAIN(TstDbMenuStampa)
#include "tst_dbmenustampa.moc"
