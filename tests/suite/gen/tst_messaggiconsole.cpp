// The message channels without windows: default and preset answers, the error texts.
#include "ErroreTelvar.h"
#include "MessaggiConsole.h"

#include <QTest>

class TstMessaggiConsole : public QObject {
    Q_OBJECT
private slots:
    void risposte()
    {
        // The list holds preset answers, taken one per question in order. An answer can be a
        // button caption ("&No"), "" for the default button, a button number, or a word or code
        // for MsgBox.
        MessaggiConsole m(nullptr,
            { QStringLiteral("&No"), QStringLiteral(""), QStringLiteral("3"), QStringLiteral("no"),
                QStringLiteral("annulla"), QStringLiteral("7"), QStringLiteral("2") },
            nullptr);
        const QString si = QStringLiteral("&Sì"), no = QStringLiteral("&No");
        // "&No" matches the second caption, so 2 is returned.
        QCOMPARE(m.msgCom(QStringLiteral("Confermi ?"), si, no), 2); // by caption
        QCOMPARE(m.msgCom(QStringLiteral("Confermi ?"), si, no, {}, {}, 80, false, 600, {}, 2), 2); // "" = default
        // The answer "3" picks the third button, here "&Annulla".
        QCOMPARE(m.msgCom(QStringLiteral("Scegli"), si, no, QStringLiteral("&Annulla")), 3);
        QCOMPARE(m.msgCom(QStringLiteral("Fatto")), 1); // a notice takes no answer
        // The notice before this line took no answer, so MsgBox receives "no", which maps to the
        // code 7. "annulla" then gives 2 and "7" passes through as 7. InputBox takes "2".
        QCOMPARE(m.MsgBox(QStringLiteral("Parametri letti"), 3 + 32), 7);
        QCOMPARE(m.MsgBox(QStringLiteral("Recupero ?"), 1 + 32), 2);
        QCOMPARE(m.MsgBox(QStringLiteral("Sì o no"), 4), 7);
        QCOMPARE(
            m.InputBox(QStringLiteral("Numero di ini scelto"), QStringLiteral("Scelta dell'INI"), QStringLiteral("0")),
            std::optional<QString>(QStringLiteral("2")));
        // answers used up: the defaults
        QCOMPARE(m.msgCom(QStringLiteral("Confermi ?"), si, no), 1);
        // With the answers used up, style 3 returns 6, its first button. InputBox returns its
        // default text.
        QCOMPARE(m.MsgBox(QStringLiteral("Parametri letti"), 3), 6);
        QCOMPARE(m.InputBox(QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("0")),
            std::optional<QString>(QStringLiteral("0")));
        // Every call is recorded, notices included: 8 before the answers ran out and 3 after, 11
        // in all.
        QCOMPARE(m.Mostrati().size(), 11);
    }

    void errori()
    {
        // With no answers and no windows, the error texts can only be read back through Mostrati.
        MessaggiConsole m(nullptr, {}, nullptr);
        try {
            throw ErroreTelvar(94, QStringLiteral("Uso non valido di Null"), QStringLiteral("LeggiEffetto"));
        } catch (...) {
            // MsgErrfrm composes its text like TestoErroreCorrente, so a step ending without a
            // blank is followed by "\r\n". It returns 1.
            QCOMPARE(
                m.MsgErrfrm({}, {}, QStringLiteral("(Ricevute Bancarie) Errore durante la scrittura su file: CORPO")),
                1);
            m.MsgErroreMenu(); // no menu link: printed here
        }
        QCOMPARE(m.Mostrati(),
            (QStringList {
                QStringLiteral("(Ricevute Bancarie) Errore durante la scrittura su file: CORPO\r\nErrore(94): "
                               "Uso non valido di Null - LeggiEffetto"),
                QStringLiteral("Errore(94): LeggiEffetto") }));
    }
};

QTEST_GUILESS_MAIN(TstMessaggiConsole)
#include "tst_messaggiconsole.moc"
