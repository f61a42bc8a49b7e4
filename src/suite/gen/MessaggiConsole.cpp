/*
 * Implements the message channels for runs without windows: every question, error and notice
 * becomes text on one stream, usually standard error, and is also recorded in m_mostrati. A
 * question takes the next entry of the preset answer list, or its own default when the list is
 * empty or the entry is blank. Scrivi is the single output path; it first clears any progress line
 * that Avanzamento left on the terminal, so messages and progress never share a line. Errors are
 * forwarded to the menu callback when one is set and accepts them; otherwise they are printed like
 * any other message.
 */
#include "MessaggiConsole.h"

#include "Gen.h"

#include <QCoreApplication>
#include <algorithm>
#include <unistd.h>

namespace {
// Drops the '&' accelerator marks and surrounding spaces, so the caption "&No" and the answer " no
// " compare equal.
QString SenzaAcceleratore(QString s) { return s.remove(QLatin1Char('&')).trimmed(); }
} // namespace

MessaggiConsole::MessaggiConsole(InoltroMenu alMenu, QStringList risposte, FILE* uscita)
    : m_alMenu(std::move(alMenu))
    , m_risposte(std::move(risposte))
    , m_uscita(uscita)
{
    m_titolo = QCoreApplication::applicationName();
    // Progress is drawn only when the stream is a terminal. A null stream prints nothing at all,
    // but Scrivi still records every message.
    m_terminale = m_uscita && ::isatty(::fileno(m_uscita)) == 1;
}

// Clears a progress line that may still be on the terminal, so the shell prompt does not land
// after it.
MessaggiConsole::~MessaggiConsole() { FineAvanzamento(); }

void MessaggiConsole::Avanzamento(const QString& lavoro, qint64 fatti, const QString& unita, int percentuale)
{
    if (!m_terminale)
        return;
    // Once a line is shown, further updates within 100 ms are dropped, not queued. The first call
    // always draws.
    if (m_rigaAvanzamento && m_ultimoAvanzamento.isValid() && m_ultimoAvanzamento.elapsed() < 100)
        return;
    m_ultimoAvanzamento.start();
    QString riga = Gen::TestoVisibile(lavoro) + QStringLiteral(": ");
    // The percentage is capped at 100, so a caller's overshoot such as 103 prints as 100%.
    if (percentuale >= 0)
        riga += QStringLiteral("%1% (%2 %3)").arg(std::min(100, percentuale)).arg(fatti).arg(unita);
    else
        riga += QStringLiteral("%1 %2").arg(fatti).arg(unita);
    // Back to the start of the line, the text, the rest of the line erased.
    std::fputs(("\r" + riga + QStringLiteral("\x1b[K")).toLocal8Bit().constData(), m_uscita);
    std::fflush(m_uscita);
    m_rigaAvanzamento = true;
}

void MessaggiConsole::FineAvanzamento()
{
    // Prints nothing when no progress line is up, so repeated calls and the call in the destructor
    // add no output.
    if (!m_rigaAvanzamento)
        return;
    std::fputs("\r\x1b[K", m_uscita);
    std::fflush(m_uscita);
    m_rigaAvanzamento = false;
}

// Answers are used in order, one per question. A blank entry still uses up its slot but gives the
// question its default.
std::optional<QString> MessaggiConsole::ProssimaRisposta()
{
    if (m_risposte.isEmpty())
        return std::nullopt;
    const QString r = m_risposte.takeFirst();
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

void MessaggiConsole::Scrivi(const QString& titolo, const QString& testo, const QString& risposta)
{
    // The text is recorded before any output, so Mostrati() lists it even when there is no stream.
    m_mostrati.append(testo);
    QString t = testo;
    // CRLF becomes LF so the split below leaves no stray carriage return that would move the
    // cursor back.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString riga = titolo.isEmpty() ? t : titolo + QStringLiteral(": ") + t;
    if (!risposta.isEmpty())
        riga += QStringLiteral("\n  -> ") + risposta;
    if (m_uscita) {
        // The progress line is erased first; otherwise the message would be printed over it.
        FineAvanzamento();
        // Line by line: texts from files and the database reach the terminal without their
        // control characters (an escape sequence would take the terminal over).
        QStringList righe = riga.split(QLatin1Char('\n'));
        for (QString& r : righe)
            r = Gen::TestoVisibile(r);
        std::fputs((righe.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit().constData(), m_uscita);
        std::fflush(m_uscita);
    }
}

// The window-layout parameters have no meaning on a console and are ignored.
int MessaggiConsole::msgCom(const QString& psLabel, const QString& psCom1, const std::optional<QString>& pvCom2,
    const std::optional<QString>& pvCom3, const std::optional<QString>& pvTitolo, int, bool, int, std::optional<double>,
    int piComDefault, std::optional<double>, bool)
{
    QStringList bottoni { psCom1 };
    if (pvCom2)
        bottoni << *pvCom2;
    if (pvCom3)
        bottoni << *pvCom3;
    // A default outside the range of buttons falls back to the first button.
    int scelta = piComDefault >= 1 && piComDefault <= bottoni.size() ? piComDefault : 1;
    // A notice with only one button uses up no preset answer. A valid number wins; otherwise
    // captions are compared and the last match is chosen. An answer that matches nothing keeps the
    // default.
    if (const auto r = bottoni.size() > 1 ? ProssimaRisposta() : std::nullopt) {
        bool numero = false;
        const int n = r->toInt(&numero);
        if (numero && n >= 1 && n <= bottoni.size())
            scelta = n;
        else
            for (int i = 0; i < bottoni.size(); ++i)
                if (QString::compare(SenzaAcceleratore(bottoni[i]), SenzaAcceleratore(*r), Qt::CaseInsensitive) == 0)
                    scelta = i + 1;
    }
    // The chosen caption is shown only when there was a real choice, without its '&'.
    Scrivi(
        pvTitolo.value_or(m_titolo), psLabel, bottoni.size() > 1 ? SenzaAcceleratore(bottoni[scelta - 1]) : QString());
    return scelta;
}

int MessaggiConsole::MsgErrfrm(const std::optional<QString>& pvError, std::optional<long> pverr,
    const QString& psMsgAggPri, const QString& psMsgAggDop, const std::optional<QString>& pvTitolo)
{
    // Calling through the base reference takes the interface's default arguments for the omitted
    // parameters, because default arguments follow the static type and this override declares
    // none. For example, the default button is 1.
    Messaggi& canali = *this; // the interface's defaults for the rest
    return canali.msgCom(Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, false),
        QStringLiteral("&Ok"), {}, {}, pvTitolo);
}

int MessaggiConsole::MsgErrore(const std::optional<QString>& pvError, std::optional<long> pverr,
    const QString& psMsgAggPri, const QString& psMsgAggDop)
{
    // Always reports OK, since there is nothing to press.
    Scrivi(m_titolo, Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, false));
    return StileMsg::RispOk;
}

void MessaggiConsole::MsgErroreMenu(const std::optional<QString>& pvError, std::optional<long> pverr,
    const QString& psMsgAggPri, const QString& psMsgAggDop)
{
    const QString testo = Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, true);
    // A text the menu accepts is recorded but not printed. When there is no forwarder, or it
    // returns false, the text goes to the stream.
    if (m_alMenu && m_alMenu(testo)) {
        m_mostrati.append(testo);
        return;
    }
    Scrivi(m_titolo, testo);
}

int MessaggiConsole::MsgBox(const QString& testo, int stile, const QString& titolo)
{
    // Only the low three bits choose the buttons; the icon bits are ignored. For example, 36 (SiNo
    // + Domanda) & 7 = 4 gives Yes/No.
    const int bottoni = stile & 7;
    QList<int> ammesse;
    switch (bottoni) {
    case StileMsg::OkAnnulla:
        ammesse = { StileMsg::RispOk, StileMsg::RispAnnulla };
        break;
    case StileMsg::SiNoAnnulla:
        ammesse = { StileMsg::RispSi, StileMsg::RispNo, StileMsg::RispAnnulla };
        break;
    case StileMsg::SiNo:
        ammesse = { StileMsg::RispSi, StileMsg::RispNo };
        break;
    default:
        ammesse = { StileMsg::RispOk };
    }
    // The default is the first button allowed: OK, or Yes for the Yes/No styles.
    int scelta = ammesse.first();
    if (const auto r = ammesse.size() > 1 ? ProssimaRisposta() : std::nullopt) {
        const QString a = r->trimmed().toLower();
        // A word takes precedence over a number. toInt gives 0 for text, and 0 is never allowed,
        // so an answer that is unrecognised or not allowed keeps the default. For example, "2" on
        // Yes/No keeps Yes.
        int n = a.toInt();
        if (a == QLatin1String("ok"))
            n = StileMsg::RispOk;
        else if (a == QLatin1String("annulla") || a == QLatin1String("cancel"))
            n = StileMsg::RispAnnulla;
        else if (a == QLatin1String("si") || a == QStringLiteral("sì") || a == QLatin1String("yes"))
            n = StileMsg::RispSi;
        else if (a == QLatin1String("no"))
            n = StileMsg::RispNo;
        if (ammesse.contains(n))
            scelta = n;
    }
    static const QHash<int, QString> nomi { { StileMsg::RispOk, QStringLiteral("Ok") },
        { StileMsg::RispAnnulla, QStringLiteral("Annulla") }, { StileMsg::RispSi, QStringLiteral("Sì") },
        { StileMsg::RispNo, QStringLiteral("No") } };
    Scrivi(titolo.isEmpty() ? m_titolo : titolo, testo, ammesse.size() > 1 ? nomi.value(scelta) : QString());
    return scelta;
}

std::optional<QString> MessaggiConsole::InputBox(
    const QString& prompt, const QString& titolo, const QString& predefinito)
{
    // Never returns nullopt, because the console cannot cancel. With no answer, or a blank one,
    // the result is predefinito, and an empty result is echoed as "(vuoto)".
    const QString r = ProssimaRisposta().value_or(predefinito);
    Scrivi(titolo.isEmpty() ? m_titolo : titolo, prompt, r.isEmpty() ? QStringLiteral("(vuoto)") : r);
    return r;
}
