#pragma once
#include "DatiFormRiBa.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class ContestoCbi;
class StRiBa;
struct OpzioniGlobali;

// The part of the bank receipts form that export and listing share: their common arguments,
// the two batch lookups and the run parameters handed to the worker.
struct ArgomentiRiBa {
    QString batch;
    QString creata;
    QString ref;
    bool rid = false;
    bool sepa = false;
    bool sdd = false; // SEPA Direct Debit XML (a RID run)
    bool b2b = false;
    QDate dataCrea; // filled by Controlla

    // Takes args[i] (and its value) when it is one of ours: --batch, --created, --ref, --rid, --sepa, --sdd, --b2b.
    // Returns false when it is not; sets errore when its value is missing.
    bool Leggi(const QStringList& args, int& i, QString& errore);
    // The form's checks on the arguments; empty when they are right.
    QString Controlla(const QDate& dataLavoro);
};

struct DistintaRiBa {
    QDate dataDist;
    DatiFormRiBa::Numerazione numerazione;
};

// The batch as the form finds it; nullopt when it does not exist ("Distinta inesistente").
// Throws ErroreTelvar on a database failure or a payment type without a counter (file runs only).
std::optional<DistintaRiBa> CercaDistintaRiBa(ContestoCbi& c, const ArgomentiRiBa& a, bool creaFile);

// Sets the worker's run parameters as the form does before AvviaScarico / AvviaStampa.
void ImpostaLavoroRiBa(StRiBa& w, ContestoCbi& c, const ArgomentiRiBa& a, const DistintaRiBa& d);
