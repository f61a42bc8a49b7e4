#pragma once
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class Avvio;

// The hidden main window: owns the close timer and the focus timer. Visible only while
// closing ("Chiusura in corso") and behind the start-up message.
class FrmPrincipale : public QWidget {
    Q_OBJECT
public:
    explicit FrmPrincipale(Avvio& avvio);

    int oiChiudi = 0; // 0 close at once, else only when no form is busy
    int oiTmpAttesa = 3000; // retry interval of the close timer (ms)
    bool obRiprova = true;
    int oiFlagVarie = 0; // 1: osNomeForm must get the focus
    QString osNomeForm;

    QTimer timChiudi;
    QTimer TimVarie;
    QLabel* lblChiusura = nullptr;

    static QString Titolo() { return QStringLiteral("Form Principale del programma"); }

    void timChiudi_Timer();
    void TimVarie_Timer();

private:
    Avvio& m_avvio;
};

// The connection window, shown while the database opens.
class FrmConn : public QWidget {
    Q_OBJECT
public:
    FrmConn();
    QLabel* labVersione = nullptr;
    QLabel* LabDataVer = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* imgAccess = nullptr;
    QLabel* txtNomeDb = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};
