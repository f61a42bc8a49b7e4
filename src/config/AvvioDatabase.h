#pragma once
#include "ConnessioneDb.h"
#include "DatiDitta.h"

#include <functional>
#include <memory>

// The start-up's database work in one call: the database object, the start-up connection (files,
// company database, connection window) and the company defaults. The start-up copies its
// values in and the results out; on -1 the message has been shown and the caller closes.
struct ParametriAvvioDb {
    QString nomeDb; // menu value "NomeDBAzie"
    QString connectDb; // menu value "ConnectDBAzie"
    QString fileIniTerminale; // PercorsoIni of the menu link; may be empty
    QString parametroI; // letter I of the command line
    PercorsiSistema percorsi = PercorsiSistema::Predefiniti();
};

struct EsitoAvvioDb {
    int esito = -1; // 0: the company database is open and the defaults are set
    std::shared_ptr<StatoConnessione> connessione;
    std::shared_ptr<DatiDitta> ditta;
};

// chiusura is the start-up's Chiusura (called by the connection on its own failures).
// Errors of the company defaults propagate (the start-up reports them with its own message).
EsitoAvvioDb AvviaDatabaseDitta(const ParametriAvvioDb& parametri, MenuLink& menu, Messaggi& messaggi,
    FinestraConnessione* finestra, std::function<void()> chiusura);
