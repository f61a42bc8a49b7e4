#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

struct ContestoStampa;
class OpzSta;
class Stampa;

// The automatic PDF and its e-mail: the PDF and e-mail parameters kept by the menu program,
// the texts of the menu database, the placeholders, and what the job set-up hands the print
// component for producing the PDF and sending it.
namespace PdfEmail {

// The parameters, in the order of the panel.
const QStringList& NomiParametri();

// Where the menu keeps a parameter: the common value under its own name, this terminal's value
// under "Terminale.<terminal>.<name>" (an empty value there means "not set for this terminal").
QString NomePerTerminale(const QString& terminale, const QString& nome);
QString LeggiParPEComune(ContestoStampa& ctx, const QString& nome);
QString LeggiParPETerminale(ContestoStampa& ctx, const QString& nome);

// One parameter: a value set in the panel for this run, else this terminal's value, else the
// common one (LeggiValore).
// "EmailTesto"/"EmailOggetto": the text or subject of the current text number. "EmailInd" and
// "EmailReplay" come as "EmailCentro" <address> unless the method is "S" or "E".
QString LeggiParPE(ContestoStampa& ctx, const QString& nome);
// A PDF printer is configured ("UsaPdfCreator" or "UsaPdf995" is "S"): only then the automatic
// PDF is offered and made.
bool PdfAutomDisponibile(ContestoStampa& ctx);
// The recipient in use: "EmailTo", else the one of the three chosen by "EmailToNum".
QString DestinatarioConfigurato(ContestoStampa& ctx);
// The subject (oggetto true) or the text of pair n (1..3) of "Appoggio"; read once per run.
QString TestoAppoggio(ContestoStampa& ctx, int numero, bool oggetto);

// Placeholders of the subject (oggetto true) and of the text.
QString SostituisciEmail(ContestoStampa& ctx, const OpzSta& opz, const QString& testo, bool oggetto,
    const QDateTime& adesso = QDateTime::currentDateTime());

// The file of the automatic PDF from the pattern of "PdfNomeFile" (see README, "Automatic PDF"):
// placeholders replaced (values cannot add folders), ".pdf" added, never an existing file.
QString NomeFilePdfAutom(ContestoStampa& ctx, const OpzSta& opz, const QString& modello,
    const QDateTime& adesso = QDateTime::currentDateTime());

// The PDF printer step of the dialog (ImpostaPdfAutom): "PdfNomeFile" and "PdfAutomImpPar".
void ImpostaPdfAutom(ContestoStampa& ctx, OpzSta& opz);

// Checks the mail data and writes what the component needs into the options ("EmailPronta"
// true when the e-mail goes with this job). Missing login or password are asked for when
// the program can ask (ChiediLoginEmail); otherwise the missing-data message is shown.
bool PreparaEmail(ContestoStampa& ctx, OpzSta& opz, const QDateTime& adesso = QDateTime::currentDateTime());

// Job set-up with the automatic PDF on: the PDF file of the job and the e-mail.
void PreparaPdfAutomLavoro(ContestoStampa& ctx, OpzSta& opz, Stampa& job);

// The message shown when the mail data are missing.
QString TestoDatiMancanti(
    const QString& login, bool pwd, const QString& server, const QString& to, const QString& toTemp);

} // namespace PdfEmail
