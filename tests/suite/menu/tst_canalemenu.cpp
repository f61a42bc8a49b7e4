// The menu link over the local socket: both ends for real, and what a broken peer sends.
#include "CanaleMenu.h"
#include "ErroreTelvar.h"
#include "MenuInThread.h"
#include "MenuLinkSocket.h"
#include "ServerMenu.h"
#include "TempDir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Puts the process id in the channel name so concurrent test runs don't share a socket. For
// example, pid 4321 and "valori" give "c4321-valori".
QString IdMenu(const char* nome)
{
    return QStringLiteral("c%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(nome));
}

// Builds one wire frame: a 4-byte big-endian length followed by the body. For example, a 10-byte
// body is preceded by 00 00 00 0A.
QByteArray Frame(const QByteArray& corpo)
{
    char l[4];
    qToBigEndian<quint32>(quint32(corpo.size()), l);
    return QByteArray(l, 4) + corpo;
}

// A bare length prefix with no body, used to announce lengths the channel must refuse, such as
// zero or above the limit.
QByteArray Lunghezza(quint32 n)
{
    char l[4];
    qToBigEndian<quint32>(n, l);
    return QByteArray(l, 4);
}

// Reads one reply frame from a raw socket, processing events meanwhile.
QJsonObject LeggiRisposta(QLocalSocket& s, QByteArray& buffer, int attesaMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < attesaMs) {
        buffer += s.readAll();
        if (buffer.size() >= 4) {
            const quint32 n = qFromBigEndian<quint32>(buffer.constData());
            // Waits until the whole announced body has arrived before parsing.
            if (buffer.size() >= qsizetype(4 + n)) {
                const QByteArray corpo = buffer.mid(4, n);
                // Drops the consumed frame so the next call starts at the following one.
                buffer.remove(0, 4 + n);
                return QJsonDocument::fromJson(corpo).object();
            }
        }
        QTest::qWait(10);
    }
    return {};
}

// Asks for NomeDBAzie with "predefinito" as the default. On a server with no values loaded the
// reply carries id 5 and res "predefinito", which makes it a probe that a link still works.
const QByteArray RichiestaValida = R"({"t":"req","id":5,"op":"LeggiValore","args":["NomeDBAzie","predefinito"]})";

} // namespace

// Each slot starts its own server under its own channel id, talks to it through the real satellite
// link or a raw socket, and checks the replies, the logged warnings and the socket state.
class TstCanaleMenu : public QObject {
    Q_OBJECT
private slots:
    void valoriEDatiLancio();
    void lettureInUnaRichiesta_data();
    void lettureInUnaRichiesta();
    void comandiDalMenu();
    void messaggioMalformatoAlMenu_data();
    void messaggioMalformatoAlMenu();
    void messaggioMalformatoAlSatellite();
    void raffica();
    void canalePrivato();
    void messaggiPiuGrandiDelBufferDelSocket();
    void pariCheNonLeggono_data();
    void pariCheNonLeggono();
    void richiesteGrandiMentreSiAttende();
};

// The server is configured and started inside Esegui before the link connects, so every value and
// all launch data are in place when the first request arrives.
void TstCanaleMenu::valoriEDatiLancio()
{
    TempDir dir;
    // The file has a comment line, a key holding § in UTF-8, and a second section. The section
    // must survive later writes.
    const QString file = dir.scrivi(QStringLiteral("valori.ini"),
        "; valori di prova\n[Valori]\nNomeDBAzie=/dati/demo.db\n"
        "Personal.Help.\xC2\xA7HlpSpost=3\nTastiCtrl.65=D testo\n\n[Altro]\nk=v\n");
    MenuInThread menu;
    const QString id = IdMenu("valori");
    menu.Esegui([&] {
        menu.server->Valori().Carica(file);
        menu.server->datiLancio = { QStringLiteral("/H:aiuto.chm /J:Rid"), QStringLiteral("12"), QStringLiteral("S"),
            QStringLiteral("/X:1"), QStringLiteral("2") };
        menu.server->percorsoIni = QStringLiteral("/etc/telvar/telvar.ini");
        menu.server->terminale = QStringLiteral("CASSA2");
        menu.server->dataLavoro = QDate(2026, 3, 31);
        menu.server->Avvia(id);
    });
    MenuLinkSocket link;
    link.Connetti(id, QStringLiteral("46"), QStringLiteral("sec uno"));
    QVERIFY(link.Collegato());

    // The key is matched regardless of case.
    QCOMPARE(link.LeggiValore(QStringLiteral("nomedbAZIE"), {}), QStringLiteral("/dati/demo.db"));
    QCOMPARE(link.LeggiValore(QStringLiteral("Personal.Help.§HlpSpost"), {}), QStringLiteral("3"));
    // A missing key returns the default the caller passed.
    QCOMPARE(link.LeggiValore(QStringLiteral("Manca"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(link.LeggiValore(QStringLiteral("GetParamDbMenu§~select 1§~a"), QStringLiteral("nulla")),
        QStringLiteral("nulla"));
    // The server runs in this process, so the menu's pid is the test's own.
    QCOMPARE(link.LeggiValore(QStringLiteral("MenuProcId"), {}), QString::number(QCoreApplication::applicationPid()));
    // A positive number reads the value stored under TastiCtrl.65. For -66 no such key exists and
    // "0" comes back.
    QCOMPARE(link.InviaComando(QStringLiteral("TastiCtrl"), QStringLiteral("Tutti"), 65),
        QVariant(QStringLiteral("D testo")));
    QCOMPARE(
        link.InviaComando(QStringLiteral("TastiCtrl"), QStringLiteral("Tutti"), -66), QVariant(QStringLiteral("0")));
    QCOMPARE(link.PercorsoIni(), QStringLiteral("/etc/telvar/telvar.ini"));
    QCOMPARE(link.Terminale(), QStringLiteral("CASSA2"));
    QCOMPARE(link.DataLavoro(), QDate(2026, 3, 31));
    const DatiLancio d = link.LeggiDatiLancio();
    QCOMPARE(d.osParam, QStringLiteral("/H:aiuto.chm /J:Rid"));
    QCOMPARE(d.osChiLancia, QStringLiteral("12"));
    QCOMPARE(d.osKeySecLancia, QStringLiteral("S"));
    QCOMPARE(d.osParamLancia, QStringLiteral("/X:1"));
    QCOMPARE(d.osTipoForm, QStringLiteral("2"));

    // Written values reach the file at once, the rest of the file kept.
    link.ScriviValore(QStringLiteral("Opzioni.Email"), QStringLiteral("a b=c"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    QVERIFY2(testo.contains(QStringLiteral("Opzioni.Email=a b=c")), qPrintable(testo));
    QVERIFY(testo.contains(QStringLiteral("[Altro]\nk=v")));
    // The new key goes into [Valori], ahead of the later section.
    QVERIFY(testo.indexOf(QStringLiteral("Opzioni.Email")) < testo.indexOf(QStringLiteral("[Altro]")));
    QVERIFY(QFile::permissions(file) & QFileDevice::ReadOther);

    // Once it holds a password, the file is its owner's only.
    link.ScriviValore(QStringLiteral("EmailPwd"), QStringLiteral("segreta"));
    QCOMPARE(QFile::permissions(file)
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    QVERIFY(QFile::permissions(file) & QFileDevice::ReadOwner);
    // Reopened to read the file as it now is on disk.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString conPassword = QString::fromUtf8(f.readAll());
    QVERIFY(conPassword.contains(QStringLiteral("EmailPwd=segreta")));

    // A name the file could not read back as written is refused, and the file stays as it was.
    bool rifiutato = false;
    try {
        link.ScriviValore(QStringLiteral("a=b"), QStringLiteral("x"));
    } catch (const ErroreTelvar& e) {
        rifiutato = e.Descrizione().contains(QStringLiteral("a=b"));
    }
    QVERIFY(rifiutato);
    // Rereads through the handle opened after the password write; the content must be unchanged.
    f.seek(0);
    QCOMPARE(QString::fromUtf8(f.readAll()), conPassword);

    // Keys and disconnection are recorded by the menu in order.
    link.AttivaChiave(QStringLiteral("K"));
    link.Disconnetti();
    QStringList registro;
    menu.Esegui([&] { registro = menu.server->Registro(); });
    // The first entry carries the channel id with the number and secondary key passed to Connetti.
    QCOMPARE(registro.first(), QStringLiteral("Connetti %1 46 sec uno").arg(id));
    QVERIFY(registro.contains(QStringLiteral("AttivaChiave K")));
    QCOMPARE(registro.last(), QStringLiteral("Disconnetti 46"));
}

void TstCanaleMenu::lettureInUnaRichiesta_data()
{
    // Runs once against a menu that accepts batched reads and once against one that does not.
    QTest::addColumn<bool>("offerte");
    QTest::newRow("menu che offre Letture") << true;
    QTest::newRow("menu di sole richieste singole") << false;
}

void TstCanaleMenu::lettureInUnaRichiesta()
{
    QFETCH(bool, offerte);
    MenuInThread menu;
    const QString id = IdMenu(offerte ? "letture" : "singole");
    menu.Esegui([&] {
        menu.server->offreLetture = offerte;
        menu.server->Valori().Imposta(QStringLiteral("DescAzie"), QStringLiteral("Ditta"));
        menu.server->percorsoIni = QStringLiteral("/etc/telvar/telvar.ini");
        menu.server->Avvia(id);
    });
    // Reads the menu's count of served requests on its own thread, so the difference between two
    // calls tells how many requests the link sent.
    const auto servite = [&menu] {
        qint64 n = 0;
        menu.Esegui([&] { n = menu.server->RichiesteServite(); });
        return n;
    };
    MenuLinkSocket link;
    link.Connetti(id, QStringLiteral("46"), {});
    const qint64 prima = servite();
    // A write among them is refused there: only reads are served in one request.
    QCOMPARE(link.PrecaricaLetture({ { QStringLiteral("LeggiValore"), { QStringLiteral("DescAzie"), QString() } },
                 { QStringLiteral("LeggiValore"), { QStringLiteral("Manca"), QStringLiteral("def") } },
                 { QStringLiteral("PercorsoIni"), {} },
                 { QStringLiteral("ScriviValore"), { QStringLiteral("Scritto"), QStringLiteral("1") } } }),
        offerte);
    QCOMPARE(servite() - prima, 1);
    // The same answers as single requests, with one request in all where the menu offers it.
    QCOMPARE(link.LeggiValore(QStringLiteral("DescAzie"), {}), QStringLiteral("Ditta"));
    QCOMPARE(link.LeggiValore(QStringLiteral("Manca"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(link.PercorsoIni(), QStringLiteral("/etc/telvar/telvar.ini"));
    // With the batch, the three reads are answered from what came back: 1 request in total.
    // Without it, each read costs one more: 1 + 3 = 4.
    QCOMPARE(servite() - prima, offerte ? 1 : 4);
    // Another default is another read: it goes on its own.
    QCOMPARE(link.LeggiValore(QStringLiteral("Manca"), QStringLiteral("altro")), QStringLiteral("altro"));
    // The ScriviValore inside the batch must not have been carried out.
    bool scritto = true;
    menu.Esegui([&] { scritto = menu.server->Valori().Valore(QStringLiteral("Scritto")).has_value(); });
    QVERIFY(!scritto);
    // A value the program writes drops what came back: later reads see the menu as it is now.
    menu.Esegui([&] { menu.server->Valori().Imposta(QStringLiteral("DescAzie"), QStringLiteral("Nuova")); });
    link.ScriviValore(QStringLiteral("Altro"), QStringLiteral("2"));
    QCOMPARE(link.LeggiValore(QStringLiteral("DescAzie"), {}), QStringLiteral("Nuova"));
    // A menu without the request is not asked again on this link.
    const qint64 dopo = servite();
    // After a refusal the link does not send the batch again, hence 0 served requests in that row.
    QCOMPARE(link.PrecaricaLetture({ { QStringLiteral("PercorsoIni"), {} } }), offerte);
    QCOMPARE(servite() - dopo, offerte ? 1 : 0);
    link.FineLetture();
}

// A command sent by the menu reaches the satellite's handler, and the reply travels back to the
// menu's callback.
void TstCanaleMenu::comandiDalMenu()
{
    MenuInThread menu;
    const QString id = IdMenu("comandi");
    menu.Esegui([&] { menu.server->Avvia(id); });
    MenuLinkSocket link;
    QThread* threadFinestre = QThread::currentThread();
    QThread* threadGestore = nullptr;
    QVariant parametroRicevuto;
    // The handler runs on the thread that created the link, which is checked below. It answers
    // with command/key, so "attiva" with K9 gives "attiva/K9".
    link.ImpostaGestoreComando([&](const QString&, const QString& keySec, const QString& com, const QVariant& p) {
        threadGestore = QThread::currentThread();
        parametroRicevuto = p;
        return QVariant(com + QLatin1Char('/') + keySec);
    });
    link.Connetti(id, QStringLiteral("46"), {});

    // The callback is stored by the server and runs on the menu's thread, so the result lives in a
    // shared object that the callback co-owns. The atomic flag is what this thread polls.
    struct Esito {
        QAtomicInt fatto = 0;
        bool ok = false;
        QVariant risposta;
    };
    auto esito = std::make_shared<Esito>();
    menu.Esegui([&] {
        menu.server->InviaComando(QStringLiteral("attiva"), QVariantList { QStringLiteral("a"), QStringLiteral("b") },
            QStringLiteral("K9"), {}, [esito](bool ok, const QVariant& r) {
                esito->ok = ok;
                esito->risposta = r;
                esito->fatto = 1;
            });
    });
    // Polling with QTRY processes this thread's events, which is what lets the link deliver the
    // command to its handler.
    QTRY_COMPARE_WITH_TIMEOUT(int(esito->fatto), 1, 5000);
    QVERIFY(esito->ok);
    QCOMPARE(esito->risposta, QVariant(QStringLiteral("attiva/K9")));
    QCOMPARE(threadGestore, threadFinestre);
    QCOMPARE(parametroRicevuto, QVariant(QVariantList { QStringLiteral("a"), QStringLiteral("b") }));
}

void TstCanaleMenu::messaggioMalformatoAlMenu_data()
{
    // Rows whose body fails to parse or validate keep the connection. Rows with a zero, over-limit
    // or maximal length prefix must close it, even with a body attached.
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<bool>("restaCollegato");
    QTest::newRow("json non valido") << Frame("{\"t\":\"req\",") << true;
    QTest::newRow("non un oggetto") << Frame("[1,2,3]") << true;
    QTest::newRow("senza id") << Frame(R"({"t":"req","op":"LeggiValore","args":[]})") << true;
    QTest::newRow("argomenti non lista") << Frame(R"({"t":"req","id":3,"op":"LeggiValore","args":"x"})") << true;
    QTest::newRow("senza argomenti") << Frame(R"({"t":"req","id":3,"op":"LeggiValore"})") << true;
    QTest::newRow("risposta mai chiesta") << Frame(R"({"t":"rep","id":999,"ok":true})") << true;
    QTest::newRow("lunghezza zero") << Lunghezza(0) << false;
    QTest::newRow("oltre il limite") << Lunghezza(CanaleMenu::DimensioneMassima + 1) + QByteArray(64, 'x') << false;
    QTest::newRow("enorme") << Lunghezza(0xFFFFFFFFu) << false;
}

void TstCanaleMenu::messaggioMalformatoAlMenu()
{
    QFETCH(QByteArray, dati);
    QFETCH(bool, restaCollegato);
    // The server runs on this thread, and a raw socket plays the broken peer.
    ServerMenu server;
    const QString id = IdMenu("malformato");
    server.Avvia(id);

    QLocalSocket grezzo;
    grezzo.connectToServer(PercorsoCanaleMenu(id));
    QVERIFY(grezzo.waitForConnected(2000));
    // Every row must log exactly one warning starting with this text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Messaggio rifiutato: ")));
    grezzo.write(dati);
    grezzo.flush();
    QByteArray buffer;
    if (restaCollegato) {
        // A request with an id but no valid arguments gets an error reply; then the link goes on.
        if (dati.contains("\"id\":3")) {
            const QJsonObject errore = LeggiRisposta(grezzo, buffer);
            // The default true makes a reply missing "ok" fail the check.
            QCOMPARE(errore.value(QStringLiteral("ok")).toBool(true), false);
        }
        grezzo.write(Frame(RichiestaValida));
        const QJsonObject r = LeggiRisposta(grezzo, buffer);
        QCOMPARE(r.value(QStringLiteral("id")).toInt(), 5);
        QCOMPARE(r.value(QStringLiteral("res")).toString(), QStringLiteral("predefinito"));
    } else {
        // Polling keeps events flowing until the server has closed this connection.
        QTRY_COMPARE_WITH_TIMEOUT(grezzo.state(), QLocalSocket::UnconnectedState, 5000);
    }
    // The menu keeps serving everybody else.
    QLocalSocket altro;
    altro.connectToServer(PercorsoCanaleMenu(id));
    QVERIFY(altro.waitForConnected(2000));
    altro.write(Frame(RichiestaValida));
    QByteArray b2;
    QCOMPARE(LeggiRisposta(altro, b2).value(QStringLiteral("res")).toString(), QStringLiteral("predefinito"));
}

void TstCanaleMenu::messaggioMalformatoAlSatellite()
{
    // The satellite's end of the channel facing a menu that sends rubbish.
    TempDir dir;
    // The test plays the menu with a plain QLocalServer and talks to the satellite's end of the
    // channel directly.
    QLocalServer menuGuasto;
    QVERIFY(menuGuasto.listen(dir.path(QStringLiteral("menu"))));
    SocketUnix* socket = SocketUnix::Connetti(menuGuasto.fullServerName());
    QVERIFY(socket);
    QVERIFY(menuGuasto.waitForNewConnection(2000));
    QLocalSocket* lato = menuGuasto.nextPendingConnection();
    CanaleMenu canale(socket);
    QVERIFY(canale.Connesso());
    int serviti = 0;
    // The handler echoes the operation and the third argument, and counts calls so skipped
    // messages can be told apart from served ones.
    canale.ImpostaGestore([&serviti](const QString& op, const QVariantList& a) {
        ++serviti;
        return QVariant(op + QLatin1Char(':') + a.value(2).toString());
    });
    QSignalSpy disconnesso(&canale, &CanaleMenu::Disconnesso);

    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Messaggio rifiutato: non è un oggetto JSON")));
    // The non-JSON frame is logged and skipped. The request right after it on the same connection
    // must still be served, exactly once.
    lato->write(Frame("\x01\x02 non json"));
    lato->write(Frame(R"({"t":"req","id":1,"op":"EseguiComando","args":["m","k","esiste",null]})"));
    lato->flush();
    QByteArray buffer;
    const QJsonObject r = LeggiRisposta(*lato, buffer);
    QCOMPARE(r.value(QStringLiteral("res")).toString(), QStringLiteral("EseguiComando:esiste"));
    QCOMPARE(serviti, 1);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Messaggio rifiutato: lunghezza")));
    // A length over the limit alone makes the channel disconnect. Counting first covers a signal
    // that has already fired.
    lato->write(Lunghezza(CanaleMenu::DimensioneMassima + 1));
    lato->flush();
    QVERIFY(disconnesso.count() == 1 || disconnesso.wait(5000));
    QVERIFY(!canale.Connesso());
    // A call on a closed channel throws at once instead of waiting out its 200 ms.
    QVERIFY_THROWS_EXCEPTION(ErroreTelvar, canale.Chiama(QStringLiteral("Terminale"), {}, 200));
}

namespace {
// A message handler is a plain function, so it collects warnings in a namespace-level list.
QStringList avvisiRaccolti;
void raccogliAvvisi(QtMsgType tipo, const QMessageLogContext&, const QString& testo)
{
    if (tipo == QtWarningMsg)
        avvisiRaccolti << testo;
}
} // namespace

// A burst of malformed frames: a few log lines and one summary, and the link goes on serving.
void TstCanaleMenu::raffica()
{
    // 3000 frames that cycle through invalid JSON, an unsolicited reply and a request without id.
    constexpr int kFrame = 3000;
    avvisiRaccolti.clear();
    // The previous handler is kept and restored only after the inner scope has destroyed the
    // server and socket, so anything they log on the way out is collected too.
    const QtMessageHandler prima = qInstallMessageHandler(raccogliAvvisi);
    {
        ServerMenu server;
        const QString id = IdMenu("raffica");
        server.Avvia(id);
        QLocalSocket grezzo;
        grezzo.connectToServer(PercorsoCanaleMenu(id));
        QVERIFY(grezzo.waitForConnected(2000));
        QByteArray raffica;
        for (int i = 0; i < kFrame; ++i)
            raffica += Frame(i % 3 == 0 ? QByteArray("{non json")
                    : i % 3 == 1        ? QByteArray(R"({"t":"rep","id":7,"ok":true,"res":"x"})")
                                        : QByteArray(R"({"t":"req","op":"LeggiValore","args":[]})"));
        grezzo.write(raffica);
        grezzo.write(Frame(RichiestaValida));
        QByteArray buffer;
        // The valid request queued behind the burst must still get its answer.
        QCOMPARE(LeggiRisposta(grezzo, buffer).value(QStringLiteral("res")).toString(), QStringLiteral("predefinito"));
    }
    qInstallMessageHandler(prima);
    const QStringList rifiuti = avvisiRaccolti.filter(QStringLiteral("Messaggio rifiutato"));
    // At most 6 rejection lines in total. With 5 logged one by one, the final summary must count
    // the other 3000 - 5 = 2995.
    QVERIFY2(rifiuti.size() <= 6, qPrintable(rifiuti.join('\n')));
    QVERIFY2(rifiuti.last().contains(QStringLiteral("altri %1 messaggi").arg(kFrame - 5)), qPrintable(rifiuti.last()));
}

void TstCanaleMenu::canalePrivato()
{
    TempDir dir;
    // Channels live under XDG_RUNTIME_DIR, here redirected into a temporary folder. The guard
    // restores the old value even when a check fails.
    const QByteArray prima = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    const auto ripristina = qScopeGuard([&prima] { qputenv("XDG_RUNTIME_DIR", prima); });

    // Rejected ids: a path with "..", an empty id, one with a space, one with a leading dot, and
    // 65 characters.
    for (const QString& id : { QStringLiteral("../altro"), QString(), QStringLiteral("a b"), QStringLiteral(".x"),
             QString(65, QLatin1Char('m')) })
        QVERIFY_THROWS_EXCEPTION(ErroreTelvar, PercorsoCanaleMenu(id));

    // A valid id becomes "menu-<id>" inside a telvar folder under the runtime directory.
    const QString percorso = PercorsoCanaleMenu(QStringLiteral("menu_1.a-b"));
    QCOMPARE(percorso, dir.path(QStringLiteral("telvar/menu-menu_1.a-b")));
    struct stat st { };
    QCOMPARE(::stat(QFile::encodeName(dir.path(QStringLiteral("telvar"))).constData(), &st), 0);
    // The folder is created for its owner only.
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // A folder others can enter is not used.
    QVERIFY(QFile::setPermissions(dir.path(QStringLiteral("telvar")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY_THROWS_EXCEPTION(ErroreTelvar, PercorsoCanaleMenu(QStringLiteral("m1")));
    ServerMenu server;
    QVERIFY_THROWS_EXCEPTION(ErroreTelvar, server.Avvia(QStringLiteral("m1")));
}

// A value larger than what the socket holds at once goes and comes back whole: the caller waiting
// for its reply keeps sending the rest of its request meanwhile.
void TstCanaleMenu::messaggiPiuGrandiDelBufferDelSocket()
{
    // The menu runs on its own thread, so both ends move data at the same time.
    MenuInThread menu;
    const QString id = IdMenu("grandi");
    menu.Esegui([&] { menu.server->Avvia(id); });
    MenuLinkSocket link;
    link.Connetti(id, QStringLiteral("46"), {});
    QString grande;
    // At least 600 Ki UTF-16 units, with accented letters so the encoding is exercised too.
    for (int i = 0; grande.size() < 600 * 1024; ++i)
        grande += QStringLiteral("riga %1 àèìòù;").arg(i);
    QElapsedTimer t;
    t.start();
    link.ScriviValore(QStringLiteral("Grande"), grande);
    QCOMPARE(link.LeggiValore(QStringLiteral("Grande"), {}), grande);
    // A deadlock that ended only by time-out would still give equal values, so the elapsed time is
    // checked as well.
    QVERIFY2(t.elapsed() < 20000, "the exchange waited for a time-out");
}

void TstCanaleMenu::pariCheNonLeggono_data()
{
    QTest::addColumn<QByteArray>("richiesta");
    QTest::addColumn<int>("quante");
    QTest::addColumn<QString>("avviso");
    // Small requests faster than one is served: the queue of waiting requests is what grows.
    QTest::newRow("richieste a raffica") << Frame(R"({"t":"req","id":1,"op":"Terminale","args":[]})") << 5000
                                         << QStringLiteral("^Messaggio rifiutato: più di 256 richieste");
    // A few requests with large replies, none read: what waits to be sent is what grows.
    QTest::newRow("risposte mai lette") << Frame(R"({"t":"req","id":1,"op":"LeggiValore","args":["Grande",""]})") << 40
                                        << QStringLiteral("^Messaggio non inviato: il processo collegato non legge");
}

// A peer that sends and never reads is dropped once a bound is passed; the menu goes on serving
// the others, and the legitimate large value still travels.
void TstCanaleMenu::pariCheNonLeggono()
{
    QFETCH(QByteArray, richiesta);
    QFETCH(int, quante);
    QFETCH(QString, avviso);
    TempDir dir;
    // The large value is kept below the 4194304-byte bound, so a reader that does read still gets
    // it.
    const QByteArray grande(900 * 1024, 'g');
    const QString file = dir.scrivi(QStringLiteral("valori.ini"), "[Valori]\nGrande=" + grande + "\n");
    ServerMenu server;
    server.Valori().Carica(file);
    const QString id = IdMenu("nonlegge");
    server.Avvia(id);

    // A well-behaved client whose service must go on after the other is dropped.
    QLocalSocket educato;
    educato.connectToServer(PercorsoCanaleMenu(id));
    QVERIFY(educato.waitForConnected(2000));
    QLocalSocket invadente;
    // Qt would otherwise keep reading into its own buffer on our behalf.
    invadente.setReadBufferSize(4096);
    invadente.connectToServer(PercorsoCanaleMenu(id));
    QVERIFY(invadente.waitForConnected(2000));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(avviso));
    QByteArray raffica;
    for (int i = 0; i < quante; ++i)
        raffica += richiesta;
    invadente.write(raffica);
    // It goes on sending, as such a peer does: what it writes after being dropped fails.
    const auto ancoraUna = [&] {
        invadente.write(richiesta);
        invadente.flush();
        return invadente.state() == QLocalSocket::UnconnectedState;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ancoraUna(), 10000);

    QByteArray buffer;
    educato.write(Frame(RichiestaValida));
    QCOMPARE(LeggiRisposta(educato, buffer).value(QStringLiteral("res")).toString(), QStringLiteral("predefinito"));
    educato.write(Frame(R"({"t":"req","id":6,"op":"LeggiValore","args":["Grande",""]})"));
    const QJsonObject r = LeggiRisposta(educato, buffer);
    QCOMPARE(r.value(QStringLiteral("id")).toInt(), 6);
    // The full 900 KiB value still reaches the client that reads.
    QCOMPARE(r.value(QStringLiteral("res")).toString().toLatin1(), grande);
}

// While the satellite waits for its reply it reads without serving: a menu that sends large
// commands instead of answering is dropped, and the wait ends at once instead of at its time-out.
void TstCanaleMenu::richiesteGrandiMentreSiAttende()
{
    TempDir dir;
    QLocalServer menuGuasto;
    QVERIFY(menuGuasto.listen(dir.path(QStringLiteral("menu"))));
    // The satellite in its own thread, blocked in its wait as the real one is.
    bool lanciata = false, connessoDopo = true;
    qint64 attesaMs = -1;
    // The satellite's call uses a 30 s time-out, and unique_ptr owns the thread object.
    std::unique_ptr<QThread> satellite(QThread::create([&] {
        CanaleMenu canale(SocketUnix::Connetti(menuGuasto.fullServerName()));
        QElapsedTimer t;
        t.start();
        try {
            canale.Chiama(QStringLiteral("Terminale"), {}, 30000);
        } catch (const ErroreTelvar&) {
            lanciata = true;
        }
        attesaMs = t.elapsed();
        connessoDopo = canale.Connesso();
    }));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Messaggio rifiutato: più di 256 richieste o di 4194304 byte")));
    satellite->start();
    QVERIFY(menuGuasto.waitForNewConnection(5000));
    QLocalSocket* lato = menuGuasto.nextPendingConnection();
    // Each command is over 900 KiB. Ten of them add up to more than the 4194304 bytes allowed
    // while waiting, about 9.2 MB.
    const QByteArray comando = Frame(R"({"t":"req","id":1,"op":"EseguiComando","args":["m","k","attiva",")"
        + QByteArray(900 * 1024, 'p') + R"("]})");
    for (int i = 0; i < 10; ++i)
        lato->write(comando);
    // Waits longer than the call's own 30 s time-out, so a caller that only returns by time-out
    // still finishes here and the elapsed time tells the two apart.
    QTRY_VERIFY_WITH_TIMEOUT(satellite->isFinished(), 40000);
    QVERIFY(lanciata);
    QVERIFY(!connessoDopo);
    QVERIFY2(attesaMs < 25000, "the caller waited for its time-out");
}

QTEST_MAIN(TstCanaleMenu)
#include "tst_canalemenu.moc"
