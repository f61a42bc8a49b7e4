#pragma once
#include "FormFunzione.h"

// The bills list form ("Stampa Distinta").
class FrmStaDeffet : public FormFunzione {
    Q_OBJECT
public:
    explicit FrmStaDeffet(Avvio& avvio, QWidget* parent = nullptr);

protected:
    void Form_Load() override;
};
