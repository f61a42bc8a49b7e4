#pragma once
#include "FormFunzione.h"

class QLabel;

// The bank receipts form (RiBa, or RID when letter J of the launch data is "Rid").
class FrmStaRiBa : public FormFunzione {
    Q_OBJECT
public:
    explicit FrmStaRiBa(Avvio& avvio, QWidget* parent = nullptr);

protected:
    void Form_Load() override;

private:
    QLabel* m_chiavi = nullptr;
};
