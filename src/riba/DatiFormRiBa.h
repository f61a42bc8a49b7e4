#pragma once
#include "ParametriRiBa.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class Database;

// The bank receipts form's own rules, kept with the worker and without widgets, so that the
// command-line export and listing run the very same steps: the checks of the fields, the two batch
// lookups, the file name, the settings of section "Riba". Database failures are thrown as ErroreTelvar; the caller
// reports them.
namespace DatiFormRiBa {

// Message titles.
inline const QString TitoloRiba = QStringLiteral("Ricevute Bancarie");
inline const QString TitoloConferma = QStringLiteral("Ricevute Bancarie / RID");

// File type of the run: "1" RiBa, "2" RID.
inline const QString TipoRiba = QStringLiteral("1");
inline const QString TipoRid = QStringLiteral("2");

// The bank-file variant of the launch (letter J, trimmed): "Rid" in exactly this case means RID.
bool ModoRid(const QString& letteraJ);

// ---- Checks of the run's fields ---------------------------------------------------------------
struct RichiestaRiBa;

// The fields of one run as the clerk typed them on the form or as the command line gave them.
struct CampiRiBa {
    QString dataCrea; // "Data creazione" / --created (the working date when not given)
    QString numDistinta; // "Nr. Distinta" / --batch
    bool creaFile = false; // "Creazione File ASCII" / export
    bool stampaTracciato = false; // "Stampa Tracciato" / listing
    QString nomeFile; // the bank file
    // The name is composed from the settings once the batch is found (export without --out).
    bool nomeDalleImpostazioni = false;
    bool rid = false;
    bool sepa = false; // fixed-width RID to be settled in SEPA
    bool sdd = false; // RID as SEPA Direct Debit XML
    bool b2b = false;
    QString codRifMitt;
};

enum class CampoRiBa { DataCrea, NumDistinta, Elaborazione, NomeFile, Rid, Sepa, CodRifMitt, Sdd, B2b };

struct ErroreCampiRiBa {
    CampoRiBa campo;
    QString messaggio;
};

// The checks of "Elaborazione", for the form and the command line alike, in the order the clerk
// reads the form: the first one failing, or nothing and the request filled (but for the file name
// when it is composed later). opzione names a field's option on the command line (the message then
// names it); the form passes none and the message names the form's field.
std::optional<ErroreCampiRiBa> ControllaCampiRiBa(
    const CampiRiBa& campi, RichiestaRiBa& r, const std::function<QString(CampoRiBa)>& opzione = {});

// ---- Batch lookups ----------------------------------------------------------------------------
// The batch number as typed, 0 when it is not a number: read once, then handed on as a number.
qint64 NumeroDistinta(const QString& testo);

// The query of the lookup made on leaving "Nr. Distinta:": the most recent batch with that number
// up to the working year.
QString SqlCercaDistinta(qint64 numDistinta, int annoLavoro, Database& db, const QString& conn);
// Its batch date; nullopt when no presented batch has that number ("Distinta inesistente").
std::optional<QDate> CercaDistinta(Database& db, const QString& conn, qint64 numDistinta, const QDate& dataLavoro);

// What the run needs from the batch's first row (the second lookup, made on "Elaborazione").
struct DistintaTrovata {
    QDate dataDist;
    QString azzContaEff; // Banche.AzzContaEff of the presenting bank
    QVariant progrEffetti; // PagTipi.ProgrEffetti; null when the payment type has no counter
};
QString SqlLeggiDistinta(qint64 numDistinta, const QDate& dataDist, Database& db, const QString& conn);
std::optional<DistintaTrovata> LeggiDistinta(
    Database& db, const QString& conn, qint64 numDistinta, const QDate& dataDist);

// The numbering start of the run: oiOldEffe from ProgrEffetti, oiNumEffe 1 when the bank restarts
// the numbering of each file ("AzzContaEff" = "S", any case). When the file is to be written, a
// null ProgrEffetti (payment type without a counter, or no payment type) is refused with an
// ErroreTelvar naming the batch: the receivables would be numbered from nothing. The listing
// alone numbers nothing and starts from 0.
struct Numerazione {
    int oiNumEffe = 0;
    long oiOldEffe = 0;
};
Numerazione NumerazioneDistinta(const DistintaTrovata& distinta, qint64 numDistinta, bool creaFile);
// Error number of that refusal.
constexpr long ErrSenzaProgrEffetti = 94; // the classic "invalid use of Null"

// ---- File name (ImpostaNomeFile) --------------------------------------------------------------
// "NomeRiba" of TabRiba (first row; empty without rows).
QString LeggiNomeRiba(Database& db, const QString& conn);
// The file name without directory. With NomeRiba "D" (exact case): company code + "R" (RiBa) or
// "D" (RID) + the batch number filled with "0" to four digits; a number of more than four digits
// is written whole (01R12345.SEQ), never cut, so that two batches never share a file.
// Otherwise company code + "RIBA" or "RID". Then "." + extension.
// The digits come from the batch number, not from the typed text, so nothing else of it (blanks,
// signs, separators) reaches the path.
QString NomeFile(const QString& idAzienda, const QString& nomeRiba, qint64 numDistinta, const QString& tipoFile,
    const QString& estensione);
// Directory + name; the directory gets its final "/" when missing.
QString PercorsoFile(const QString& directory, const QString& nome);

// ---- Settings of the initialisation files -----------------------------------------------------
// Reads one key (section, key, default) -> value, as LeggiIni over the terminal's and common file.
using LeggiChiave = std::function<QString(const QString& sezione, const QString& chiave, const QString& predefinito)>;

// Extension of the SEPA Direct Debit XML file (a RID run), whatever "Estensione" says.
inline const QString EstensioneSdd = QStringLiteral("xml");
// "Estensione" of section "Rid" (RID) or "Riba" (RiBa); "SEQ" when missing or blank.
QString EstensioneFile(const LeggiChiave& leggi, bool rid);
// Folder of the bank file: "DirRiBa" of section "Base"; when blank, "DriveDB" followed by "DirDB".
// When all are blank, the user's home folder, so that the name shown is always a full path.
QString DirectoryFile(const LeggiChiave& leggi);

// Settings of the run from section "Riba".
struct ImpostazioniRiba {
    QString osIndirRiba; // "IndirRiba", default empty
    bool obRottDopo10 = false; // "RottDopo10" = "S"
    bool obCcDitta = false; // "CCDitta" = "S"
};
ImpostazioniRiba LeggiImpostazioniRiba(const LeggiChiave& leggi);

// ---- The run ------------------------------------------------------------------------------------
// What the operator asks of one run (the form's fields or the command line's options), read.
struct RichiestaRiBa {
    QDate dataCrea;
    qint64 numDistinta = 0;
    bool rid = false;
    bool sepa = false; // fixed-width RID to be settled in SEPA
    bool sdd = false; // RID as SEPA Direct Debit XML
    bool b2b = false;
    QString codRifMitt;
    QString nomeFile; // the bank file; empty for the listing alone
    bool creaFile = false;
};
// The worker's parameters: the request, the batch found and the settings of section "Riba".
// Throws as NumerazioneDistinta does.
ParametriRiBa ParametriLavoro(const RichiestaRiBa& r, const DistintaTrovata& distinta, const LeggiChiave& leggi);

} // namespace DatiFormRiBa
