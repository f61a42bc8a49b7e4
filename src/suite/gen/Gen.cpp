/*
 * General helpers shared by the program's workers and command line: parameter-text parsing, value
 * tests and conversions, path and error texts, range checks and working-file names. The
 * conversions build on each other: ConvertiReale reads texts through NormalizzaNumero,
 * ConvertiNumero and ConvertiIntero truncate and range-limit its result, and Vuoto and
 * ControllaIntervallo judge blankness through them and ConvertiData. DataNulla is the sentinel for
 * an unreadable date throughout. Error texts take the current exception from
 * ErroreTelvar::Corrente, so TestoErroreCorrente must be called inside a catch block.
 */
#include "Gen.h"

#include "CartellaLavoro.h"

#include "ErroreTelvar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

PercorsiSistema PercorsiSistema::Predefiniti()
{
    PercorsiSistema p;
    p.fileInstallazione = QStringLiteral("/etc/telvar/TelvarInst.ini");
    p.cartellaSistema = QStringLiteral("/etc/telvar");
    // Without an application object there is no executable path to ask for, so the current
    // directory stands in.
    p.cartellaProgramma = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    p.cartellaCorrente = QDir::currentPath();
    return p;
}

namespace Gen {

// ---- Parameter texts ----------------------------------------------------------------

namespace {
    const QRegularExpression& InizioParametro()
    {
        // "/X:" at the start of the text or after a blank.
        static const QRegularExpression re(QStringLiteral("(?:^|\\s)/([A-Za-z]):"));
        return re;
    }
} // namespace

QString EstraiParametro(const QString& testo, QChar lettera)
{
    const QChar cercata = lettera.toUpper();
    auto it = InizioParametro().globalMatch(testo);
    while (it.hasNext()) {
        const auto m = it.next();
        // Letters are compared upper-cased, so "/p:" finds the item asked for as 'P' or 'p'.
        if (m.captured(1).at(0).toUpper() != cercata)
            continue;
        const qsizetype inizio = m.capturedEnd(0);
        const auto succ = InizioParametro().match(testo, inizio);
        // The next match starts at its leading blank, so the value stops before it; e.g. in
        // "/P:STA x /F:Frm" the value for P is "STA x".
        const qsizetype fine = succ.hasMatch() ? succ.capturedStart(0) : testo.size();
        // trimmed also removes the blank that separates the value from the next item.
        return testo.mid(inizio, fine - inizio).trimmed();
    }
    return {};
}

QString ComponiParametro(QChar lettera, const QString& valore)
{
    return QStringLiteral("/") + lettera + QStringLiteral(":") + valore;
}

// ---- Tests and conversions --------------------------------------------------------------

bool ENumero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

namespace {
    bool TipoNumerico(int tipo)
    {
        return tipo == TipoValore::Intero || tipo == TipoValore::Lungo || tipo == TipoValore::Singolo
            || tipo == TipoValore::Doppio || tipo == TipoValore::Valuta;
    }

    bool TestoVuoto(const QVariant& v) { return v.toString().trimmed().isEmpty(); }

    // Text to a C-locale number text, or empty when it is not a number.
    QString NormalizzaNumero(QString s)
    {
        // Spaces are removed as well, so "1 234" reads as 1234.
        s = s.trimmed();
        s.remove(QLatin1Char(' '));
        if (s.isEmpty())
            return {};
        const qsizetype virgole = s.count(QLatin1Char(','));
        const qsizetype punti = s.count(QLatin1Char('.'));
        if (virgole && punti) {
            // The later separator is the decimal one: "1.234,5" has its last ',' after its last
            // '.', so '.' is removed and ',' becomes '.', giving "1234.5".
            const bool decimaleVirgola = s.lastIndexOf(QLatin1Char(',')) > s.lastIndexOf(QLatin1Char('.'));
            const QChar decimale = decimaleVirgola ? QLatin1Char(',') : QLatin1Char('.');
            const QChar migliaia = decimaleVirgola ? QLatin1Char('.') : QLatin1Char(',');
            // With both separators, a repeated decimal one is rejected, e.g. "1.234,5,6".
            if (s.count(decimale) > 1)
                return {};
            s.remove(migliaia);
            s.replace(decimale, QLatin1Char('.'));
        } else if (virgole) {
            // One comma is decimal ("1,5" becomes "1.5"); several group thousands ("1,234,567"
            // becomes "1234567").
            if (virgole == 1)
                s.replace(QLatin1Char(','), QLatin1Char('.'));
            else
                s.remove(QLatin1Char(','));
        } else if (punti > 1) {
            s.remove(QLatin1Char('.'));
        }
        // A text still holding letters or stray signs after normalising fails here, so "12ab"
        // gives empty.
        static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        if (!re.match(s).hasMatch())
            return {};
        return s;
    }
} // namespace

bool Vuoto(const QVariant& valore, int tipo)
{
    if (!valore.isValid() || valore.isNull())
        return true;
    if (TipoNumerico(tipo))
        return ENumero(valore) ? valore.toDouble() == 0 : (TestoVuoto(valore) || ConvertiReale(valore) == 0);
    if (tipo == TipoValore::Data)
        return ConvertiData(valore) == DataNulla();
    switch (valore.typeId()) {
    case QMetaType::QDate:
        return !valore.toDate().isValid();
    case QMetaType::QDateTime:
        return !valore.toDateTime().isValid();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return TestoVuoto(valore);
    default:
        return false;
    }
}

bool EsisteFile(const QString& percorso)
{
    if (percorso.trimmed().isEmpty())
        return false;
    const QFileInfo fi(percorso);
    return fi.exists() && !fi.isDir();
}

double ConvertiReale(const QVariant& valore)
{
    if (!valore.isValid() || valore.isNull())
        return 0;
    if (ENumero(valore))
        return valore.toDouble();
    // A true boolean gives -1 and false gives 0.
    if (valore.typeId() == QMetaType::Bool)
        return valore.toBool() ? -1 : 0;
    const QString s = NormalizzaNumero(valore.toString());
    if (s.isEmpty())
        return 0;
    bool ok = false;
    const double d = s.toDouble(&ok);
    // Infinite or NaN results become 0.
    return ok && std::isfinite(d) ? d : 0;
}

qint64 ConvertiNumero(const QVariant& valore)
{
    switch (valore.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        // Signed integer types are returned directly so large values keep full precision instead
        // of passing through a double.
        return valore.toLongLong();
    default:
        break;
    }
    // Unsigned, floating and text values are truncated toward zero: "12,9" gives 12 and "-3.7"
    // gives -3.
    const double d = std::trunc(ConvertiReale(valore));
    // The bound sits just inside the qint64 range (about 9.22e18), so the cast below is always
    // defined; anything beyond gives 0.
    if (d >= 9.2e18 || d <= -9.2e18)
        return 0;
    return static_cast<qint64>(d);
}

int ConvertiIntero(const QVariant& valore)
{
    const qint64 n = ConvertiNumero(valore);
    // Out-of-range values give 0 rather than wrapping: 3000000000 returns 0.
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(n);
}

QDate DataNulla() { return QDate(100, 1, 1); }

QDate ConvertiData(const QVariant& valore)
{
    if (valore.typeId() == QMetaType::QDate)
        return valore.toDate().isValid() ? valore.toDate() : DataNulla();
    if (valore.typeId() == QMetaType::QDateTime)
        return valore.toDateTime().isValid() ? valore.toDateTime().date() : DataNulla();
    const QString s = valore.toString().trimmed();
    if (s.isEmpty())
        return DataNulla();
    auto anno = [](const QString& a) {
        int y = a.toInt();
        // Two-digit years pivot at 30: "29" gives 2029 and "30" gives 1930.
        if (a.size() <= 2)
            y += y < 30 ? 2000 : 1900;
        return y;
    };
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T].*)?$"));
    static const QRegularExpression ita(QStringLiteral("^(\\d{1,2})[-/.](\\d{1,2})[-/.](\\d{4}|\\d{2})(?: .*)?$"));
    static const QRegularExpression compatta(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4}|\\d{2})$"));
    QDate d;
    // ISO is tried first because its four-digit year cannot match the day-first pattern;
    // "31/01/24" then matches ita and gives 2024-01-31.
    if (auto m = iso.match(s); m.hasMatch())
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (auto m2 = ita.match(s); m2.hasMatch())
        d = QDate(anno(m2.captured(3)), m2.captured(2).toInt(), m2.captured(1).toInt());
    else if (auto m3 = compatta.match(s); m3.hasMatch())
        d = QDate(anno(m3.captured(3)), m3.captured(2).toInt(), m3.captured(1).toInt());
    // Impossible dates such as "31/02/2024" produce an invalid QDate and fall back to DataNulla.
    return d.isValid() ? d : DataNulla();
}

QString ComponiPercorso(const QString& nome, const QString& drive, const QString& cartella)
{
    auto pulisci = [](QString s) { return s.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/')); };
    const QString dr = pulisci(drive);
    QString dir = pulisci(cartella);
    const QString n = pulisci(nome);
    QString base = dir;
    // The drive is prefixed only to a relative directory: drive "/srv", directory "dati" and name
    // "a.txt" give "/srv/dati/a.txt", while directory "/etc" ignores the drive.
    if (!dir.startsWith(QLatin1Char('/')) && !dr.isEmpty())
        base = dr + (dir.isEmpty() || dr.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + dir;
    if (n.isEmpty())
        return base;
    if (base.isEmpty())
        return n;
    return base.endsWith(QLatin1Char('/')) ? base + n : base + QLatin1Char('/') + n;
}

QString CartellaSistema(const PercorsiSistema& percorsi) { return percorsi.cartellaSistema; }

// ---- Errors ---------------------------------------------------------------------------------

long NumeroErrore(long numero)
{
    constexpr long erroreOggetto = -2147221504L; // component errors are numbered from here
    // Only the 65536 numbers from the offset up are shifted: offset + 1000 is shown as 1000.
    if (numero >= erroreOggetto && numero < erroreOggetto + 65536)
        return numero - erroreOggetto;
    return numero;
}

QString TestoErrore(const QString& prefisso, long numero, const QString& descrizione, const QString& suffisso)
{
    // A step text that does not end in a blank goes on a line of its own: "...del numeratore"
    // would otherwise run into "Errore(".
    if (!prefisso.isEmpty() && !prefisso.back().isSpace())
        return TestoErrore(prefisso + QStringLiteral("\r\n"), numero, descrizione, suffisso);
    // Here the prefix is empty or ends in a blank; after the recursive call it ends in '\n', which
    // counts as a blank, so the recursion stops after one step.
    return prefisso + QStringLiteral("Errore(") + QString::number(numero) + QStringLiteral("): ") + descrizione
        + suffisso;
}

QString TestoErroreCorrente(const std::optional<QString>& descrizione, std::optional<long> numero,
    const QString& prefisso, const QString& suffisso, bool perMenu)
{
    const ErroreTelvar e = ErroreTelvar::Corrente();
    // An explicit number is used as given; only the number taken from the current error is passed
    // through NumeroErrore.
    const long n = numero ? *numero : NumeroErrore(e.Numero());
    QString d;
    // A supplied description wins in both variants, even an empty one.
    if (descrizione)
        d = *descrizione;
    else if (perMenu)
        d = e.Sorgente().isEmpty() ? e.Descrizione() : e.Sorgente();
    else
        d = e.Sorgente().isEmpty() ? e.Descrizione() : e.Descrizione() + QStringLiteral(" - ") + e.Sorgente();
    return TestoErrore(prefisso, n, d, suffisso);
}

// ---- Texts ------------------------------------------------------------------------------------

QString SostituisciTesto(const QString& testo, const QString& cerca, const QString& sostituto)
{
    // An empty search text is handled here and never passed to replace.
    if (cerca.isEmpty())
        return testo;
    QString r = testo;
    return r.replace(cerca, sostituto);
}

QString Allinea(const QString& testo, int larghezza, QChar riempi, const QString& lato)
{
    if (testo.size() >= larghezza)
        return testo;
    const QString fill(larghezza - testo.size(), riempi);
    // Only "D", ignoring case and blanks, fills on the left; any other side text fills on the
    // right.
    return lato.trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0 ? fill + testo : testo + fill;
}

// ---- Range check ------------------------------------------------------------------------------

int ControllaIntervallo(const QVariant& da, const QVariant& a, int tipo)
{
    switch (tipo) {
    case TipoValore::Data: {
        const QDate d1 = ConvertiData(da), d2 = ConvertiData(a);
        // An unreadable date on either side means no limit, so the range is accepted.
        if (d1 == DataNulla() || d2 == DataNulla())
            return 0;
        return d1 > d2 ? 1 : 0;
    }
    case TipoValore::Testo: {
        const QString t1 = da.toString().trimmed(), t2 = a.toString().trimmed();
        if (t1.isEmpty() || t2.isEmpty())
            return 0;
        return QString::compare(t1, t2, Qt::CaseInsensitive) > 0 ? 1 : 0;
    }
    case TipoValore::Singolo:
    case TipoValore::Doppio:
    case TipoValore::Valuta: {
        if (Vuoto(da, tipo) || Vuoto(a, tipo))
            return 0;
        return ConvertiReale(da) > ConvertiReale(a) ? 1 : 0;
    }
    default: {
        const qint64 n1 = ConvertiNumero(da), n2 = ConvertiNumero(a);
        // Whole-number types treat 0 as an unset side, so a range from 0 is never reported as
        // reversed.
        if (n1 == 0 || n2 == 0)
            return 0;
        return n1 > n2 ? 1 : 0;
    }
    }
}

// ---- Screen, working files ---------------------------------------------------------------------

double FattoreDaRapporti(float rapportoLarghezza, float rapportoAltezza)
{
    const float f = std::min(rapportoLarghezza, rapportoAltezza);
    // A zero or negative ratio falls back to 1.0: (1.6, 1.28) gives 1.28, but (0, 2) gives 1.0.
    return f > 0 ? static_cast<double>(f) : 1.0;
}

QString PrefissoLavoro()
{
    // Calling this creates the run's working folder when it does not exist yet; with pid 4321 the
    // result is "<folder>/tlv4321".
    const QString nome = QStringLiteral("tlv") + QString::number(QCoreApplication::applicationPid());
    const QString cartella = CartellaLavoro::Percorso();
    return cartella.isEmpty() ? nome : cartella + QLatin1Char('/') + nome;
}

QString TestoVisibile(const QString& testo)
{
    QString r;
    r.reserve(testo.size());
    for (QChar c : testo) {
        const char16_t u = c.unicode();
        // C0 controls, DEL and C1 controls are escaped: a CR becomes "\x0D" and U+0085 becomes
        // "\x85".
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            r += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else
            r += c;
    }
    return r;
}

} // namespace Gen
