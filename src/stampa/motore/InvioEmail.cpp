/*
 * Builds and sends the report e-mail. Invia checks the recipients, the sender and the attachment,
 * composes a MIME message, and hands it to sendmail when tipoInvio is "S" or to SMTP through
 * libcurl otherwise; it then appends a line to the send log. The message is multipart/mixed, with
 * a base64 UTF-8 text body and an optional PDF attachment; header values are kept to one line, and
 * non-ASCII values become encoded words. Failures are returned as text in EsitoEmail rather than
 * thrown. The stop flag is polled only by the SMTP transfer, through libcurl's progress callback.
 */
#include "InvioEmail.h"
#include "LibCurl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// Only printable ASCII (32–126) passes, so tabs and line breaks also force encoding.
bool Ascii(const QString& t)
{
    for (QChar c : t)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// Header values never carry line breaks: a subject typed with one would start a new header.
QString UnaRiga(QString t)
{
    // CRLF pairs are replaced first, so each pair becomes one space, not two.
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

QByteArray Base64Righe(const QByteArray& dati)
{
    const QByteArray b = dati.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    // Base64 is cut into 76-character lines, each ended by CRLF. Example: 100 base64 characters
    // give one line of 76 and one of 24.
    for (qsizetype i = 0; i < b.size(); i += 76)
        r += b.mid(i, 76) + kCrLf;
    return r;
}

// "Name" <a@b> → encoded name and address; a bare address stays bare.
QByteArray IntestazioneIndirizzo(const QString& testo)
{
    const QString t = UnaRiga(testo);
    // The last '<' is used, so a display name that itself contains '<' still yields the final
    // address.
    const int lt = int(t.lastIndexOf(QLatin1Char('<')));
    if (lt < 0)
        return t.toUtf8();
    QString nome = t.left(lt).trimmed();
    // Surrounding quotes are stripped so they are not doubled when the name is quoted again below.
    if (nome.size() >= 2 && nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"')))
        nome = nome.mid(1, nome.size() - 2);
    const QByteArray ind = InvioEmail::IndirizzoNudo(t).toUtf8();
    if (nome.trimmed().isEmpty())
        return ind;
    QByteArray n;
    // An ASCII name becomes a quoted string with backslashes and quotes escaped; any other name
    // becomes encoded words.
    if (Ascii(nome)) {
        QString q = nome;
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        n = '"' + q.toUtf8() + '"';
    } else {
        n = InvioEmail::CodificaIntestazione(nome);
    }
    return n + " <" + ind + ">";
}

bool IndirizzoValido(const QString& a)
{
    // Requires one '@' with non-empty parts on both sides, and no whitespace, angle brackets,
    // quotes, parentheses, commas, semicolons, colons or further '@'. Example: "a@b" passes, "a
    // b@c" fails.
    static const QRegularExpression re(QStringLiteral("^[^\\s<>\"(),;:@]+@[^\\s<>\"(),;:@]+$"));
    return re.match(a).hasMatch();
}

struct Lettura {
    const QByteArray* dati;
    qsizetype pos = 0;
};

// libcurl's read callback copies up to size × n bytes of the message from the current position;
// returning 0 tells libcurl the upload is over.
size_t Leggi(char* buf, size_t size, size_t n, void* utente)
{
    auto* l = static_cast<Lettura*>(utente);
    const qsizetype resto = l->dati->size() - l->pos;
    const qsizetype quanti = std::min<qsizetype>(resto, qsizetype(size * n));
    if (quanti <= 0)
        return 0;
    memcpy(buf, l->dati->constData() + l->pos, size_t(quanti));
    l->pos += quanti;
    return size_t(quanti);
}

// Only what the server says is kept: what we send may hold the login.
int Traccia(CURL*, curl_infotype tipo, char* dati, size_t n, void* utente)
{
    // Only incoming headers, which are the server's replies, are recorded; returning 0 lets the
    // transfer go on.
    if (tipo != CURLINFO_HEADER_IN)
        return 0;
    auto* righe = static_cast<QStringList*>(utente);
    const QString r = QString::fromUtf8(dati, qsizetype(n)).trimmed();
    if (!r.isEmpty())
        righe->append(r);
    // Only the last six server lines are kept.
    while (righe->size() > 6)
        righe->removeFirst();
    return 0;
}

int Progresso(void* utente, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* ferma = static_cast<const std::atomic_bool*>(utente);
    // A non-zero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK; a null flag never
    // aborts.
    return ferma && ferma->load() ? 1 : 0;
}

// The server's last refusal (4xx, 5xx) among its replies (the goodbye to QUIT comes after it).
QString RifiutoServer(const QStringList& risposte)
{
    // Matches a three-digit reply starting with 4 or 5 followed by a space or a hyphen. Scanning
    // from the end finds the latest one.
    static const QRegularExpression rifiuto(QStringLiteral("^[45][0-9][0-9][ -]"));
    for (auto it = risposte.crbegin(); it != risposte.crend(); ++it)
        if (rifiuto.match(*it).hasMatch())
            return *it;
    return {};
}

QString DescrizioneCurl(const LibCurl& k, CURLcode c, const char* buf, const QStringList& risposte)
{
    // A command the server refused: say which, in the server's own words.
    const QString rifiuto = RifiutoServer(risposte);
    // A refused login and a stop keep their own messages below, even when the server sent a
    // refusal line. Example: a "550" reply while errbuf starts with "RCPT" reports a refused
    // recipient.
    if (!rifiuto.isEmpty() && c != CURLE_LOGIN_DENIED && c != CURLE_ABORTED_BY_CALLBACK) {
        const QString testo = buf ? QString::fromUtf8(buf) : QString();
        const QString cosa = testo.startsWith(QLatin1String("RCPT"), Qt::CaseInsensitive)
            ? QStringLiteral("il server ha rifiutato il destinatario")
            : testo.startsWith(QLatin1String("MAIL"), Qt::CaseInsensitive)
            ? QStringLiteral("il server ha rifiutato il mittente")
            : QStringLiteral("il server ha rifiutato il messaggio");
        return cosa + QStringLiteral(" (risposta: \"") + rifiuto + QStringLiteral("\")");
    }
    switch (c) {
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("server non raggiungibile");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("nome del server sconosciuto");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("login rifiutato dal server");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("il server non offre una connessione sicura (STARTTLS): nulla è stato inviato");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("certificato del server non valido");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("tempo di attesa scaduto");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("invio interrotto");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("connessione interrotta");
    default:
        break;
    }
    // The text in libcurl's error buffer is used when present; otherwise libcurl's generic text
    // for the code.
    const QString dettaglio = buf && *buf ? QString::fromUtf8(buf) : QString::fromUtf8(k.easy_strerror(c));
    return QStringLiteral("errore di trasmissione: ") + dettaglio;
}

EsitoEmail InviaSmtp(const DatiEmail& d, const QByteArray& messaggio, const std::atomic_bool* ferma)
{
    EsitoEmail e;
    const QString server = d.server.trimmed();
    // Only letters, digits, dots, underscores, colons, brackets and hyphens pass, so no '/', '@'
    // or '?' reaches the URL built below.
    static const QRegularExpression nomeServer(QStringLiteral("^[A-Za-z0-9._:\\[\\]-]+$"));
    if (server.isEmpty() || !nomeServer.match(server).hasMatch()) {
        e.errore = QStringLiteral("nome del server SMTP non valido: \"%1\"").arg(server);
        return e;
    }
    // A port of 0 or less takes the default: 465 with SSL, 25 without.
    const int porta = d.porta > 0 ? d.porta : (d.ssl ? 465 : 25);
    const bool smtps = d.ssl && porta == 465;
    const QByteArray url = (smtps ? "smtps://" : "smtp://") + server.toUtf8() + ':' + QByteArray::number(porta);
    const QByteArray da = InvioEmail::IndirizzoNudo(d.mittente).toUtf8();
    const QByteArray login = d.login.toUtf8(), pwd = d.password.toUtf8(), ca = d.fileCa.toLocal8Bit();

    // When libcurl cannot be loaded, Carica has already filled e.errore, and it is returned as is.
    const LibCurl* k = LibCurl::Carica(e.errore);
    if (!k)
        return e;
    CURL* c = k->easy_init();
    if (!c) {
        e.errore = QStringLiteral("libcurl non inizializzata");
        return e;
    }
    curl_slist* rcpt = nullptr;
    // Each recipient is wrapped in angle brackets for RCPT TO.
    for (const QString& a : InvioEmail::Destinatari(d.destinatario))
        rcpt = k->slist_append(rcpt, ('<' + a.toUtf8() + '>').constData());
    char errbuf[CURL_ERROR_SIZE] = {};
    QStringList risposte;
    // The read state points at the message and must outlive easy_perform.
    Lettura lettura { &messaggio };
    k->easy_setopt(c, CURLOPT_URL, url.constData());
    k->easy_setopt(c, CURLOPT_MAIL_FROM, ('<' + da + '>').constData());
    k->easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    // With an empty login no credentials are set.
    if (!login.isEmpty()) {
        k->easy_setopt(c, CURLOPT_USERNAME, login.constData());
        k->easy_setopt(c, CURLOPT_PASSWORD, pwd.constData());
    }
    // TLS asked: it is required; without it the session ends before anything is sent.
    k->easy_setopt(c, CURLOPT_USE_SSL, d.ssl ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
    // Verification of the peer and of the host name is always on; fileCa only names the CA bundle
    // to check against.
    k->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    k->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        k->easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    k->easy_setopt(c, CURLOPT_UPLOAD, 1L);
    k->easy_setopt(c, CURLOPT_READFUNCTION, Leggi);
    k->easy_setopt(c, CURLOPT_READDATA, &lettura);
    k->easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(messaggio.size()));
    k->easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    k->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // The whole transfer is limited by attesaSec, or 60 seconds when that is not positive;
    // connecting alone is limited to 20 seconds.
    k->easy_setopt(c, CURLOPT_TIMEOUT, long(d.attesaSec > 0 ? d.attesaSec : 60));
    // libcurl uses no signals for its timeouts.
    k->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Verbose mode is needed for the debug callback to receive the server's replies.
    k->easy_setopt(c, CURLOPT_VERBOSE, 1L);
    k->easy_setopt(c, CURLOPT_DEBUGFUNCTION, Traccia);
    k->easy_setopt(c, CURLOPT_DEBUGDATA, &risposte);
    // libcurl calls the progress callback only when NOPROGRESS is off, and that callback is how
    // the stop flag is polled.
    k->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    k->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progresso);
    k->easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool*>(ferma));
    const CURLcode esito = k->easy_perform(c);
    // The recipient list and the handle are released whatever the result.
    k->slist_free_all(rcpt);
    k->easy_cleanup(c);
    e.risposta = risposte.join(QLatin1Char('\n'));
    e.ok = esito == CURLE_OK;
    if (!e.ok) {
        e.errore = DescrizioneCurl(*k, esito, errbuf, risposte);
        // libcurl puts the refused address or command in its text, never the password.
        if (d.password.size() >= 4)
            e.errore.replace(d.password, QStringLiteral("***"));
    }
    return e;
}

EsitoEmail InviaSendmail(const DatiEmail& d, const QByteArray& messaggio)
{
    EsitoEmail e;
    // Checked first, so a missing program gives an installation hint instead of a start failure.
    if (!QFileInfo(d.sendmail).isExecutable()) {
        e.errore = QStringLiteral("%1 non presente: installare un programma di posta (ad esempio il pacchetto "
                                  "msmtp-mta o postfix) o scegliere un altro tipo di invio")
                       .arg(d.sendmail);
        return e;
    }
    QProcess p;
    // -t takes the recipients from the message headers; -i keeps a line holding a single dot from
    // ending the input.
    p.start(d.sendmail, { QStringLiteral("-t"), QStringLiteral("-i") });
    if (!p.waitForStarted(10000)) {
        e.errore = QStringLiteral("%1 non avviato: %2").arg(d.sendmail, p.errorString());
        return e;
    }
    p.write(messaggio);
    // Closing the input lets sendmail see the end of the message.
    p.closeWriteChannel();
    // On timeout the process is killed and given two more seconds to end.
    if (!p.waitForFinished(d.attesaSec * 1000)) {
        p.kill();
        p.waitForFinished(2000);
        e.errore = QStringLiteral("%1: tempo di attesa scaduto").arg(d.sendmail);
        return e;
    }
    // Standard error comes first, then standard output; both are kept as the reply for the log.
    e.risposta = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
    // A crash counts as a failure even when its exit code reads 0.
    e.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!e.ok)
        e.errore = QStringLiteral("%1 terminato con codice %2").arg(d.sendmail).arg(p.exitCode());
    return e;
}

} // namespace

namespace InvioEmail {

QString IndirizzoNudo(const QString& testo)
{
    const QString t = testo.trimmed();
    const int lt = int(t.lastIndexOf(QLatin1Char('<')));
    const int gt = int(t.lastIndexOf(QLatin1Char('>')));
    if (lt >= 0 && gt > lt)
        return t.mid(lt + 1, gt - lt - 1).trimmed();
    return t;
}

QStringList Destinatari(const QString& testo)
{
    QStringList r;
    static const QRegularExpression sep(QStringLiteral("[;,]"));
    // Parts are split on ';' or ',', and empty parts are skipped. Example: "a@b; ,c@d" gives a@b
    // and c@d.
    for (const QString& p : testo.split(sep, Qt::SkipEmptyParts)) {
        const QString a = IndirizzoNudo(p);
        if (!a.isEmpty())
            r.append(a);
    }
    return r;
}

QString ControllaDestinatari(const QString& testo)
{
    // A line break inside would open a header of its own.
    const QString t = testo.trimmed();
    // The raw text is checked because a break beside a separator would be trimmed away by
    // Destinatari before the per-address check sees it.
    if (t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')) || t.contains(QChar(0)))
        return QStringLiteral("indirizzo del destinatario non valido: contiene un a capo");
    const QStringList dest = Destinatari(t);
    if (dest.isEmpty())
        return QStringLiteral("nessun destinatario");
    for (const QString& a : dest)
        if (!IndirizzoValido(a))
            return QStringLiteral("indirizzo del destinatario non valido: \"%1\"").arg(a);
    return {};
}

QByteArray CodificaIntestazione(const QString& testo)
{
    const QString t = UnaRiga(testo);
    if (Ascii(t))
        return t.toUtf8();
    // Encoded words of at most 75 characters, never splitting a character.
    QByteArray r;
    QByteArray pezzo;
    auto chiudi = [&] {
        if (pezzo.isEmpty())
            return;
        if (!r.isEmpty())
            r += "\r\n ";
        r += "=?UTF-8?B?" + pezzo.toBase64() + "?=";
        pezzo.clear();
    };
    for (int i = 0; i < t.size(); ++i) {
        QString ch(t.at(i));
        // A surrogate pair is kept together, so a character outside the BMP is never split between
        // two words.
        if (t.at(i).isHighSurrogate() && i + 1 < t.size())
            ch += t.at(++i);
        const QByteArray b = ch.toUtf8();
        if (pezzo.size() + b.size() > 45)
            chiudi();
        pezzo += b;
    }
    chiudi();
    return r;
}

QByteArray ComponiMessaggio(const DatiEmail& d, const QDateTime& adesso)
{
    // The boundary contains '_', which base64 never produces, so it cannot occur inside the
    // encoded bodies.
    const QByteArray confine = "=_telvar_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    const QString daNudo = IndirizzoNudo(d.mittente);
    QByteArray m;
    m += "Date: " + adesso.toString(Qt::RFC2822Date).toLatin1() + kCrLf;
    m += "From: " + IntestazioneIndirizzo(d.mittente) + kCrLf;
    // The To header lists bare addresses only; display names are dropped.
    m += "To: " + Destinatari(d.destinatario).join(QStringLiteral(", ")).toUtf8() + kCrLf;
    if (!d.rispondiA.trimmed().isEmpty())
        m += "Reply-To: " + IntestazioneIndirizzo(d.rispondiA) + kCrLf;
    m += "Subject: " + CodificaIntestazione(d.oggetto) + kCrLf;
    // The Message-ID domain comes from the sender's address, or is "telvar" when the address has
    // no '@'.
    const QString dominio
        = daNudo.contains(QLatin1Char('@')) ? daNudo.section(QLatin1Char('@'), 1) : QStringLiteral("telvar");
    m += "Message-ID: <" + QByteArray::number(adesso.toMSecsSinceEpoch()) + '.'
        + QByteArray::number(QRandomGenerator::global()->generate(), 16) + '@' + dominio.toUtf8() + '>' + kCrLf;
    if (d.notifica)
        m += "Disposition-Notification-To: " + IntestazioneIndirizzo(d.mittente) + kCrLf;
    m += "MIME-Version: 1.0" + kCrLf;
    m += "X-Mailer: Telvar Effetti" + kCrLf;
    m += "Content-Type: multipart/mixed; boundary=\"" + confine + '"' + kCrLf + kCrLf;
    m += "--" + confine + kCrLf;
    m += "Content-Type: text/plain; charset=UTF-8" + kCrLf;
    m += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
    QString testo = d.testo;
    // Line ends are normalized to CRLF: CRLF first becomes LF, so existing pairs are not doubled,
    // then every LF becomes CRLF.
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    m += Base64Righe(testo.toUtf8());
    if (!d.allegato.isEmpty()) {
        QFile f(d.allegato);
        // An attachment that cannot be opened here is left out without an error; Invia has already
        // checked that it is readable.
        if (f.open(QIODevice::ReadOnly)) {
            const QString nome = QFileInfo(d.allegato).fileName();
            QString sicuro = nome;
            // Quotes and backslashes become '_' so the name cannot close the quoted parameter
            // early.
            sicuro.replace(QLatin1Char('"'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
            const QByteArray n = Ascii(sicuro) ? sicuro.toUtf8() : CodificaIntestazione(sicuro);
            m += "--" + confine + kCrLf;
            // The type is always application/pdf, whatever the file.
            m += "Content-Type: application/pdf; name=\"" + n + '"' + kCrLf;
            m += "Content-Disposition: attachment; filename=\"" + n + '"' + kCrLf;
            m += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
            m += Base64Righe(f.readAll());
        }
    }
    // The boundary followed by "--" closes the multipart body.
    m += "--" + confine + "--" + kCrLf;
    return m;
}

EsitoEmail Invia(const DatiEmail& d, const std::atomic_bool* ferma)
{
    EsitoEmail e;
    // The checks stop at the first error; the message is composed and sent only when every check
    // passes.
    e.errore = ControllaDestinatari(d.destinatario);
    if (e.errore.isEmpty() && !IndirizzoValido(IndirizzoNudo(d.mittente)))
        e.errore = QStringLiteral("indirizzo del mittente non valido: \"%1\"").arg(IndirizzoNudo(d.mittente));
    else if (e.errore.isEmpty() && !d.allegato.isEmpty() && !QFileInfo(d.allegato).isReadable())
        e.errore = QStringLiteral("file PDF da allegare non leggibile: %1").arg(d.allegato);
    if (e.errore.isEmpty()) {
        const QByteArray messaggio = ComponiMessaggio(d);
        // Only "S" (in any case, spaces trimmed) selects sendmail; anything else, empty included,
        // goes through SMTP, and only SMTP receives the stop flag.
        e = d.tipoInvio.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
            ? InviaSendmail(d, messaggio)
            : InviaSmtp(d, messaggio, ferma);
    }
    // The log is written in every case, failed checks included; a failure to log is returned as a
    // warning and leaves ok unchanged.
    e.avvisoLog = ScriviLog(d, e);
    return e;
}

QString ScriviLog(const DatiEmail& d, const EsitoEmail& e, const QDateTime& quando)
{
    QString nome = d.fileLog.trimmed();
    if (nome.isEmpty())
        return {};
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A leading "~/" is expanded to the home folder.
    if (nome.startsWith(QLatin1String("~/")))
        nome = QDir::homePath() + nome.mid(1);
    // Never the current folder: a relative name is taken from the documents folder, as the PDF's.
    if (QFileInfo(nome).isRelative()) {
        QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documenti.isEmpty())
            documenti = QDir::homePath();
        nome = documenti + QLatin1Char('/') + nome;
    }
    QFile f(nome);
    // The file is opened for appending in text mode, and each send adds one line.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return QStringLiteral("Registro degli invii email non scritto (%1): %2").arg(nome, f.errorString());
    // '|' separates the fields, so a '|' inside a value becomes '/'; line breaks become spaces, so
    // each record stays on one line.
    auto campo = [](QString t) { return UnaRiga(t.replace(QLatin1Char('|'), QLatin1Char('/'))); };
    QString riga = quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" | ")
        + campo(Destinatari(d.destinatario).join(QStringLiteral(", "))) + QStringLiteral(" | ") + campo(d.oggetto)
        + QStringLiteral(" | ") + (e.ok ? QStringLiteral("inviata") : QStringLiteral("NON inviata: ") + campo(e.errore))
        + QStringLiteral(" | ") + campo(e.risposta);
    // The password is masked in the log line under the same four-character rule as in the error.
    if (d.password.size() >= 4)
        riga.replace(d.password, QStringLiteral("***"));
    const QByteArray dati = riga.toUtf8() + '\n';
    // A short write or a failed flush is reported with the same warning as a failed open.
    if (f.write(dati) != dati.size() || !f.flush())
        return QStringLiteral("Registro degli invii email non scritto (%1): %2").arg(nome, f.errorString());
    return {};
}

} // namespace InvioEmail
