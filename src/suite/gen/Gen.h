#pragma once
#include "DialettoSql.h"
#include "ErroreTelvar.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The general functions shared by the whole program: parameter texts, blank tests,
// conversions, SQL literals, formats, profile files, rounding and money.
// No widgets here: the workers and the command line use them too.
// (Showing a form and the "busy forms" test need widgets and live with the start-up code.)

// Where the Windows locations of the original live on Linux. Filled once at start-up
// (Predefiniti) and passed to whoever needs it; tests build their own.
struct PercorsiSistema {
    QString fileInstallazione; // the original C:\TelvarInst.ini; default /etc/telvar/TelvarInst.ini
    QString cartellaSistema; // searched for the terminal's file; default /etc/telvar
    QString cartellaProgramma; // the program's own directory (of the executable)
    QString cartellaCorrente; // the current directory at start-up

    // The defaults above; the program's directory from the running application when there is one.
    static PercorsiSistema Predefiniti();
};

// Type codes of values (as the suite numbers them).
namespace TipoValore {
constexpr int Intero = 2, Lungo = 3, Singolo = 4, Doppio = 5, Valuta = 6, Data = 7, Testo = 8, Booleano = 11;
}

namespace Gen {

// ---- Parameter texts ----------------------------------------------------------------
// A parameter text is a list of "/X:value" items (letter X, any case, then a colon);
// a value runs up to the next " /X:" item or the end, so it may contain blanks.
// Example: "/M:menu1 /P:STA secondaria con blank /F:FrmStaRiBa /I:/home/u/telvar.ini".
// A slash not followed by letter and colon stays inside the value ("/I:/etc/telvar/x.ini").
// The value is returned trimmed; empty when the letter is absent.
QString EstraiParametro(const QString& testo, QChar lettera);
// Builds one item ("/X:value"), for launching programs and for tests.
QString ComponiParametro(QChar lettera, const QString& valore);

// ---- Tests and conversions --------------------------------------------------------------
// True for a missing (null) value, an empty or blank text; with a numeric type code also for 0,
// with the date code also for an invalid date or 01/01/100.
bool Vuoto(const QVariant& valore, int tipo = 0);
bool EsisteFile(const QString& percorso);
// Whole-number value of a text (blanks trimmed); 0 when not a number. A decimal number gives its
// whole part (read as ConvertiReale). A text mixing digits and letters is not a number.
int ConvertiIntero(const QVariant& valore);
qint64 ConvertiNumero(const QVariant& valore);
// True when the value holds a number type (as the engines return numeric columns), not a text.
bool ENumero(const QVariant& v);
// Decimal value of a text: one "," or one "." is the decimal separator ("1936,27" = "1936.27");
// with both, the last one is ("1.234,5" = 1234.5); repeated ones group thousands. 0 when not a number.
double ConvertiReale(const QVariant& valore);
// Date of a text ("dd/mm/yyyy", "dd/mm/yy", "ddmmyyyy", "ddmmyy", "yyyy-mm-dd", with "-" or "."
// too) or of a date value; the date 01/01/100 (DataNulla) when not a valid date.
QDate ConvertiData(const QVariant& valore);
QDate DataNulla(); // 01/01/100
// Full path from a drive, a directory and a file name. On Linux the drive is a folder prefix
// ("" or e.g. "/srv"); a directory that is already absolute ignores it. Backslashes become "/".
QString ComponiPercorso(const QString& nome, const QString& drive, const QString& cartella);

// ---- Profile (initialisation) files -----------------------------------------------------
// Reads one key into buffer; returns the length of the value found, 0 when the key is missing
// or empty (buffer then holds the default). Section and key compared ignoring case.
int LeggiProfilo(
    const QString& sezione, const QString& chiave, const QString& predefinito, QString& buffer, const QString& file);
// As above over two files: the main (terminal's) file first, then the database (common) file.
// An empty value counts as missing. Returns 0 when the key is in neither file (buffer = default).
int LeggiProfiloDoppio(const QString& sezione, const QString& chiave, const QString& predefinito, QString& buffer,
    const QString& filePrincipale, const QString& fileDatabase);
QString CartellaSistema(const PercorsiSistema& percorsi);

// ---- Database helpers -----------------------------------------------------------------------
// SQLite file: integrity check and, when it fails, rebuild (REINDEX, then a copy of what can be read,
// the damaged file kept beside it as name + ".danneggiato"). 0 = sound or repaired; otherwise an
// error number (53 file missing, 3343 not a database / not repairable).
int RiparaDatabase(const QString& nomeDb);

// ---- Files ----------------------------------------------------------------------------------
namespace ErrDisco {
    constexpr long Pieno = 61; // disk full
    constexpr long Scrittura = 75; // path/file access error
}
// The error of a failed write of file: disk full (61) naming the folder when its disk has no room
// left, else 75 with the system's text.
ErroreTelvar ErroreScrittura(const QString& file, const QString& erroreSistema, const QString& sorgente);

// ---- Errors ---------------------------------------------------------------------------------
// Number shown in messages for an error number: the offset of component errors
// (-2147221504 + n) is removed; any other number is shown as it is.
long NumeroErrore(long numero);
// The standard error text: prefisso + "Errore(" + numero + "): " + descrizione + suffisso.
QString TestoErrore(const QString& prefisso, long numero, const QString& descrizione, const QString& suffisso);
// The standard error text with the missing pieces taken from the current error: call inside
// the catch block. perMenu: a missing description is the error's source when it has one,
// otherwise its text (the menu variant); else the text followed by " - " and the source when
// the source is not empty.
QString TestoErroreCorrente(const std::optional<QString>& descrizione, std::optional<long> numero,
    const QString& prefisso, const QString& suffisso, bool perMenu);

// ---- Numbers, rounding, money -----------------------------------------------------------------
// The decimal separator of the system locale ("," in Italy, "." in the C locale).
QString SeparatoreDecimale();
// Value rounded to a multiple of passo * 10^potenza. Modes: "A" nearest, halves away from zero;
// "E" away from zero (by excess); "D" toward zero (by defect). The decimal digits are those of the
// shortest text that reads back as the same double, so 0.285 rounds to 0.29 and 2.675 to 2.68.
double Arrotonda(double valore, const QString& modo = QStringLiteral("A"), int passo = 1, int potenza = 0);
// An amount as integer units of the smallest currency unit (cents for 2 decimals), halves away
// from zero on the decimal value as written: 0.285 -> 29, 2.675 -> 268, -0.285 -> -29.
// Totals are sums of these integers.
qint64 ImportoInUnita(double importo, int decimali);
// Units back to text: 123450 with 2 decimals -> "1234,50" (with separator ","); with migliaia the
// whole part is grouped by three with the other separator ("1.234,50" / "1,234.50").
QString UnitaInTesto(qint64 unita, int decimali, const QString& separatore, bool migliaia = false);
// The amount rounded to the decimals (as ImportoInUnita), with the given decimal separator
// (empty = SeparatoreDecimale()). Pattern of the whole part: "0" no grouping, "#,###" grouped thousands.
// Negative amounts begin with "-".
QString FormattaNumero(
    double importo, int decimali, const QString& modelloIntero = QStringLiteral("0"), const QString& separatore = {});

// ---- Dates and texts --------------------------------------------------------------------------
// Patterns as the suite writes them: d dd m mm mmm mmmm (Italian month names) yy yyyy, h hh,
// n nn (minutes; "mm" right after an hour is minutes too), s ss; other characters copied.
// "dd/mm/yyyy", "ddmmyy", "yyyymmdd", "dd mmmm yyyy", "hhnn". An invalid date gives "".
QString FormattaData(const QDateTime& valore, const QString& modello);
QString FormattaData(const QDate& valore, const QString& modello);
// Every occurrence of cerca replaced (case-sensitive); an empty cerca leaves the text unchanged.
QString SostituisciTesto(const QString& testo, const QString& cerca, const QString& sostituto);
// The text filled to larghezza with riempi: lato "D" fills on the left (right-aligned), "S" on the
// right (left-aligned). A longer text is returned unchanged (never cut: the caller's field check
// sees the overflow).
QString Allinea(const QString& testo, int larghezza, QChar riempi, const QString& lato);

// ---- SQL literals -----------------------------------------------------------------------------
// The value as an SQL literal of the type code for the dialect. Numbers are converted and written
// with "." (nothing of the text passes through); a blank value of a numeric or date type is NULL.
// Dates: SQLite '2024-01-31', PostgreSQL DATE '2024-01-31', SQL Server CONVERT(DATETIME,'20240131',112).
// Texts: quotes doubled, NUL removed; PostgreSQL with a backslash uses E'...' with backslashes doubled;
// SQL Server N'...'. No text can leave its literal.
QString ValoreSql(const QVariant& valore, int tipo, DialettoSql dialetto);

// ---- Range check ------------------------------------------------------------------------------
// 1 when the from-value exceeds the to-value for the type code (3 whole number, 7 date, 8 text code,
// texts compared ignoring case), else 0. An empty side (blank, 0 for numbers, invalid date) is no limit: 0.
int ControllaIntervallo(const QVariant& da, const QVariant& a, int tipo);

// ---- Windows-1252 -------------------------------------------------------------------------------
// One byte per UTF-16 unit of the text, so a record of 120 characters stays 120 bytes.
// A character outside the code page becomes its plain letter when it is one with accents
// ("ő" -> "o", "Ł" -> "L"), else "?" (a character outside the BMP gives "??").
QByteArray CodificaWindows1252(const QString& testo);
// The same, appended to dest (no buffer of its own); returns the bytes added.
qsizetype AccodaWindows1252(QByteArray& dest, QStringView testo);
QString DecodificaWindows1252(const QByteArray& dati);
// Text quoted in a message: control characters written as \xNN, so that a stray CR, escape
// sequence or binary byte from a file or the database cannot garble a terminal or a window.
QString TestoVisibile(const QString& testo);

// ---- Sound -------------------------------------------------------------------------------------
// The tone of the message window: 8-bit mono 11025 Hz WAV, samples i = 0 .. durata*11025/1000
// (inclusive), value int((sin(2*pi*f*i/11025) + 1) * 128) limited to 255, in a RIFF/"WAVEfmt " container.
QByteArray SintetizzaTono(double frequenza, double durataMs);

// ---- Screen, working files ---------------------------------------------------------------------
// One factor from the two screen ratios (width/800, height/600): the smaller of the two.
double FattoreDaRapporti(float rapportoLarghezza, float rapportoAltezza);
// Prefix of the program's working files: the run's private working folder + "/tlv" + the
// process id (just "tlv" + pid, relative, only when no private folder can be made).
QString PrefissoLavoro();

} // namespace Gen
