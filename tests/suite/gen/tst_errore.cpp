/*
 * Checks that ErroreTelvar::Corrente, called inside a catch block, recovers the exception in
 * flight. An ErroreTelvar keeps its number and source. A std::runtime_error gives its what() text
 * as the description. Outside any catch, the number is 0.
 */
#include "ErroreTelvar.h"

#include <QTest>
#include <stdexcept>

class TstErrore : public QObject {
    Q_OBJECT
private slots:
    void correnteDentroCatch()
    {
        try {
            throw ErroreTelvar(3343, QStringLiteral("Formato di database non riconosciuto"), QStringLiteral("db"));
        } catch (...) {
            const ErroreTelvar e = ErroreTelvar::Corrente();
            QCOMPARE(e.Numero(), 3343L);
            QCOMPARE(e.Sorgente(), QStringLiteral("db"));
        }
        try {
            throw std::runtime_error("disco pieno");
        } catch (...) {
            QCOMPARE(ErroreTelvar::Corrente().Descrizione(), QStringLiteral("disco pieno"));
        }
        QCOMPARE(ErroreTelvar::Corrente().Numero(), 0L);
    }
};

QTEST_GUILESS_MAIN(TstErrore)
#include "tst_errore.moc"
