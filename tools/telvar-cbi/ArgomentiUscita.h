#pragma once
#include <QString>
#include <QStringList>

class MessaggiConsole;
class OpzSta;
class QCommandLineParser;

// The file outputs of the printed reports from the command line:
// --out FILE --format csv|txt|xlsx|fixed [--sep tab|;|,|space] [--qualifier none|'|"] [--plain-numbers]
// fixed width: [--lines N] [--columns N] [--top N] [--bottom N] [--compress-on SEQ] [--compress-off SEQ]
// [--queue NAME] (a raw job to that CUPS queue instead of the file).
struct ArgomentiUscita {
    QString out, formato, sep, qualificatore, coda;
    QString righe, colonne, alto, basso, inizioComp, fineComp;
    bool numeriSemplici = false;
    bool usata = false; // one of the options was given

    // Takes these options from the parsed line.
    void Leggi(const QCommandLineParser& p);
    // Checks them together and fills the options record; an empty text when fine.
    QString Applica(OpzSta& opz) const;
    // Where the output went, for the line printed on success.
    QString Destinazione() const;
};

// Ctrl-C or a TERM stop the running print job as "Interrompi la stampa" does: nothing is delivered
// and no temporary file stays behind. A second one ends the program at once.
void FermaConSegnali();
// After such a stop: "<titolo>: stampa interrotta, nulla è stato consegnato" on standard error,
// unless the print job has said so itself (a job to a printer does).
void SegnalaFermata(const MessaggiConsole& msg, const QString& titolo);
