// Opening the company and menu databases: kinds of name, failures and their messages,
// the SQL login retry on a data source, the direct connection, transactions.
#include "SupportoConnessione.h"
#include "TempDir.h"

#include "FonteDatiPg.h"
#include "Query.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// Builds an SQLite file under the test folder, runs the named schema script on it and returns the
// full path. The Database goes out of scope before the caller uses that path.
QString creaDb(const TempDir& dir, const QString& nome, const QString& schema)
{
    const QString p = dir.path(nome);
    Database db;
    const QString c = db.CreaDatabase(p);
    db.EseguiScript(c, Database::Schema(schema));
    return p;
}

// A private ODBC data source pointing at the test PostgreSQL (the DSN name has no ".").
bool preparaFonteDati(const TempDir& dir)
{
    // An empty result means no test PostgreSQL is configured, and each caller then skips its test.
    const QString ini = ScriviOdbcIniPg(dir, QStringLiteral("TelvarProva"));
    if (ini.isEmpty())
        return false;
    // ODBCINI is set for the whole process, so every later ODBC open in the same test finds the
    // data source TelvarProva.
    qputenv("ODBCINI", ini.toLocal8Bit());
    return true;
}

} // namespace

class TstConnessioneDb : public QObject {
    Q_OBJECT
    TempDir m_dir;

private slots:
    // Each row gives a file name relative to the test folder and the expected connection text:
    // "Conn…" on success, or "Err: " followed by the error number. The third column is the prefix
    // of the one message expected, and an empty prefix means no message at all.
    void apriDb_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("atteso");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("company file") << QStringLiteral("azienda.db") << QStringLiteral("Conn1") << QString();
        QTest::newRow("missing file") << QStringLiteral("manca.db") << QStringLiteral("Err: 3024")
                                      << QStringLiteral("MsgErrfrm: Errore(3024): Impossibile trovare il file");
        QTest::newRow("not a database") << QStringLiteral("testo.mdb") << QStringLiteral("Err: 3343")
                                        << QStringLiteral(
                                               "MsgErrfrm: Errore(3343): Formato di database non riconosciuto");
    }
    void apriDb()
    {
        QFETCH(QString, nome);
        QFETCH(QString, atteso);
        QFETCH(QString, messaggio);
        TempDir dir;
        creaDb(dir, QStringLiteral("azienda.db"), QStringLiteral("company.sqlite.sql"));
        // This is text with a database extension. Opening it gives "unrecognised format" (3343),
        // not "file not found" (3024).
        dir.scrivi(QStringLiteral("testo.mdb"), "Cliente;Importo\n");
        StatoConnessione stato;
        MenuProva menu;
        MessaggiProva msg;
        ConnessioneDb c(stato, menu, msg);
        Database db;
        QCOMPARE(c.ApriDb(db, dir.path(nome), QStringLiteral("segreta"), QString()), atteso);
        if (messaggio.isEmpty())
            QVERIFY(msg.registro.isEmpty());
        else
            QVERIFY2(msg.registro.size() == 1 && msg.registro[0].startsWith(messaggio),
                qPrintable(msg.registro.join(u'\n')));
        QCOMPARE(db.LeggiProprieta(QStringLiteral("DbAccPWD")).toString(), QStringLiteral("segreta"));
        QVERIFY(!menu.letti.contains(QStringLiteral("ChiediPwdSql"))); // a file asks no SQL login
    }

    // A password in a connect text or a database name is never shown; a DSN-less connect text
    // typed without "ODBC;" (a dot in it) is still a connect string, not a file name.
    void passwordMascherata_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("atteso");
        // Port 1 makes each connect string fail with 3151, so an error message is always produced
        // and can be searched for the password.
        QTest::newRow("connect senza prefisso")
            << "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=ditta.1;UID=u;PWD=segreto.42"
            << "Err: 3151";
        // The braced password contains ";". Masking that stopped at the semicolon would leave
        // "reto.42" in the message.
        QTest::newRow("password tra graffe")
            << "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Password={seg;reto.42};Uid=u"
            << "Err: 3151";
        // A path containing "PWD=" is still treated as a file name: it fails with 3024, and its
        // password part is masked as well.
        QTest::newRow("file con password nel nome") << "/nessuna/PWD=segreto.42.db"
                                                    << "Err: 3024";
    }
    void passwordMascherata()
    {
        QFETCH(QString, nome);
        QFETCH(QString, atteso);
        StatoConnessione stato;
        MenuProva menu;
        MessaggiProva msg;
        ConnessioneDb c(stato, menu, msg);
        Database db;
        QCOMPARE(c.ApriDb(db, nome, QString(), QString()), atteso);
        const QString testi = msg.registro.join(u'\n');
        // The check looks only for "reto.42", the tail of each password, so partial masking up to
        // a "." or ";" is still caught.
        QVERIFY2(msg.registro.size() == 1 && !testi.contains(QLatin1String("reto.42")), qPrintable(testi));
        QVERIFY(!menu.letti.contains(QStringLiteral("ChiediPwdSql"))); // a connect string asks no SQL login
        QCOMPARE(MascheraPassword(nome).contains(QLatin1String("reto")), false);
        // MascheraPassword replaces each password value with "***" and keeps the key.
        QVERIFY(MascheraPassword(nome).contains(QLatin1String("=***")));
    }

    void avvio()
    {
        TempDir dir;
        const QString azienda = creaDb(dir, QStringLiteral("azienda.db"), QStringLiteral("company.sqlite.sql"));
        const QString terminale
            = dir.scrivi(QStringLiteral("telvar.ini"), "[Parametri Generali]\nOrdIniDBase=comune.ini\n");
        dir.scrivi(QStringLiteral("comune.ini"), "[Base]\nDirDB=dati\n");
        StatoConnessione stato;
        stato.fileIni.terminale = terminale;
        stato.osNomeDb = azienda;
        MenuProva menu;
        menu.Imposta(QStringLiteral("AccMenuPwd"), QStringLiteral("menu!"));
        MessaggiProva msg;
        FinestraRegistrata finestra;
        int chiusure = 0;
        ConnessioneDb c(stato, menu, msg, &finestra, [&] { ++chiusure; });
        // The result 0 means the start-up went on. The open's outcome is found in osConnessione,
        // not in this value.
        QCOMPARE(c.ApriDatabaseAvvio(QStringLiteral("telvar.ini"), QString()), 0);
        QVERIFY(stato.osConnessione.startsWith(QLatin1String("Conn")));
        QCOMPARE(stato.fileIni.comune, QStringLiteral("comune.ini"));
        QCOMPARE(stato.osAccMenuPwd, QStringLiteral("menu!"));
        QCOMPARE(finestra.eventi, QStringList { QStringLiteral("Mostra Connessione primaria al database") });
        QCOMPARE(chiusure, 0);
        QVERIFY(msg.registro.isEmpty());

        // No terminal's file anywhere: its message, the close, and -1.
        StatoConnessione senzaIni;
        senzaIni.osNomeDb = azienda;
        senzaIni.percorsi.fileInstallazione = dir.path(QStringLiteral("nessuna/inst.ini"));
        senzaIni.percorsi.cartellaSistema = dir.path(QStringLiteral("nessuna"));
        senzaIni.percorsi.cartellaProgramma = dir.path(QStringLiteral("nessuna"));
        senzaIni.percorsi.cartellaCorrente = dir.path(QStringLiteral("nessuna"));
        ConnessioneDb c2(senzaIni, menu, msg, &finestra, [&] { ++chiusure; });
        QCOMPARE(c2.ApriDatabaseAvvio(QStringLiteral("telvar.ini"), QString()), -1);
        QCOMPARE(chiusure, 1);
        QVERIFY2(msg.registro.join(u'\n').contains(QLatin1String("File ini non trovato")),
            qPrintable(msg.registro.join(u'\n')));
        // The failure comes before any open, so the connection text stays empty rather than
        // holding an "Err: " code.
        QVERIFY(senzaIni.osConnessione.isEmpty());
    }

    void avvioFileNonDatabase()
    {
        // The open's own failure: "Err: 3343" and the standard error window, no repair question.
        TempDir dir;
        const QString terminale
            = dir.scrivi(QStringLiteral("telvar.ini"), "[Parametri Generali]\nOrdIniDBase=telvar.ini\n");
        StatoConnessione stato;
        stato.fileIni.terminale = terminale;
        // 4096 'z' bytes exist as a file but are not a database, so the open itself fails with
        // 3343.
        stato.osNomeDb = dir.scrivi(QStringLiteral("azienda.db"), QByteArray(4096, 'z'));
        MenuProva menu;
        MessaggiProva msg;
        ConnessioneDb c(stato, menu, msg);
        // Unlike a missing ini, which gives -1 and a close, a failed open still returns 0. Only
        // osConnessione records the error, and no close callback is passed here.
        QCOMPARE(c.ApriDatabaseAvvio(QStringLiteral("telvar.ini"), QString()), 0);
        QCOMPARE(stato.osConnessione, QStringLiteral("Err: 3343"));
        QCOMPARE(msg.registro.size(), 1);
        QVERIFY(msg.registro[0].startsWith(QLatin1String("MsgErrfrm: Errore(3343)")));
    }

    void menuDatabase()
    {
        TempDir dir;
        QDir().mkpath(dir.path(QStringLiteral("comune")));
        creaDb(dir, QStringLiteral("comune/menu.db"), QStringLiteral("menu.sqlite.sql"));
        const QString terminale = dir.scrivi(QStringLiteral("telvar.ini"),
            QStringLiteral("[Menu]\nNomeDB=comune/menu.db\nDriveDB=%1/\n").arg(dir.path()).toUtf8());
        StatoConnessione stato;
        stato.fileIni.terminale = terminale;
        MenuProva menu;
        MessaggiProva msg;
        FinestraRegistrata finestra;
        ConnessioneDb c(stato, menu, msg, &finestra);
        QCOMPARE(c.ApriDbMenu(), 0);
        QCOMPARE(stato.osNomeDbMenu, dir.path() + QStringLiteral("/comune/menu.db"));
        QVERIFY(stato.osConnessioneMenu.startsWith(QLatin1String("Conn")));
        QVERIFY(stato.ogDaoMenu && stato.ogDaoMenu->Db().isOpen());
        // Appoggio comes from menu.sqlite.sql, which shows that the opened file is the menu
        // database built above.
        QVERIFY(stato.ogDaoMenu->Db().tables().contains(QStringLiteral("Appoggio")));
        // The window is shown for the common database and then unloaded ("Scarica") once the open
        // is done.
        QCOMPARE(finestra.eventi,
            (QStringList { QStringLiteral("Mostra Connessione database Comune"), QStringLiteral("Scarica") }));

        // A relative name without a drive is found beside the terminal's file, not in the current folder.
        const QString relativo
            = dir.scrivi(QStringLiteral("relativo.ini"), QByteArray("[Menu]\nNomeDB=comune/menu.db\n"));
        StatoConnessione s3;
        s3.fileIni.terminale = relativo;
        ConnessioneDb c3(s3, menu, msg);
        // Without DriveDB, the relative NomeDB is resolved against the folder of relativo.ini,
        // which here is the test folder.
        QCOMPARE(c3.ApriDbMenu(), 0);
        QCOMPARE(s3.osNomeDbMenu, dir.path() + QStringLiteral("/comune/menu.db"));

        // Without "NomeDB": the message names the terminal's file, then the close.
        const QString vuoto = dir.scrivi(QStringLiteral("vuoto.ini"), "[Menu]\nDriveDB=x\n");
        StatoConnessione s2;
        s2.fileIni.terminale = vuoto;
        int chiusure = 0;
        // No window is passed here, so only the message and the close are observable.
        ConnessioneDb c2(s2, menu, msg, nullptr, [&] { ++chiusure; });
        QCOMPARE(c2.ApriDbMenu(), -1);
        QCOMPARE(chiusure, 1);
        // The shown text is a MsgBox of style 16 that embeds the full path of the terminal's file
        // between fixed lines.
        QCOMPARE(msg.registro.last(),
            QStringLiteral("MsgBox(16): File di inizializzazioni: \n") + vuoto
                + QStringLiteral(
                    "\n non trovato  o con informazioni non corrette.\nCorreggere e rieseguire il programma."));
    }

    void connessioneDiretta()
    {
        TempDir dir;
        const QString p = creaDb(dir, QStringLiteral("azienda.db"), QStringLiteral("company.sqlite.sql"));
        // ApriDbDao is static and needs no ConnessioneDb state. It returns an object whose Db() is
        // already open on the given file.
        auto d = ConnessioneDb::ApriDbDao(p, QStringLiteral("utente"), QStringLiteral("pwd"));
        QVERIFY(d->Db().isOpen());
        QVERIFY(d->Db().tables().contains(QStringLiteral("Scadenze")));
        // On failure ApriDbDao throws ErroreTelvar instead of returning an empty object, so a
        // return here means the test fails.
        try {
            ConnessioneDb::ApriDbDao(dir.path(QStringLiteral("nessuno.db")), {}, {});
            QFAIL("a missing file must fail");
        } catch (const ErroreTelvar& e) {
            QCOMPARE(e.Numero(), ErrDb::FileNonTrovato);
        }
    }

    void transazioniDelProgramma()
    {
        TempDir dir;
        StatoConnessione stato;
        stato.ogDatabase = std::make_shared<Database>();
        // The program's own database is opened directly on the state before the ConnessioneDb is
        // built, so the transaction calls work on an existing connection.
        stato.osConnessione = stato.ogDatabase->ApriDatabase(
            creaDb(dir, QStringLiteral("a.db"), QStringLiteral("company.sqlite.sql")), 0, false, false);
        Database& db = *stato.ogDatabase;
        db.Esegui(stato.osConnessione, QStringLiteral("INSERT INTO PagTipi (PagTipo, ProgrEffetti) VALUES ('RB', 41)"));
        MenuProva menu;
        MessaggiProva msg;
        ConnessioneDb c(stato, menu, msg);
        // progr reads ProgrEffetti from the single PagTipi row through the same connection the
        // updates use.
        auto progr = [&] {
            Query q;
            const QString k
                = q.ApriQuery(db, stato.osConnessione, {}, QStringLiteral("SELECT ProgrEffetti FROM PagTipi"));
            return q.Campo(k, QStringLiteral("ProgrEffetti")).toInt();
        };
        c.IniziaTransazione(0, true, nullptr, -1, QString());
        db.Esegui(stato.osConnessione, QStringLiteral("Update PagTipi set ProgrEffetti = 42 where PagTipo = 'RB'"));
        c.AnnullaTransazione(0, true, nullptr, -1, QString());
        QCOMPARE(progr(), 41);
        c.IniziaTransazione();
        db.Esegui(stato.osConnessione, QStringLiteral("Update PagTipi set ProgrEffetti = 43 where PagTipo = 'RB'"));
        // Committing keeps the update to 43.
        c.ConfermaTransazione();
        QCOMPARE(progr(), 43);
        // The property key is the connection name followed by ":DbTipoSql". For an SQLite file it
        // reads false.
        QCOMPARE(db.LeggiProprieta(stato.osConnessione + QStringLiteral(":DbTipoSql")).toBool(), false);
    }

    // A password holding ";" or "=" stays a password: it cannot add settings to the connection
    // (the test server trusts its users, so a password naming another database is the only way
    // for it to fail).
    void apriDbDaoPasswordConSeparatori()
    {
        TempDir dir;
        if (!preparaFonteDati(dir))
            QSKIP("TELVAR_PG_ODBC non impostata: nessun PostgreSQL per questa prova");
        auto d = ConnessioneDb::ApriDbDao(
            QStringLiteral("TelvarProva"), QStringLiteral("telvar"), QStringLiteral("x;DATABASE=nessuna;y}z"));
        QVERIFY(d);
        QVERIFY(d->Db().isOpen());
        QSqlQuery q(d->Db());
        QVERIFY(q.exec(QStringLiteral("SELECT current_database()")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("telvar"));
    }

    // "}}" inside a braced value is a "}" of the value: what follows it is still the password, not
    // another user.
    void stringaDsnConGraffeRaddoppiate()
    {
        TempDir dir;
        if (!preparaFonteDati(dir))
            QSKIP("TELVAR_PG_ODBC non impostata: nessun PostgreSQL per questa prova");
        Database db;
        const QString conn = db.ApriDatabase(
            QStringLiteral("ODBC;DSN=TelvarProva;UID=telvar;PWD={x}};UID=sconosciuto}"), 0, false, false);
        QSqlQuery q(db.Connessione(conn));
        QVERIFY(q.exec(QStringLiteral("SELECT current_user")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("telvar"));
    }

    void fonteDatiLoginSql_data()
    {
        // risposta is the answer queued for the retry question: 1 retries and 2 cancels, as the
        // row names say.
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("nuovoUtente"); // the operator types another user when asked again
        QTest::newRow("retry with the right user") << 1 << true;
        QTest::newRow("cancel") << 2 << true;
        QTest::newRow("retry with nothing new") << 1 << false;
    }
    void fonteDatiLoginSql()
    {
        QFETCH(int, risposta);
        QFETCH(bool, nuovoUtente);
        TempDir dir;
        if (!preparaFonteDati(dir))
            QSKIP("TELVAR_PG_ODBC non impostata: nessun PostgreSQL per questa prova");
        StatoConnessione stato;
        MenuProva menu;
        int richieste = 0;
        // The operator first types a user the server does not know, then the right one; or, with
        // nobody to ask, the menu gives back the same refused login (the right one only after five
        // requests, so that a loop shows as a wrong count instead of a hang).
        menu.chiediPwd = [&] {
            ++richieste;
            // With nuovoUtente the first request gives the unknown user and the second gives
            // telvar. Without it, the unknown user is given until the sixth request.
            const bool giusto = nuovoUtente ? richieste > 1 : richieste > 5;
            menu.Imposta(
                QStringLiteral("SqlLogin"), giusto ? QStringLiteral("telvar") : QStringLiteral("sconosciuto_xyz"));
            // When a new user is typed, each request also gets a new password, so the retry sees
            // changed credentials. Otherwise the login and password repeat unchanged.
            menu.Imposta(QStringLiteral("SqlPwd"),
                nuovoUtente ? QStringLiteral("pw-segreta-%1").arg(richieste) : QStringLiteral("pw-segreta"));
        };
        MessaggiProva msg;
        // Only one answer is queued, so a second retry question would find no answer left.
        msg.risposte = { risposta };
        ConnessioneDb c(stato, menu, msg);
        Database db;
        const QString conn = c.ApriDb(db, QStringLiteral("TelvarProva"), QString(), QString());
        // Exactly one message appears on every row: the refusal of the first login.
        QCOMPARE(msg.registro, QStringList { QStringLiteral("msgCom: Utente o password non validi per SQL") });
        if (!nuovoUtente) {
            // Asked once more, nothing changed: no second try with the refused login.
            QCOMPARE(richieste, 2);
            QCOMPARE(conn, QString());
        } else if (risposta == 1) {
            QCOMPARE(richieste, 2);
            QVERIFY(conn.startsWith(QLatin1String("Conn")));
            QCOMPARE(db.Dialetto(conn), DialettoSql::PostgreSQL);
            // DbSqlPubUID holds the user the server accepted.
            QCOMPARE(db.LeggiProprieta(QStringLiteral("DbSqlPubUID")).toString(), QStringLiteral("telvar"));
            // The credentials stay on the object: a second data source asks nothing.
            c.ApriDb(db, QStringLiteral("TelvarProva"), QString(), QStringLiteral("ApplicationName=telvar"));
            QCOMPARE(richieste, 2);
        } else {
            // Cancelling stops after the first request, and the connection text stays empty.
            QCOMPARE(richieste, 1);
            QCOMPARE(conn, QString());
        }
        // No password, from any request, appears in any message.
        for (const QString& t : std::as_const(msg.registro))
            QVERIFY(!t.contains(QLatin1String("pw-segreta")));
    }
};

QTEST_GUILESS_MAIN(TstConnessioneDb)
#include "tst_connessionedb.moc"
