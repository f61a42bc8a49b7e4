#pragma once
#include <QDate>
#include <QString>
#include <optional>

class Database;
class MenuLink;
struct FileIni;
class ConnessioneDb;

// The company defaults of one run: filled once by ImpostaDefaultDitta and handed to whoever
// needs them (tests build their own).
struct DatiDitta {
    QDate otDataLavoro;
    QString osDescAzie;
    QString osMoneta = QStringLiteral("Euro"); // company currency
    QString osCodLira = QStringLiteral("L.");
    QString osCodEuro = QStringLiteral("Euro");
    QString osOperCambio = QStringLiteral("/"); // "/": Euro = lire / rate
    QString osCambioLiraEuro = QStringLiteral("1936,27");
    int oiDecLira = 2, oiDecGestLira = 2;
    int oiDecEuro = 2, oiDecGestEuro = 2;

    // Colours as the window system's 32-bit numbers (0x80000000 + n = system colour n,
    // otherwise a blue-green-red triple).
    quint32 olColErrore = 0x000000FF;
    quint32 olColNormale = 0x80000005;
    quint32 olColFocus = 0x00FFFF80;
    quint32 olColNoFocus = 0x80000005;
    qint32 olColForm = 0; // 0 = keep the designed colour

    QString osMaxForm; // "2" when the forms open maximised on this terminal
    QString osTastierinoVirgola;
    QString osDecodHelpAbil = QStringLiteral("N");
    bool obDecodHelpPersKey = false;
    QString osFormatData = QStringLiteral("dd/mm/yyyy");
    QString osSepDec; // decimal separator in use

    // Lire into Euro and back with the company's rate and operator; rounded to the given
    // decimals (default: Euro / lira decimals) when arrotonda. The rounding tables are not
    // supported: every caller passes false for tabella.
    double LireInEuro(double importo, bool tabella, bool arrotonda, std::optional<int> decimali = {}) const;
    double EuroInLire(double importo, bool tabella, bool arrotonda, std::optional<int> decimali = {}) const;

    // 0xRRGGBB of a colour number; system colours take the usual light-theme values.
    static quint32 ColoreRgb(quint32 colore);
};

// Decimals of a currency from table Monete (2, 2, "/", "N" when the code is missing).
int LeggiMoneta(Database& db, const QString& connessione, const QString& codice, int& decimali, int& decimaliGest,
    QString& operatore, QString& cee);

// The window-state override: "2" when the list (personal "Massimizzato") names the terminal
// followed by "," or is "tutti", ignoring case; empty otherwise.
QString OverrideFinestra(QString elenco, const QString& terminale);

// A colour value of the menu ("16777088", "-2147483643", "&H00FFFF80") as a 32-bit number;
// predefinito when blank.
quint32 ColoreDaTesto(const QString& testo, quint32 predefinito);

// Company defaults, run once at start-up. The database, menu and file errors propagate.
// connessione may be null (no direct connection is then opened for the lookup help).
DatiDitta ImpostaDefaultDitta(MenuLink& menu, Database& db, const QString& connessioneDb, const FileIni& file,
    const QString& separatoreDecimale, ConnessioneDb* connessione = nullptr);
