#pragma once
#include <QString>

class OpzSta;
struct AnteprimaPng;
struct ArgomentoEmail;
struct ArgomentiUscita;

// The destination of a report from the command line: preview pictures, a file of --out, or the
// PDF and its e-mail. Sets the options for it; returns why the arguments cannot go together
// (empty when they can).
QString ScegliDestinazione(const AnteprimaPng& png, const ArgomentoEmail& email, const ArgomentiUscita& uscita,
    const QString& pdf, OpzSta& opzSta);
