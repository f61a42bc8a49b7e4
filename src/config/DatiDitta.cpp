/*
 * Company defaults for a run. ImpostaDefaultDitta reads menu values, personal parameters and the
 * initialisation files through MenuLink and FileIni. It takes the lira and Euro decimals from
 * table Monete with LeggiMoneta, and turns colour texts and the maximise list into numbers and
 * flags. The resulting DatiDitta converts amounts with its stored rate text and operator, and maps
 * stored colour numbers to 0xRRGGBB.
 */
#include "DatiDitta.h"

#include "ConnessioneDb.h"
#include "Database.h"
#include "Gen.h"
#include "IniFile.h"
#include "MenuLink.h"
#include "Query.h"

namespace {

// A blank rate text gives seVuoto instead of being converted, so each direction picks its own
// fallback: 0 for lire into Euro, 1 for Euro into lire.
double tassoCambio(const QString& testo, double seVuoto)
{
    if (testo.trimmed().isEmpty())
        return seVuoto;
    return Gen::ConvertiReale(testo);
}

} // namespace

double DatiDitta::LireInEuro(double importo, bool /*tabella*/, bool arrotonda, std::optional<int> decimali) const
{
    const double cambio = tassoCambio(osCambioLiraEuro, 0);
    double valore = importo;
    // With "/" the amount is divided by the rate, with any other operator multiplied; a rate of 2
    // turns 10 into 5. A zero rate leaves the amount unchanged when dividing.
    if (osOperCambio == QLatin1String("/")) {
        if (cambio != 0)
            valore = valore / cambio;
    } else {
        valore = valore * cambio;
    }
    if (arrotonda)
        valore = Gen::Arrotonda(valore, QStringLiteral("A"), 1, -decimali.value_or(oiDecEuro));
    return valore;
}

double DatiDitta::EuroInLire(double importo, bool /*tabella*/, bool arrotonda, std::optional<int> decimali) const
{
    const double cambio = tassoCambio(osCambioLiraEuro, 1);
    double valore = importo;
    // This mirrors LireInEuro by testing for "*": with the default "/" Euro are multiplied by the
    // rate, and only with "*" are they divided.
    if (osOperCambio == QLatin1String("*")) {
        if (cambio != 0)
            valore = valore / cambio;
    } else {
        valore = valore * cambio;
    }
    if (arrotonda)
        valore = Gen::Arrotonda(valore, QStringLiteral("A"), 1, -decimali.value_or(oiDecLira));
    return valore;
}

quint32 DatiDitta::ColoreRgb(quint32 colore)
{
    // Bit 31 marks a system colour, and then only the low byte picks the case. Example: 0x80000005
    // gives 0xFFFFFF, 0x8000000F gives 0xF0F0F0, 0x80000008 gives black.
    if (colore & 0x80000000u) {
        switch (colore & 0xFFu) {
        case 5: // window background
        case 15: // button face in light themes is close to it
            return colore == 0x8000000Fu ? 0xF0F0F0 : 0xFFFFFF;
        case 8: // window text
            return 0x000000;
        default:
            return 0xFFFFFF;
        }
    }
    // stored as blue-green-red
    return ((colore & 0xFF) << 16) | (colore & 0xFF00) | ((colore >> 16) & 0xFF);
}

// A text starting with "&H" (any case) is read as hexadecimal after every later "&" is dropped;
// any other text goes through Gen::ConvertiReale and is truncated. Only the low 32 bits are kept,
// so "-2147483643" becomes 0x80000005 and "&H00FFFF80" becomes 0x00FFFF80. A hexadecimal text that
// does not parse gives predefinito.
quint32 ColoreDaTesto(const QString& testo, quint32 predefinito)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return predefinito;
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        v = t.mid(2).remove(u'&').toLongLong(&ok, 16);
    else
        v = qint64(Gen::ConvertiReale(t)), ok = true;
    return ok ? quint32(v & 0xFFFFFFFF) : predefinito;
}

QString OverrideFinestra(QString elenco, const QString& terminale)
{
    // The trailing comma makes the last name end with "," like the others. "PC1,PC2" with terminal
    // "pc2" becomes "PC1,PC2," and matches "pc2,", giving "2".
    if (!elenco.endsWith(u','))
        elenco += u',';
    const bool qui = elenco.contains(terminale + u',', Qt::CaseInsensitive)
        || elenco.compare(QLatin1String("tutti,"), Qt::CaseInsensitive) == 0;
    return qui ? QStringLiteral("2") : QString();
}

int LeggiMoneta(Database& db, const QString& connessione, const QString& codice, int& decimali, int& decimaliGest,
    QString& operatore, QString& cee)
{
    Query q;
    const QString k = q.ApriQuery(db, connessione, QString(),
        QStringLiteral("Select * from Monete") + QStringLiteral(" where moneta = ")
            + Gen::ValoreSql(codice, TipoValore::Testo, db.Dialetto(connessione)));
    if (q.NessunaRiga(k)) {
        decimali = 2;
        decimaliGest = 2;
        operatore = QStringLiteral("/");
        cee = QStringLiteral("N");
    } else {
        // A currency row without decimals counts as the usual 2.
        decimali = q.Campo(k, QStringLiteral("NumDec"), 2).toInt();
        decimaliGest = q.Campo(k, QStringLiteral("NumDecGest"), 2).toInt();
        operatore = q.Campo(k, QStringLiteral("Operatore"), QString()).toString();
        cee = q.Campo(k, QStringLiteral("Cee"), QString()).toString();
    }
    q.ChiudiQuery(k);
    return decimali;
}

DatiDitta ImpostaDefaultDitta(MenuLink& menu, Database& db, const QString& connessioneDb, const FileIni& file,
    const QString& separatoreDecimale, ConnessioneDb* connessione)
{
    DatiDitta d;
    auto valore = [&](const char* nome) { return menu.LeggiValore(QString::fromLatin1(nome), {}); };
    auto conDefault = [&](const char* nome, const QString& predefinito) {
        const QString v = valore(nome);
        return Gen::Vuoto(v) ? predefinito : v;
    };
    // 1-2
    d.otDataLavoro = menu.DataLavoro();
    d.osDescAzie = valore("DescAzie");
    d.osMoneta = conDefault("Ditta.Moneta", QStringLiteral("Euro"));
    d.osCodLira = conDefault("Ditta.CodLira", QStringLiteral("L."));
    d.osCodEuro = conDefault("Ditta.CodEuro", QStringLiteral("Euro"));
    d.osOperCambio = conDefault("Ditta.OperCambio", QStringLiteral("/"));
    d.osCambioLiraEuro = conDefault("Ditta.CambioLiraEuro", QStringLiteral("1936,27"));
    // 3
    QString oper, cee;
    LeggiMoneta(db, connessioneDb, d.osCodLira, d.oiDecLira, d.oiDecGestLira, oper, cee);
    LeggiMoneta(db, connessioneDb, d.osCodEuro, d.oiDecEuro, d.oiDecGestEuro, oper, cee);
    // 4
    d.olColErrore = 0x000000FF;
    d.olColNormale = 0x80000005;
    d.olColFocus = ColoreDaTesto(valore("ColBackGotFocus"), 0x00FFFF80);
    d.olColNoFocus = ColoreDaTesto(valore("ColBacklostFocus"), 0x80000005);
    // The "0" default makes a missing ColBackForm come out as 0, which keeps the designed form
    // colour.
    d.olColForm = qint32(ColoreDaTesto(
        LeggiPersonal(menu, QStringLiteral("Tutti"), QStringLiteral("ColBackForm"), QStringLiteral("0")), 0));
    // 5
    d.osMaxForm = OverrideFinestra(
        LeggiPersonal(menu, QStringLiteral("Tutti"), QStringLiteral("Massimizzato"), {}), menu.Terminale());
    // 6
    d.osTastierinoVirgola = LeggiPersonal(menu, QStringLiteral("Tutti"), QStringLiteral("TastierinoVirgola"), {});
    d.osDecodHelpAbil
        = LeggiPersonal(menu, QStringLiteral("Tutti"), QStringLiteral("DecodHelpAbil"), QStringLiteral("N"));
    d.obDecodHelpPersKey
        = LeggiPersonal(menu, QStringLiteral("Tutti"), QStringLiteral("DecodHelpPersKey"), QStringLiteral("N"))
        == QLatin1String("S");
    // The direct connection for the lookup help.
    if (connessione) {
        StatoConnessione& s = connessione->Stato();
        s.ogDaoDitta = ConnessioneDb::ApriDbDao(s.osNomeDb, valore("SqlLogin"), valore("SqlPwd"));
    }
    // 8
    d.osFormatData
        = LeggiIni(file, QStringLiteral("Configurazioni"), QStringLiteral("FormatData"), QStringLiteral("dd/mm/yyyy"));
    d.osSepDec = separatoreDecimale;
    return d;
}
