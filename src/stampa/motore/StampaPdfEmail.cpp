// The component's side of the automatic PDF: opening it on the desktop and sending it by
// e-mail with the data the job set-up left in the options ("EmailPronta" and the "Email..." values).
#include "FinestraStampaInCorso.h"
#include "InvioEmail.h"
#include "OpzSta.h"
#include "Stampa.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>

namespace {

// True only for "S", in either case and with any blanks around it; any other text, an empty one
// included, is false.
bool si(const QVariant& v) { return v.toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

bool DesktopPresente()
{
    // A program without a QGuiApplication (a console one), or one on the offscreen, minimal or vnc
    // platform, has no desktop to open the PDF on.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal") && p != QLatin1String("vnc");
}

} // namespace

void Stampa::ConsegnaPdfAutom()
{
    // Nothing is opened, sent or reported without options or without an existing PDF file.
    if (!m_opzioni || m_filePdf.isEmpty() || !QFileInfo::exists(m_filePdf))
        return;
    OpzSta& o = *m_opzioni;
    if (o.BoolOpz(QStringLiteral("PdfAutomAbil"))) {
        const QStringList par = o.ValoreOpz(QStringLiteral("PdfAutomImpPar")).toStringList();
        // The fourth entry of PdfAutomImpPar set to "S" asks to open the PDF; a list of three
        // entries or fewer never opens it.
        if (par.size() > 3 && si(par.at(3)) && DesktopPresente())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_filePdf).absoluteFilePath()));
    }
    const QString pdf = QFileInfo(m_filePdf).absoluteFilePath();
    if (!o.BoolOpz(QStringLiteral("EmailPronta"))) {
        // The operator chose no file: tell where it went.
        if (o.BoolOpz(QStringLiteral("PdfAutomAbil")))
            Avviso(QStringLiteral("La stampa è stata salvata nel file PDF:\r\n") + pdf);
        return;
    }
    // Cleared before sending, so a later delivery with the same options takes the branch above and
    // only reports where the file went.
    o.ImpostaValoreOpz(QStringLiteral("EmailPronta"), 12, false);
    const auto v = [&o](const char* n) { return o.ValoreOpz(QString::fromLatin1(n)).toString(); };
    DatiEmail d;
    d.tipoInvio = v("EmailTipoInvio");
    d.mittente = v("EmailInd");
    d.centro = v("EmailCentro");
    d.destinatario = v("EmailDestinatario");
    d.rispondiA = v("EmailReplay");
    d.notifica = si(v("EmailFlagNotifica"));
    d.oggetto = v("EmailOggetto");
    d.testo = v("EmailTesto");
    d.server = v("EmailServerSMTP");
    // A port that is not a number becomes 0, as toInt returns on failure.
    d.porta = v("EmailNumPorta").trimmed().toInt();
    d.login = v("EmailLogin");
    d.password = v("EmailPwd");
    d.ssl = si(v("EmailUsaSSL"));
    d.fileCa = v("EmailFileCA").trimmed();
    d.fileLog = v("EmailFileLog");
    d.allegato = pdf;

    if (m_finestra) {
        m_finestra->ImpostaTitolo(QStringLiteral("Invio email in corso a ") + d.destinatario);
        m_finestra->MostraEtichettePagina(false);
        m_finestra->Mostra();
    }
    // The sending runs on a thread of its own; the window stays alive and its button stops it.
    EsitoEmail esito;
    // The flag starts set when a stop is already asked, and is the only thing the sending thread
    // reads to learn of a stop.
    std::atomic_bool ferma { FermataChiesta() };
    if (QCoreApplication::instance()) {
        // Reset so that a stop of an earlier step of the window does not stop this sending.
        m_interrompi = 0;
        // The thread uses esito, d and ferma by reference; they stay alive because t->wait() comes
        // before the block ends.
        QThread* t = QThread::create([&] { esito = InvioEmail::Invia(d, &ferma); });
        QEventLoop ciclo;
        QObject::connect(t, &QThread::finished, &ciclo, &QEventLoop::quit);
        QTimer controllo;
        // The window's button, or Ctrl-C/TERM of a program without windows.
        QObject::connect(&controllo, &QTimer::timeout, &ciclo, [&] {
            // Every 100 ms the window's stop or the program's stop request is copied into the
            // shared flag.
            if (m_interrompi != 0 || FermataChiesta())
                ferma = true;
        });
        controllo.start(100);
        t->start();
        // The loop runs only while the thread still runs: a finished signal sent before exec would
        // never make it quit.
        if (!t->isFinished())
            ciclo.exec();
        t->wait();
        delete t;
    } else {
        // Without a QCoreApplication there is no event loop: the sending runs on this thread and
        // can only see a stop asked before it began.
        esito = InvioEmail::Invia(d, &ferma);
    }
    o.ImpostaValoreOpz(QStringLiteral("EmailEsito"), 12, esito.ok);
    // The password is emptied from the options after every sending, whatever its outcome.
    o.ImpostaValoreOpz(QStringLiteral("EmailPwd"), 12, QString());
    if (!esito.avvisoLog.isEmpty())
        Avviso(esito.avvisoLog);
    // A stop counts only when the sending failed; one that completed despite a late stop is
    // reported as sent.
    const bool fermato = !esito.ok && ferma.load();
    if (fermato)
        Avviso(QStringLiteral("Invio email a %1 interrotto: nessun messaggio è stato inviato.").arg(d.destinatario)
            + QStringLiteral("\r\nIl file PDF è stato salvato in:\r\n") + pdf);
    else if (!esito.ok)
        Avviso(QStringLiteral("Invio email a %1 non riuscito: %2").arg(d.destinatario, esito.errore)
            + (esito.risposta.isEmpty() ? QString() : QStringLiteral("\r\nRisposta del server:\r\n") + esito.risposta)
            + QStringLiteral("\r\nIl file PDF è stato salvato in:\r\n") + pdf);
    else
        Avviso(QStringLiteral("La stampa è stata salvata nel file PDF:\r\n%1\r\ne inviata per email a %2")
                   .arg(pdf, d.destinatario));
}
