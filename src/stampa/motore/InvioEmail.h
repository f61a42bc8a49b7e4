#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>

// One e-mail of a print job: what the job set-up hands the component ("EmailTesto",
// "EmailOggetto", the recipient, the server settings) and the PDF to attach.
struct DatiEmail {
    QString tipoInvio; // "C" CDO, "O" Outlook, "E" See: SMTP; "S" Sendmail
    QString mittente; // "EmailInd" as composed: address, or "Centro" <address>
    QString centro; // "EmailCentro": display name
    QString destinatario; // one address or several separated by ";" or ","
    QString rispondiA; // "EmailReplay", same forms as the sender
    bool notifica = false; // "EmailFlagNotifica": Disposition-Notification-To
    QString oggetto, testo;
    QString server; // "EmailServerSMTP"
    int porta = 0; // "EmailNumPorta"; 0: 25, or 465 with SSL
    QString login, password;
    bool ssl = false; // "EmailUsaSSL": TLS required (SMTPS on 465, STARTTLS otherwise)
    QString fileCa; // "EmailFileCA": extra certificate authorities (PEM); empty: the system's
    QString fileLog; // "EmailFileLog"
    QString allegato; // the PDF
    int attesaSec = 60;
    QString sendmail = QStringLiteral("/usr/sbin/sendmail");
};

struct EsitoEmail {
    bool ok = false;
    QString errore; // what went wrong, for the operator (never the password)
    QString risposta; // the server's last reply lines
    QString avvisoLog; // the log file could not take its line: why
};

namespace InvioEmail {

// The whole message, CRLF lines, UTF-8 headers MIME-encoded, the PDF as a base64 attachment.
QByteArray ComponiMessaggio(const DatiEmail& d, const QDateTime& adesso = QDateTime::currentDateTime());
// The bare address of "Name" <a@b> or a@b.
QString IndirizzoNudo(const QString& testo);
QStringList Destinatari(const QString& testo);
// What the sending would refuse in a recipient text (one address or several separated by ";"
// or ","): empty when it takes every address.
QString ControllaDestinatari(const QString& testo);
// "=?UTF-8?B?...?=" when the text is not plain ASCII.
QByteArray CodificaIntestazione(const QString& testo);

// Sends the message and writes one line in the log. Blocking: run it off the window thread.
// ferma: set from another thread to abandon the sending.
EsitoEmail Invia(const DatiEmail& d, const std::atomic_bool* ferma = nullptr);

// Appends "date | recipient | subject | outcome | server reply" to the log file (a relative name
// in the documents folder). Returns why the line could not be written, empty when it was.
QString ScriviLog(const DatiEmail& d, const EsitoEmail& e, const QDateTime& quando = QDateTime::currentDateTime());

} // namespace InvioEmail
