#include "FormFunzione.h"

#include "Avvio.h"
#include "FinestraTelvar.h"
#include "FunzioniForm.h"
#include "MenuLink.h"

#include <QCloseEvent>

FormFunzione::FormFunzione(Avvio& avvio, const QString& nome, QWidget* parent)
    : QWidget(parent)
    , m_avvio(avvio)
{
    setObjectName(nome);
    setAttribute(Qt::WA_DeleteOnClose);
}

void FormFunzione::Carica()
{
    if (m_caricata)
        return;
    m_caricata = true;
    m_avvio.Forms().Aggiungi(this);
    oiLoadOk = -1;
    try {
        Form_Load();
    } catch (...) {
        oiLoadOk = -1;
    }
    if (oiLoadOk == 1) {
        // The common after-load set-up: the form's screen factor and the help key.
        PreparaFinestra(this);
        m_avvio.ScaricaConnessione();
    }
}

void FormFunzione::PassaA()
{
    if (MenuLink* m = m_avvio.Stato().ogMenu)
        m->AggiungiPassaA(QStringLiteral("Stampa Distinta"), objectName(), osKeySec);
}

void FormFunzione::MenuFrm() { m_avvio.TornaAlMenu(); }

void FormFunzione::closeEvent(QCloseEvent* e)
{
    if (m_scaricata) {
        e->accept();
        return;
    }
    if (oiLoadOk == 1 && !Form_QueryUnload()) {
        e->ignore();
        return;
    }
    m_scaricata = true;
    e->accept();
    if (oiLoadOk == 1)
        Form_Unload();
    m_avvio.Forms().Rimuovi(this);
    // A form that failed to load is unloaded by the start-up itself, which decides how to close.
    if (oiLoadOk == 1)
        m_avvio.ScaricoForm(this, true);
}

void FormFunzione::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    emit Mostrata();
}
