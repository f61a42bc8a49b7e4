// The automatic PDF and its e-mail: parameters and texts of the menu, placeholders, the PDF's
// name, the missing-data message, and real sendings of a bills list to the private SMTP servers
// of scripts/services/smtp.sh (skipped when TELVAR_SMTP_* are not set).
#include "ContestoStampa.h"
#include "Database.h"
#include "DatiDistinta.h"
#include "InvioEmail.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "PdfEmail.h"
#include "Processo.h"
#include "StDistinta.h"
#include "StampaAttiva.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace {

// Returns the named environment variable, or an empty string when it is unset, so every
// TELVAR_SMTP_* check below tests for emptiness.
QString smtp(const char* nome) { return qEnvironmentVariable(nome); }
// The account of the test server, or a made-up one where no sending happens.
QString account(const char* nome, const char* altrimenti)
{
    // An unset variable and a variable set to an empty string both fall back to the fixed value,
    // so the menu always has a login and a password.
    return smtp(nome).isEmpty() ? QString::fromLatin1(altrimenti) : smtp(nome);
}

// A message as the server stored it: decoded headers, the text and the PDF attachment.
struct Posta {
    // Keys are lower-cased by intestazioni, and each value is already folded onto one line and
    // decoded, so lookups such as "subject" and "reply-to" compare plain text.
    QHash<QString, QString> intest; // lower-case names
    QString testo;
    QByteArray pdf;
    QString nomePdf;
};

// Replaces each UTF-8 Base64 encoded word with its decoded text and copies the text between words
// unchanged; the optional lookahead group swallows the whitespace between two adjacent encoded
// words, so a subject split into several words on folded lines comes back as one unbroken string.
QString decodificaParole(QString v)
{
    // Static, so the pattern is compiled once; case-insensitive, so lower-case charset or encoding
    // letters also match; other encodings are left as they are.
    static const QRegularExpression parola(
        QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?=(\\s+(?==\\?))?"), QRegularExpression::CaseInsensitiveOption);
    QString r;
    qsizetype pos = 0;
    auto it = parola.globalMatch(v);
    while (it.hasNext()) {
        const auto m = it.next();
        // Plain text from the end of the previous word up to the start of this one.
        r += v.mid(pos, m.capturedStart() - pos);
        r += QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        pos = m.capturedEnd();
    }
    // Appends whatever follows the last encoded word; with no match at all, the input comes back
    // unchanged.
    return r + v.mid(pos);
}

// Splits a header block on LF and drops CR. A line that starts with a space or tab is appended,
// whitespace included, to the previous header. A later header with the same name replaces the
// earlier one.
QHash<QString, QString> intestazioni(const QByteArray& blocco)
{
    QHash<QString, QString> h;
    QString ultimo;
    for (const QByteArray& riga : blocco.split('\n')) {
        const QString r = QString::fromUtf8(riga).remove(QLatin1Char('\r'));
        if ((r.startsWith(QLatin1Char(' ')) || r.startsWith(QLatin1Char('\t'))) && !ultimo.isEmpty()) {
            h[ultimo] += r;
            continue;
        }
        const int dp = int(r.indexOf(QLatin1Char(':')));
        // A line with no colon, or with an empty name before the colon, is skipped and does not
        // start a header.
        if (dp <= 0)
            continue;
        ultimo = r.left(dp).trimmed().toLower();
        h[ultimo] = r.mid(dp + 1).trimmed();
    }
    // Decoding runs only after all folded lines are joined, so encoded words split across lines
    // are decoded together.
    for (auto& v : h)
        v = decodificaParole(v);
    return h;
}

// Reads a stored message in three steps: the headers end at the first blank line, the Content-Type
// boundary splits the rest into parts, and each part's own headers decide where its Base64-decoded
// body goes. A file that cannot be opened gives an empty Posta.
Posta leggiPosta(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    Posta p;
    const qsizetype fine = raw.indexOf("\r\n\r\n");
    p.intest = intestazioni(raw.left(fine));
    const QString tipo = p.intest.value(QStringLiteral("content-type"));
    // Takes the boundary from between boundary=" and the next quote, so only the quoted form is
    // recognised.
    const QString confine = tipo.section(QStringLiteral("boundary=\""), 1).section(QLatin1Char('"'), 0, 0);
    const QByteArray segno = QByteArray("--") + confine.toUtf8();
    QList<QByteArray> parti;
    QByteArray resto = raw.mid(fine + 4);
    for (qsizetype i; (i = resto.indexOf(segno)) >= 0; resto = resto.mid(i + segno.size()))
        parti.append(resto.left(i));
    parti.append(resto);
    for (const QByteArray& parte : parti) {
        const qsizetype sep = parte.indexOf("\r\n\r\n");
        // Pieces with no header block of their own are skipped.
        if (sep < 0)
            continue;
        const auto h = intestazioni(parte.left(sep));
        // Every part is treated as Base64; in its default mode the decoder skips characters
        // outside the alphabet, so the line breaks in the body do no harm.
        const QByteArray corpo = QByteArray::fromBase64(parte.mid(sep + 4));
        if (h.value(QStringLiteral("content-type")).startsWith(QLatin1String("text/plain")))
            p.testo = QString::fromUtf8(corpo);
        else if (h.value(QStringLiteral("content-type")).startsWith(QLatin1String("application/pdf"))) {
            p.pdf = corpo;
            // The name runs from filename=" to the end of the trimmed header; chop(1) removes the
            // closing quote.
            p.nomePdf = h.value(QStringLiteral("content-disposition")).section(QStringLiteral("filename=\""), 1);
            p.nomePdf.chop(1);
        }
    }
    return p;
}

QString testoAllegato(const QByteArray& pdf, const TempDir& dir)
{
    // testoPdf takes a file path, so the attachment bytes are first written into the run's
    // temporary folder.
    return testoPdf(dir.scrivi(QStringLiteral("allegato.pdf"), pdf), {});
}

QStringList messaggiIn(const QString& cartella)
{
    // Only file names, sorted by name; a missing folder gives an empty list. The tests compare
    // lists taken before and after a send to find the new message.
    return QDir(cartella).entryList({ QStringLiteral("*.eml") }, QDir::Files, QDir::Name);
}

QString leggiFile(const QString& f)
{
    QFile file(f);
    // A missing or unreadable file reads as an empty string, so a log or auth file that does not
    // exist yet compares as empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The run around one job: the menu's values, the menu database with the texts, the print
// context as the forms make it, and a company database with one batch.
struct Ambiente {
    // Declared first, so it is built before, and destroyed after, the databases whose files live
    // in it.
    TempDir dir;
    MenuProva menu;
    MessaggiProva msg;
    Database dbMenu;
    ContestoStampa ctx;
    OpzSta opz;
    Database db; // the company's
    // Connection to the company database. It stays empty until the first stampaDistinta call,
    // which builds the data once.
    QString conn;

    Ambiente()
    {
        // This local conn shadows the member: it is the menu database's connection and goes only
        // into ctx.connMenu.
        const QString conn = dbMenu.CreaDatabase(dir.path(QStringLiteral("menu.db")));
        dbMenu.EseguiScript(conn, Database::Schema(QStringLiteral("menu.sqlite.sql")));
        // Descr1/Memo1 and Descr2/Memo2 are the two subject and body pairs that EmailTipoNum
        // chooses between. Placeholders sit between § signs; segnaposti shows that §Ora§ gives
        // 09:07 and §OraRid§ gives 0907 for a time of nine past nine.
        dbMenu.EseguiScript(conn,
            QStringLiteral("INSERT INTO Appoggio (Codice, Descr1, Descr2, Memo1, Memo2) VALUES ('PdfEmail', "
                           "'§PersOgg§ - §DescAzie§ §Data§ §Ora§', 'Secondo oggetto §DataRov§', "
                           "'Buongiorno,\nin allegato la distinta del §Data§ (§DataRov§), §Titolo§.\nOra §OraRid§', "
                           "'Secondo testo')"));
        ctx.menu = &menu;
        ctx.messaggi = &msg;
        ctx.dbMenu = &dbMenu;
        ctx.connMenu = conn;
        // Port and account come from the environment, so sending tests reach the private server.
        // Without TELVAR_SMTP_PORT the port is empty, and only the tests that send nothing run.
        menu.valori = { { QStringLiteral("descazie"), QStringLiteral("Officine Città S.p.A.") },
            { QStringLiteral("UsaPdfCreator"), QStringLiteral("S") },
            { QStringLiteral("PdfNomeFile"), dir.path(QStringLiteral("pdf/§Titolo§_§DataRov§")) },
            { QStringLiteral("EmailTipoInvio"), QStringLiteral("C") },
            { QStringLiteral("EmailInd"), QStringLiteral("effetti@omb.example") },
            { QStringLiteral("EmailCentro"), QStringLiteral("Ufficio Effetti Città") },
            { QStringLiteral("EmailReplay"), QStringLiteral("risposte@omb.example") },
            { QStringLiteral("EmailServerSMTP"), QStringLiteral("127.0.0.1") },
            { QStringLiteral("EmailNumPorta"), smtp("TELVAR_SMTP_PORT") },
            { QStringLiteral("EmailLogin"), account("TELVAR_SMTP_USER", "utente") },
            { QStringLiteral("EmailPwd"), account("TELVAR_SMTP_PASSWORD", "prova-pwd") },
            { QStringLiteral("EmailTo"), QStringLiteral("banca@example.com") },
            { QStringLiteral("EmailTipoNum"), QStringLiteral("1") },
            { QStringLiteral("EmailPersOggetto"), QStringLiteral("Distinta di marzo") },
            { QStringLiteral("EmailFlagNotifica"), QStringLiteral("S") },
            { QStringLiteral("EmailFileLog"), dir.path(QStringLiteral("email.log")) } };
        // SezioneIni is what §CodSta§ yields, as nomeFilePdf shows (46DIST_...), and StampaCaption
        // is what §Titolo§ yields in the body.
        opz.SezioneIni = QStringLiteral("46DIST");
        opz.ImpostaValoreOpz(QStringLiteral("StampaCaption"), 12, QStringLiteral("Distinta Effetti"));
        opz.ImpostaValoreOpz(QStringLiteral("StampaDescPrg"), 12, QStringLiteral("Stampa distinta effetti"));
        // Output to the printer, with the automatic PDF and the e-mail both on. pdfSenzaEmail
        // turns EmailInvia off again.
        opz.StaVid = OpzSta::Stampante;
        opz.ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, true);
        opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, true);
    }

    // A bills list through the worker, as the bills list form starts it.
    bool stampaDistinta()
    {
        // The batch is built only once per Ambiente, so the second print in invio reuses the same
        // data.
        if (conn.isEmpty()) {
            conn = db.CreaDatabase(dir.path(QStringLiteral("azienda.db")));
            db.EseguiScript(conn, Database::Schema(QStringLiteral("company.sqlite.sql")));
            DatiDistinta d(db, conn);
            d.base();
            BollaProva b;
            d.bolla(b);
            // A second bill with a different account and amount, so the list has two lines.
            b.conto = 2;
            b.importo = 250.5;
            d.bolla(b);
        }
        // The worker gets the same messages, menu and print context, so whatever it tells the
        // operator lands in msg.testi.
        AmbienteDistinta a;
        a.db = &db;
        a.connessione = conn;
        a.messaggi = &msg;
        a.menu = &menu;
        a.stampa = &ctx;
        StDistinta st(a);
        st.oiAnno = 2024;
        st.ogOpzSta = &opz;
        ImpostaValoreStampaAttiva(0);
        st.AvviaStampa();
        // Reports the print's outcome only. invioFallito and sendmailAssente expect true even when
        // the e-mail fails, because a failed send does not fail the print.
        return st.UltimoEsito() == StDistinta::Esito::Stampata;
    }
    // The menu's PdfNomeFile is a pattern; the option read here holds the path the worker actually
    // wrote, which the tests look for on disk.
    QString pdf() const { return opz.ValoreOpz(QStringLiteral("PdfNomeFile")).toString(); }
};

} // namespace

// Each private slot is one test, run in order by QTEST_MAIN. A slot ending in _data supplies the
// rows for the slot of the same name, which reads them with QFETCH.
class TstPdfEmail : public QObject {
    Q_OBJECT
private slots:
    void segnaposti();
    void mittentePerMetodo_data();
    void mittentePerMetodo();
    void datiMancanti_data();
    void datiMancanti();
    void nomeFilePdf();
    void invio_data();
    void invio();
    void pdfSenzaEmail();
    void invioFallito_data();
    void invioFallito();
    void intestazioni();
    void sendmailAssente();
    void registroInvii_data();
    void registroInvii();
};

void TstPdfEmail::segnaposti()
{
    Ambiente a;
    // A fixed time makes every date and time placeholder predictable.
    const QDateTime adesso(QDate(2024, 3, 5), QTime(9, 7));
    // The subject takes §PersOgg§ from EmailPersOggetto and §DescAzie§ from the lower-case key
    // descazie.
    QVERIFY(PdfEmail::PreparaEmail(a.ctx, a.opz, adesso));
    QCOMPARE(a.opz.ValoreOpz(QStringLiteral("EmailOggetto")).toString(),
        QStringLiteral("Distinta di marzo - Officine Città S.p.A. 05/03/2024 09:07"));
    QCOMPARE(a.opz.ValoreOpz(QStringLiteral("EmailTesto")).toString(),
        QStringLiteral("Buongiorno,\nin allegato la distinta del 05/03/2024 (20240305), Distinta Effetti.\nOra 0907"));
    // The second pair of texts, chosen by its number.
    a.menu.valori.insert(QStringLiteral("EmailTipoNum"), QStringLiteral("2"));
    // With EmailTipoNum set to 2, Descr2 is used as the subject, and §DataRov§ is the date as
    // yyyyMMdd.
    QVERIFY(PdfEmail::PreparaEmail(a.ctx, a.opz, adesso));
    QCOMPARE(a.opz.ValoreOpz(QStringLiteral("EmailOggetto")).toString(), QStringLiteral("Secondo oggetto 20240305"));
    // With complete data, nothing is said to the operator.
    QVERIFY(a.msg.testi.isEmpty());
}

void TstPdfEmail::mittentePerMetodo_data()
{
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QString>("mittente");
    // Methods C and O put the EmailCentro name, in quotes, before the address in angle brackets; E
    // and S use the bare address.
    const QString composto = QStringLiteral("\"Ufficio Effetti Città\" <effetti@omb.example>");
    QTest::newRow("CDO") << "C" << composto;
    QTest::newRow("Outlook") << "O" << composto;
    QTest::newRow("See") << "E"
                         << "effetti@omb.example";
    QTest::newRow("Sendmail") << "S"
                              << "effetti@omb.example";
}

void TstPdfEmail::mittentePerMetodo()
{
    QFETCH(QString, metodo);
    QFETCH(QString, mittente);
    Ambiente a;
    a.menu.valori.insert(QStringLiteral("EmailTipoInvio"), metodo);
    // LeggiParPE already returns the composed sender, and PreparaEmail stores the same value in
    // the options.
    QCOMPARE(PdfEmail::LeggiParPE(a.ctx, QStringLiteral("EmailInd")), mittente);
    QVERIFY(PdfEmail::PreparaEmail(a.ctx, a.opz));
    QCOMPARE(a.opz.ValoreOpz(QStringLiteral("EmailInd")).toString(), mittente);
}

void TstPdfEmail::datiMancanti_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QString>("messaggio");
    // Each row blanks one field. The message lists login, whether a password is filled (Sì/No,
    // never its value), server, recipients and temporary recipient; the blanked field shows up as
    // empty.
    const QString inizio = QStringLiteral("Mancano dati necessari per l'invio dell'email\r\n - Login: ");
    QTest::newRow("login") << "EmailLogin"
                           << ""
                           << inizio
            + " - pwd compilata: Sì - SMTP: 127.0.0.1 - Emailto: banca@example.com - Ind.Temp: ";
    QTest::newRow("password") << "EmailPwd"
                              << ""
                              << inizio
            + "utente - pwd compilata: No - SMTP: 127.0.0.1 - Emailto: banca@example.com - Ind.Temp: ";
    QTest::newRow("server") << "EmailServerSMTP"
                            << ""
                            << inizio + "utente - pwd compilata: Sì - SMTP:  - Emailto: banca@example.com - Ind.Temp: ";
    QTest::newRow("destinatari") << "EmailTo"
                                 << ""
                                 << inizio + "utente - pwd compilata: Sì - SMTP: 127.0.0.1 - Emailto:  - Ind.Temp: ";
}

void TstPdfEmail::datiMancanti()
{
    QFETCH(QString, nome);
    QFETCH(QString, valore);
    QFETCH(QString, messaggio);
    Ambiente a;
    // Fixed account values keep the expected messages independent of TELVAR_SMTP_USER; the row
    // then overwrites one of them when it is the login or password row.
    a.menu.valori.insert(QStringLiteral("EmailLogin"), QStringLiteral("utente"));
    a.menu.valori.insert(QStringLiteral("EmailPwd"), QStringLiteral("segreta"));
    a.menu.valori.insert(nome, valore);
    QVERIFY(!PdfEmail::PreparaEmail(a.ctx, a.opz));
    QCOMPARE(a.msg.testi, QStringList { messaggio });
    QVERIFY(!a.opz.BoolOpz(QStringLiteral("EmailPronta")));
    // The password value itself never appears, only whether it is filled.
    QVERIFY(!a.msg.testi.join(QString()).contains(QStringLiteral("segreta")));
    // A temporary recipient makes up for the configured one only.
    a.msg.testi.clear();
    a.opz.ImpostaValoreOpz(QStringLiteral("EmailToTemp"), 12, QStringLiteral("altro@example.com"));
    // With a temporary recipient, preparation succeeds only in the row where EmailTo was blank: it
    // stands in for missing recipients, not for a missing login, password or server.
    QCOMPARE(PdfEmail::PreparaEmail(a.ctx, a.opz), nome == QLatin1String("EmailTo"));
}

void TstPdfEmail::nomeFilePdf()
{
    Ambiente a;
    // The seconds matter only to §OraSec§: this time gives 090703.
    const QDateTime adesso(QDate(2024, 3, 5), QTime(9, 7, 3));
    const QString cartella = a.dir.path(QStringLiteral("pdf"));
    QDir().mkpath(cartella);
    // In a file name, §Data§ loses its slashes (ddMMyyyy), and .pdf is added when the pattern has
    // no extension.
    const QString primo = PdfEmail::NomeFilePdfAutom(a.ctx, a.opz, cartella + "/§CodSta§_§Data§", adesso);
    QCOMPARE(primo, cartella + "/46DIST_05032024.pdf");
    // Once that file exists, the next name gets _2 before the extension instead of overwriting it.
    a.dir.scrivi(QStringLiteral("pdf/46DIST_05032024.pdf"), "x");
    QCOMPARE(PdfEmail::NomeFilePdfAutom(a.ctx, a.opz, cartella + "/§CodSta§_§Data§", adesso),
        cartella + "/46DIST_05032024_2.pdf");
    a.dir.scrivi(QStringLiteral("pdf/r_001.pdf"), "x");
    // §Prog§ is a three-digit counter: with r_001.pdf present it gives 002, and a pattern that
    // already ends in .pdf gets no second extension.
    QCOMPARE(PdfEmail::NomeFilePdfAutom(a.ctx, a.opz, cartella + "/r_§Prog§.pdf", adesso), cartella + "/r_002.pdf");
    // A value cannot add folders; a folder alone takes the default name.
    a.menu.valori.insert(QStringLiteral("descazie"), QStringLiteral("A/B ../C"));
    // Slashes inside a value become underscores, so "A/B ../C" gives "A_B .._C" and cannot reach
    // another folder; spaces are kept.
    QCOMPARE(PdfEmail::NomeFilePdfAutom(a.ctx, a.opz, cartella + "/§DescAzie§ §DataRov§ §OraSec§", adesso),
        cartella + "/A_B .._C 20240305 090703.pdf");
    QCOMPARE(
        PdfEmail::NomeFilePdfAutom(a.ctx, a.opz, cartella + "/", adesso), cartella + "/46DIST_20240305_090703.pdf");
    // Never the current folder.
    QVERIFY(!PdfEmail::NomeFilePdfAutom(a.ctx, a.opz, QStringLiteral("relativo"), adesso)
                 .startsWith(QDir::currentPath() + QLatin1Char('/')));
}

void TstPdfEmail::invio_data()
{
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("toTemp");
    QTest::addColumn<bool>("chiediLogin");
    QTest::addColumn<QString>("from");
    // The display name goes MIME-encoded (UTF-8) and reads back without its quotes.
    QTest::newRow("CDO, AUTH") << "C" << false << "" << false << "Ufficio Effetti Città <effetti@omb.example>";
    QTest::newRow("See, STARTTLS, temporary recipient")
        << "E" << true << "cliente@example.org" << false << "effetti@omb.example";
    QTest::newRow("Outlook, login asked") << "O" << true << "" << true << "Ufficio Effetti Città <effetti@omb.example>";
}

void TstPdfEmail::invio()
{
    if (smtp("TELVAR_SMTP_PORT").isEmpty())
        QSKIP("TELVAR_SMTP_* non impostate: nessun server SMTP di prova (scripts/services/smtp.sh)");
    QFETCH(QString, metodo);
    QFETCH(bool, tls);
    QFETCH(QString, toTemp);
    QFETCH(bool, chiediLogin);
    QFETCH(QString, from);
    Ambiente a;
    a.menu.valori.insert(QStringLiteral("EmailTipoInvio"), metodo);
    if (tls) {
        a.menu.valori.insert(QStringLiteral("EmailUsaSSL"), QStringLiteral("S"));
        a.menu.valori.insert(QStringLiteral("EmailNumPorta"), smtp("TELVAR_SMTP_TLS_PORT"));
        a.menu.valori.insert(QStringLiteral("EmailFileCA"), smtp("TELVAR_SMTP_CA"));
    }
    a.opz.ImpostaValoreOpz(QStringLiteral("EmailToTemp"), 12, toTemp);
    int chieste = 0;
    if (chiediLogin) {
        a.menu.valori.insert(QStringLiteral("EmailPwd"), QString());
        // Counts the calls and supplies the real credentials; EmailPwd is emptied first, so the
        // login must come through here.
        a.ctx.ChiediLoginEmail = [&chieste](QString& login, QString& pwd) {
            ++chieste;
            login = smtp("TELVAR_SMTP_USER");
            pwd = smtp("TELVAR_SMTP_PASSWORD");
            return true;
        };
    }
    const QString cartella = smtp(tls ? "TELVAR_SMTP_TLS_MAILDIR" : "TELVAR_SMTP_MAILDIR");
    // The maildir is shared by every run, so the new message is found as the difference from this
    // snapshot.
    const QStringList prima = messaggiIn(cartella);
    QVERIFY(a.stampaDistinta());
    const QString destinatario = toTemp.isEmpty() ? QStringLiteral("banca@example.com") : toTemp;
    // One word on where the PDF went and to whom.
    QCOMPARE(a.msg.testi,
        QStringList { QStringLiteral("La stampa è stata salvata nel file PDF:\r\n") + a.pdf()
            + QStringLiteral("\r\ne inviata per email a ") + destinatario });
    QCOMPARE(chieste, chiediLogin ? 1 : 0);
    QStringList dopo = messaggiIn(cartella);
    for (const QString& f : prima)
        dopo.removeAll(f);
    QCOMPARE(dopo.size(), 1);
    // chopped(4) drops ".eml"; the same base name leads to the matching .env envelope file.
    const QString base = cartella + QLatin1Char('/') + dopo.first().chopped(4);
    const Posta p = leggiPosta(base + QStringLiteral(".eml"));
    QCOMPARE(p.intest.value(QStringLiteral("to")), destinatario);
    QCOMPARE(p.intest.value(QStringLiteral("from")), from);
    // Equal to From because EmailFlagNotifica is S in Ambiente.
    QCOMPARE(p.intest.value(QStringLiteral("disposition-notification-to")), from);
    // Either form is accepted: with a display name in angle brackets, or as a bare address.
    QVERIFY(p.intest.value(QStringLiteral("reply-to")).contains(QStringLiteral("<risposte@omb.example>"))
        || p.intest.value(QStringLiteral("reply-to")) == QLatin1String("risposte@omb.example"));
    // The worker uses the real clock, so subject and body are checked against today's date; the
    // subject is checked only as a prefix because the time follows.
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QVERIFY2(p.intest.value(QStringLiteral("subject"))
                 .startsWith(QStringLiteral("Distinta di marzo - Officine Città S.p.A. ") + oggi),
        qPrintable(p.intest.value(QStringLiteral("subject"))));
    QVERIFY2(p.testo.contains(QStringLiteral("la distinta del ") + oggi + QStringLiteral(" (")
                 + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("), Distinta Effetti.")),
        qPrintable(p.testo));
    // No placeholder was left unreplaced in the body.
    QVERIFY(!p.testo.contains(QStringLiteral("§")));
    QCOMPARE(p.nomePdf, QFileInfo(a.pdf()).fileName());
    const QString pdf = testoAllegato(p.pdf, a.dir);
    QVERIFY2(pdf.contains(QStringLiteral("Alfa Srl")) && pdf.contains(QStringLiteral("Beta Spa")), qPrintable(pdf));
    const QString busta = leggiFile(base + QStringLiteral(".env"));
    // The envelope sender is the bare address even when the From header carries a display name.
    QVERIFY(busta.contains(QStringLiteral("from=effetti@omb.example\n")));
    QVERIFY(busta.contains(QStringLiteral("to=") + destinatario + QLatin1Char('\n')));
    QVERIFY(busta.contains(tls ? QStringLiteral("tls=True") : QStringLiteral("tls=False")));
    // One log line, without the password; the PDF stays on disk.
    const QString log = leggiFile(a.dir.path(QStringLiteral("email.log")));
    // Exactly one line for one send.
    QCOMPARE(log.count(QLatin1Char('\n')), 1);
    QVERIFY(log.contains(destinatario) && log.contains(QStringLiteral("| inviata |")));
    QVERIFY(!log.contains(smtp("TELVAR_SMTP_PASSWORD")));
    QVERIFY(QFileInfo::exists(a.pdf()));
    // A second print never overwrites the first PDF, and a login given once is not asked again.
    const QString primo = a.pdf();
    // A second print in the same Ambiente: the numbering of nomeFilePdf gives a new name, and the
    // login taken from the callback is reused, so the counter stays put.
    QVERIFY(a.stampaDistinta());
    QCOMPARE(chieste, chiediLogin ? 1 : 0);
    QVERIFY(a.pdf() != primo);
    QVERIFY(QFileInfo::exists(primo) && QFileInfo::exists(a.pdf()));
}

// The automatic PDF without an e-mail: the operator is told where it went.
void TstPdfEmail::pdfSenzaEmail()
{
    Ambiente a;
    // With only the PDF enabled, the message is the first half of the one in invio, without the
    // e-mail part.
    a.opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, false);
    QVERIFY(a.stampaDistinta());
    QVERIFY(QFileInfo(a.pdf()).size() > 0);
    QCOMPARE(a.msg.testi, QStringList { QStringLiteral("La stampa è stata salvata nel file PDF:\r\n") + a.pdf() });
}

void TstPdfEmail::invioFallito_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("atteso");
    // atteso is the start of the reason, checked both in the operator's message and in the log.
    QTest::newRow("login rifiutato") << "login"
                                     << "login rifiutato dal server";
    QTest::newRow("server spento") << "spento"
                                   << "server non raggiungibile";
    QTest::newRow("TLS chiesto, non offerto") << "tls"
                                              << "il server non offre una connessione sicura";
    QTest::newRow("destinatario rifiutato")
        << "destinatario"
        << "il server ha rifiutato il destinatario (risposta: \"550 5.1.1 <nessuno@rifiutato.example>: Recipient "
           "address rejected";
}

void TstPdfEmail::invioFallito()
{
    if (smtp("TELVAR_SMTP_PORT").isEmpty())
        QSKIP("TELVAR_SMTP_* non impostate: nessun server SMTP di prova (scripts/services/smtp.sh)");
    QFETCH(QString, caso);
    QFETCH(QString, atteso);
    Ambiente a;
    QString pwd = smtp("TELVAR_SMTP_PASSWORD");
    if (caso == QLatin1String("login")) {
        pwd = QStringLiteral("sbagliata-") + pwd;
        a.menu.valori.insert(QStringLiteral("EmailPwd"), pwd);
    } else if (caso == QLatin1String("spento")) {
        // The listener only picks a free port. It is closed when this block ends, so the
        // connection finds nothing listening there.
        QTcpServer libero;
        QVERIFY(libero.listen(QHostAddress::LocalHost));
        a.menu.valori.insert(QStringLiteral("EmailNumPorta"), QString::number(libero.serverPort()));
    } else if (caso == QLatin1String("destinatario")) {
        a.menu.valori.insert(QStringLiteral("EmailTo"), QStringLiteral("nessuno@rifiutato.example"));
    } else {
        // STARTTLS is asked on the plain port, whose server does not offer it.
        a.menu.valori.insert(QStringLiteral("EmailUsaSSL"), QStringLiteral("S"));
        a.menu.valori.insert(QStringLiteral("EmailFileCA"), smtp("TELVAR_SMTP_CA"));
    }
    const QStringList prima = messaggiIn(smtp("TELVAR_SMTP_MAILDIR"));
    const QString authPrima = leggiFile(smtp("TELVAR_SMTP_AUTHLOG"));
    // The print still succeeds; only the e-mail fails.
    QVERIFY(a.stampaDistinta());
    QCOMPARE(a.msg.testi.size(), 1);
    const QString m = a.msg.testi.first();
    QVERIFY2(m.startsWith(
                 QStringLiteral("Invio email a %1 non riuscito: ").arg(a.menu.valori.value(QStringLiteral("EmailTo")))
                 + atteso),
        qPrintable(m));
    // The failure message also gives the PDF path, and the PDF stays on disk.
    QVERIFY2(m.contains(a.pdf()) && QFileInfo(a.pdf()).size() > 0, qPrintable(m));
    QVERIFY(!m.contains(pwd));
    if (caso == QLatin1String("login"))
        QVERIFY2(m.contains(QStringLiteral("535")), qPrintable(m));
    // No message reached the maildir.
    QCOMPARE(messaggiIn(smtp("TELVAR_SMTP_MAILDIR")), prima);
    // Nothing was said in clear when TLS was asked: the login never reached the server.
    if (caso == QLatin1String("tls"))
        QCOMPARE(leggiFile(smtp("TELVAR_SMTP_AUTHLOG")), authPrima);
    const QString log = leggiFile(a.dir.path(QStringLiteral("email.log")));
    QVERIFY(log.contains(QStringLiteral("NON inviata: ") + atteso));
    QVERIFY(!log.contains(pwd));
}

void TstPdfEmail::intestazioni()
{
    DatiEmail d;
    d.mittente = QStringLiteral("\"Ufficio\" <effetti@omb.example>");
    // Recipients separated by ";" and given with display names must come out as a comma-separated
    // list of bare addresses.
    d.destinatario = QStringLiteral("a@example.com; \"B\" <b@example.com>");
    // A line break typed in the subject must not start a header of its own.
    d.oggetto = QStringLiteral("Distinta\r\nBcc: spia@example.com");
    d.testo = QStringLiteral("x");
    QByteArray m = InvioEmail::ComponiMessaggio(d);
    // Only checks that the CRLF inside the subject does not produce a header line of its own.
    QVERIFY(!m.contains("\r\nBcc:"));
    QVERIFY(m.contains("\r\nTo: a@example.com, b@example.com\r\n"));
    QVERIFY(m.contains("\r\nFrom: \"Ufficio\" <effetti@omb.example>\r\n"));
    // A long accented subject: encoded words of at most 75 characters on folded lines.
    d.oggetto = QString(40, QChar(0xE0)) + QStringLiteral(" perché");
    m = InvioEmail::ComponiMessaggio(d);
    const qsizetype i = m.indexOf("Subject: ");
    // The subject's lines are taken up to the Message-ID header, which the check expects to follow
    // it.
    const QByteArray subj = m.mid(i, m.indexOf("\r\nMessage-ID") - i);
    for (const QByteArray& riga : subj.split('\n'))
        QVERIFY2(riga.trimmed().size() <= 9 + 75, riga.constData());
    const Posta p = leggiPosta(TempDir().scrivi(QStringLiteral("m.eml"), m));
    // Reading the message back through leggiPosta must rebuild the exact subject, so the folded
    // words rejoin without spaces.
    QCOMPARE(p.intest.value(QStringLiteral("subject")), d.oggetto);
}

void TstPdfEmail::sendmailAssente()
{
    // Skipped where the program exists, because the test would then really send.
    if (QFileInfo::exists(QStringLiteral("/usr/sbin/sendmail")))
        QSKIP("/usr/sbin/sendmail presente: la prova manderebbe posta vera");
    Ambiente a;
    a.menu.valori.insert(QStringLiteral("EmailTipoInvio"), QStringLiteral("S"));
    QVERIFY(a.stampaDistinta());
    QCOMPARE(a.msg.testi.size(), 1);
    // The failure names the missing program, and the PDF is still kept.
    QVERIFY2(a.msg.testi.first().startsWith(
                 QStringLiteral("Invio email a banca@example.com non riuscito: /usr/sbin/sendmail non presente")),
        qPrintable(a.msg.testi.first()));
    QVERIFY(a.msg.testi.first().contains(a.pdf()) && QFileInfo::exists(a.pdf()));
}

// "EmailFileLog": a relative name goes to the documents folder, never the current one; a log that
// cannot take its line says so.
void TstPdfEmail::registroInvii_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("atteso"); // under the fake home; empty: not written
    // HOME is replaced by the fake home's path, making this name absolute.
    QTest::newRow("assoluto") << "HOME/registro.log"
                              << "registro.log";
    QTest::newRow("relativo") << "invii/email.log"
                              << "Documents/invii/email.log";
    // The manca folder is never created, so the log cannot be written and a warning is expected.
    QTest::newRow("cartella mancante") << "HOME/manca/email.log"
                                       << "";
}

void TstPdfEmail::registroInvii()
{
    QFETCH(QString, nome);
    QFETCH(QString, atteso);
    TempDir casa, corrente;
    QVERIFY(QDir().mkpath(casa.path(QStringLiteral("Documents/invii"))));
    const QByteArray home = qgetenv("HOME");
    // With HOME changed, the expected Documents/invii/email.log is looked for under the fake home.
    qputenv("HOME", QFile::encodeName(casa.path()));
    const QString prima = QDir::currentPath();
    QDir::setCurrent(corrente.path());
    DatiEmail d;
    d.fileLog = QString(nome).replace(QStringLiteral("HOME"), casa.path());
    d.destinatario = QStringLiteral("banca@example.com");
    d.oggetto = QStringLiteral("Distinta");
    EsitoEmail e;
    e.ok = true;
    const QString avviso = InvioEmail::ScriviLog(d, e);
    // Current directory and HOME are restored before any check, so a failing check, which returns
    // early, leaves neither changed for the later tests.
    QDir::setCurrent(prima);
    qputenv("HOME", home);
    // Nothing, hidden files included, was written in the current directory.
    QCOMPARE(QDir(corrente.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    if (atteso.isEmpty()) {
        QVERIFY2(avviso.startsWith(QStringLiteral("Registro degli invii email non scritto (")), qPrintable(avviso));
        // The warning gives the full path that could not be written.
        QVERIFY(avviso.contains(casa.path(QStringLiteral("manca/email.log"))));
    } else {
        QVERIFY2(avviso.isEmpty(), qPrintable(avviso));
        // The line holds the recipient, the subject and the outcome, separated by " | ".
        QVERIFY(leggiFile(casa.path(atteso)).contains(QStringLiteral("banca@example.com | Distinta | inviata")));
    }
}

// Creates the application object, runs every private slot of TstPdfEmail, and returns the number
// of failures.
QTEST_MAIN(TstPdfEmail)
#include "tst_pdfemail.moc"
