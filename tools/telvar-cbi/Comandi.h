#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// Options every command of telvar-cbi takes (the configuration the menu gives the program).
struct OpzioniGlobali {
    QString db; // --db: as the menu value "NomeDBAzie"
    QString connect; // --connect: as "ConnectDBAzie"
    QString values; // --values: the stand-in menu's values file
    QString ini; // --ini: the terminal's initialisation file
    QDate workDate; // --work-date DD/MM/YYYY, default today
};

// A command: its own arguments (global options already removed) -> exit status.
using FunzioneComando = int (*)(const OpzioniGlobali&, const QStringList&);

// Each command file registers itself with a static RegistraComando.
struct RegistraComando {
    RegistraComando(const char* nome, const char* uso, FunzioneComando funzione);
};
