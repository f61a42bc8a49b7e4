/*
 * Provides the main window that carries the two timers of the start-up and the connection window.
 * timChiudi repeatedly asks Avvio::TentaChiusura to close in the mode held in oiChiudi, retrying
 * while forms are busy; TimVarie, started by AttivaForm with oiFlagVarie and osNomeForm set,
 * focuses the form just launched. FrmConn is a column of labels centred on its screen each time it
 * is shown.
 */
#include "FrmPrincipale.h"

#include "Avvio.h"
#include "FunzioniForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

FrmPrincipale::FrmPrincipale(Avvio& avvio)
    : m_avvio(avvio)
{
    setObjectName(QStringLiteral("frmPrincipale"));
    setWindowTitle(Titolo());
    lblChiusura = new QLabel(QStringLiteral("Chiusura in corso"), this);
    lblChiusura->setAlignment(Qt::AlignCenter);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblChiusura);
    resize(320, 80);
    timChiudi.setSingleShot(false);
    timChiudi.setInterval(oiTmpAttesa);
    TimVarie.setInterval(1);
    connect(&timChiudi, &QTimer::timeout, this, &FrmPrincipale::timChiudi_Timer);
    connect(&TimVarie, &QTimer::timeout, this, &FrmPrincipale::TimVarie_Timer);
}

void FrmPrincipale::timChiudi_Timer()
{
    // Stopped on entry so a slow attempt does not stack ticks of this repeating timer.
    timChiudi.stop();
    // TentaChiusura resets its argument to 0, so the original mode is kept and put back on
    // failure, making retries repeat the same mode.
    const int modo = oiChiudi;
    int aggiornato = oiChiudi;
    if (!m_avvio.TentaChiusura(aggiornato)) {
        oiChiudi = modo;
        // After a failed start-up (3000 ms) a failed attempt leaves the timer off; a normal
        // end retries every oiTmpAttesa until nothing is busy.
        if (timChiudi.interval() == 3000) {
            timChiudi.setInterval(1);
        } else {
            timChiudi.setInterval(oiTmpAttesa);
            timChiudi.start();
        }
    } else {
        // After an attempt the mode becomes 0, so a later tick closes without the busy check.
        oiChiudi = aggiornato;
    }
}

void FrmPrincipale::TimVarie_Timer()
{
    TimVarie.stop();
    if (oiFlagVarie == 1) {
        const int i = m_avvio.IndiceForm(osNomeForm);
        // When the form is found the flag is left set and the method returns; it is cleared only
        // when no such form is loaded.
        if (i > 0) {
            QWidget* f = m_avvio.Forms().At(i);
            f->activateWindow();
            f->setFocus();
            return;
        }
    }
    oiFlagVarie = 0;
}

FrmConn::FrmConn()
{
    setObjectName(QStringLiteral("frmConn"));
    setWindowTitle(QStringLiteral("Connessione al database"));
    labVersione = new QLabel(this);
    LabDataVer = new QLabel(this);
    imgLogo = new QLabel(QStringLiteral("Telvar"), this);
    imgAccess = new QLabel(QStringLiteral("Database"), this);
    txtNomeDb = new QLabel(this);
    imgLogo->setVisible(false);
    imgAccess->setVisible(false);
    auto* l = new QVBoxLayout(this);
    for (QLabel* w : { imgLogo, labVersione, LabDataVer, imgAccess, txtNomeDb })
        l->addWidget(w);
    resize(360, 180);
}

void FrmConn::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Centred in showEvent so the current size and screen are known, and again on every later
    // show.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}
