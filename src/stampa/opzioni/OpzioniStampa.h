#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct ContestoStampa;
class OpzSta;
class Stampa;

// Loading the print options of a report form, their stored forms, and the printer
// settings handed to a job.
namespace OpzioniStampa {

extern const QString SezioneGenerale; // "Opzioni Stampa"

// Loads the form's options from its section, falling back key by key to "Opzioni Stampa"
// (except the keys named in esclusioni, each preceded by a comma).
void IniOpzSta(ContestoStampa& ctx, OpzSta& opz, const QString& keySec, const QString& sezione = {},
    const QString& suffisso = {}, const QString& esclusioni = {}, const QString& pdfDefault = {});

// With the printer as destination, says when there is no printer to print on (once per run) or
// when the default one belongs to another session. The forms call it once they are on screen:
// asking the print system loads its library and may wait on its server.
void ControllaStampante(ContestoStampa& ctx, const OpzSta& opz);

// The stored form of every key of the options, in key order; an empty optional value means
// the key is removed rather than written (blank texts, tray or paper 0).
std::vector<std::pair<QString, std::optional<QString>>> FormeSalvate(const ContestoStampa& ctx, const OpzSta& opz);

// Applies the printer's margin corrections to the job; applying them again never adds up.
void IniMarginiStampante(ContestoStampa& ctx, Stampa& job);

// Copies go to the printer (count becomes 1) unless this terminal never hands them over.
void ImpostaCopie(const ContestoStampa& ctx, int& copie, Stampa& job);

// The options of one job to the preview ("Stampa a Video"): the form's, with the screen as the
// destination. The form's own options are left as they are.
OpzSta OpzioniAVideo(const OpzSta& opz);

bool StampaSuFoglioElettronico(const Stampa& job);

// "StampaCaption" and "StampaDescPrg" from the menu database.
void LeggiCaptionMenu(const ContestoStampa& ctx, OpzSta& opz, const QString& keySec);

// Number conversions of the initialisation files: text that is not a number reads as 0.
double ConvertiReale(const QString& testo);
long ConvertiIntero(const QString& testo);

} // namespace OpzioniStampa
