#pragma once
#include "Comandi.h"
#include "DatiFormRiBa.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class ContestoCbi;
class QCommandLineParser;
class StRiBa;
struct OpzioniGlobali;

// The part of the bank receipts form that export and listing share: their common arguments,
// the two batch lookups and the run parameters handed to the worker.
struct ArgomentiRiBa {
    QString batch;
    QString creata;
    bool creataIndicata = false; // --created given, even empty (a script's unset variable)
    QString ref;
    bool rid = false;
    bool sepa = false;
    bool sdd = false; // SEPA Direct Debit XML (a RID run)
    bool b2b = false;
    qint64 numero = 0; // the batch number, read by Controlla

    // Takes ours from the parsed line: --batch, --created, --ref, --rid, --sepa, --sdd, --b2b.
    void Leggi(const QCommandLineParser& p);
    // The form's checks of "Elaborazione" on the arguments (DatiFormRiBa::ControllaCampiRiBa), with
    // the same messages naming the options; empty when they are right. creaFile: export (its file
    // --out, or the name composed from the settings when out is empty), else the listing.
    QString Controlla(const QDate& dataLavoro, bool creaFile, const QString& out = {});
    // The run asked for; nomeFile: the bank file to write (empty for the listing alone).
    DatiFormRiBa::RichiestaRiBa Richiesta(const QString& nomeFile) const;

private:
    DatiFormRiBa::RichiestaRiBa m_richiesta; // filled by Controlla
};

// The options of ArgomentiRiBa, for the parser and --help.
std::vector<OpzioneComando> OpzioniRiBa();

// The batch as the form finds it; nullopt when it does not exist ("Distinta inesistente").
// Throws ErroreTelvar on a database failure.
std::optional<DatiFormRiBa::DistintaTrovata> CercaDistintaRiBa(ContestoCbi& c, const ArgomentiRiBa& a);

// Sets the worker's run parameters as the form does before AvviaScarico / AvviaStampa. Throws
// ErroreTelvar for a payment type without a counter when the file is to be written.
void ImpostaLavoroRiBa(
    StRiBa& w, ContestoCbi& c, const DatiFormRiBa::RichiestaRiBa& r, const DatiFormRiBa::DistintaTrovata& d);
