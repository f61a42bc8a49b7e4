#include "FrmStaDeffet.h"

#include <QLabel>
#include <QVBoxLayout>

FrmStaDeffet::FrmStaDeffet(Avvio& avvio, QWidget* parent) : FormFunzione(avvio, QStringLiteral("FrmStaDeffet"), parent)
{
    setWindowTitle(QStringLiteral("Stampa Distinta"));
}

void FrmStaDeffet::Form_Load()
{
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Chiave: %1").arg(osKeySec), this));
    resize(480, 240);
    oiLoadOk = 1;
}
