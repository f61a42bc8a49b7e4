#include "FrmStaRiBa.h"

#include "Gen.h"

#include <QLabel>
#include <QVBoxLayout>

FrmStaRiBa::FrmStaRiBa(Avvio& avvio, QWidget* parent) : FormFunzione(avvio, QStringLiteral("FrmStaRiBa"), parent)
{
    setWindowTitle(QStringLiteral("Preparazione file RiBa"));
}

void FrmStaRiBa::Form_Load()
{
    if (Gen::EstraiParametro(osParam, QLatin1Char('J')) == QLatin1String("Rid"))
        setWindowTitle(QStringLiteral(" Preparazione file RID"));
    auto* l = new QVBoxLayout(this);
    m_chiavi = new QLabel(this);
    m_chiavi->setText(QStringLiteral("Chiave: %1").arg(osKeySec));
    l->addWidget(m_chiavi);
    resize(480, 240);
    oiLoadOk = 1;
}
