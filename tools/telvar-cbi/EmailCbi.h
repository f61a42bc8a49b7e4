#pragma once
#include <QString>
#include <QStringList>

class ContestoCbi;
class OpzSta;
struct ContestoStampa;

// "--email TO" of the report commands: the report becomes the automatic PDF and is sent to TO
// with the PDF and e-mail parameters of the values file, as the destination dialog's
// "Nome file Pdf autom." and "Invia per Email" do.
struct ArgomentoEmail {
    QString to;
    // Takes args[i] and its value when it is "--email"; sets errore when the value is missing.
    bool Leggi(const QStringList& args, int& i, QString& errore);
    bool Attivo() const { return !to.trimmed().isEmpty(); }
    // Sets the options and the print context for the job (the menu database for the texts), and
    // what the placeholders "§CodSta§", "§Titolo§" and "§DescPrg§" of the PDF's name and of the
    // e-mail stand for: the form's name (its print section) and caption, and the report.
    void Prepara(ContestoCbi& c, ContestoStampa& stampa, OpzSta& opz, const QString& form, const QString& titolo,
        const QString& descrizione) const;
    // After the job: true when the e-mail went out.
    static bool Inviata(const OpzSta& opz);
};
