#pragma once
#include "AnteprimaPng.h"
#include "ArgomentiUscita.h"
#include "EmailCbi.h"

#include <QString>

class ContestoCbi;
class OpzSta;
class QCommandLineParser;
struct ContestoStampa;

// The destination of a report from the command line: preview pictures, a file of --out, the PDF
// and its e-mail, or a printer (--printer [QUEUE], the default queue when none is named).
struct DestinazioneCbi {
    AnteprimaPng png;
    ArgomentoEmail email;
    ArgomentiUscita uscita;
    QString pdf;
    bool stampante = false;
    QString coda; // of --printer; empty = the default queue

    // Reads the options of OpzioniDestinazione(); what is wrong with them, or "".
    QString Leggi(const QCommandLineParser& p);
    // Sets the options for it; returns why the arguments cannot go together (empty when they can).
    QString Scegli(OpzSta& opzSta) const;
    // Once the job's print context is there: the e-mail, the pictures, the printer (which must
    // exist: a script is never printed on another printer than the one it names).
    // The job's form (its print section), caption and report: the e-mail's "§CodSta§",
    // "§Titolo§" and "§DescPrg§".
    struct Lavoro {
        QString form, titolo, descrizione;
    };
    QString Prepara(ContestoCbi& c, ContestoStampa& stampa, OpzSta& opzSta, const Lavoro& lavoro) const;
    // The job's pages go to this file instead of the options' destination.
    bool FilePdf() const { return !png.Attiva() && !uscita.usata && !stampante && !pdf.trimmed().isEmpty(); }
    // Where the report went, for the line printed on success (pdfAutom: the automatic PDF's name).
    QString Descrizione(const OpzSta& opzSta, const QString& pdfScritto) const;
};
