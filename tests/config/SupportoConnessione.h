#pragma once
// The connection window recorded, for the connection and company-defaults tests (the menu and
// message fakes are the shared ones of tests/support).
#include "ConnessioneDb.h"
#include "ErroreTelvar.h"
#include "MenuProva.h"
#include "MessaggiProva.h"

#include <QHash>
#include <QStringList>
#include <deque>

class FinestraRegistrata : public FinestraConnessione {
public:
    QStringList eventi;
    void Mostra(const QString& d) override { eventi << QStringLiteral("Mostra ") + d; }
    void Scarica() override { eventi << QStringLiteral("Scarica"); }
};
