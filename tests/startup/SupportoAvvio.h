#pragma once
// A function form whose load and busy state the test chooses (the menu and message fakes are
// the shared ones of tests/support).
#include "Avvio.h"
#include "ErroreTelvar.h"
#include "FormFunzione.h"
#include "MenuProva.h"
#include "MessaggiProva.h"

#include <QHash>
#include <QStringList>

class FormProva : public FormFunzione {
public:
    FormProva(Avvio& a, const QString& nome, const QString& caption, bool fallisce = false)
        : FormFunzione(a, nome)
        , m_fallisce(fallisce)
    {
        setWindowTitle(caption);
    }
    bool occupata = false;
    int riattivazioni = 0;
    bool Occupata() const override { return occupata; }
    void AttivatoDaAltri() override { ++riattivazioni; }

protected:
    void Form_Load() override
    {
        if (m_fallisce)
            throw ErroreTelvar(3021, QStringLiteral("caricamento fallito"));
        oiLoadOk = 1;
    }

private:
    bool m_fallisce;
};
