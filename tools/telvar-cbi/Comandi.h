#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class QCommandLineParser;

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

// One option of a command, for the parser and for --help. No value name = a switch.
struct OpzioneComando {
    QString nome; // without the leading "--"
    QString valore; // shown in --help after the name ("N", "FILE")
    QString descrizione;
    bool valoreFacoltativo = false; // "--nome [VALORE]": the value may be left out
};

// A command whose options are declared: main parses them with the global ones, anywhere on the
// line, and hands over the parsed line.
using FunzioneParsata = int (*)(const OpzioniGlobali&, const QCommandLineParser&);

// Each command file registers itself with a static RegistraComando.
struct RegistraComando {
    RegistraComando(const char* nome, const char* uso, FunzioneComando funzione);
    RegistraComando(const char* nome, const char* uso, const char* descrizione, std::vector<OpzioneComando> opzioni,
        FunzioneParsata funzione);
};

// The options the bills list and the layout listing share: the file outputs, the PDF, the
// e-mail, the preview pictures and the printer.
std::vector<OpzioneComando> OpzioniDestinazione();
