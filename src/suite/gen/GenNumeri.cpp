// Rounding, money, number and date formats, the tone of the message window.
#include "Gen.h"

#include <QLocale>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <string>

namespace Gen {

namespace {

    // Vicino rounds up when the first dropped digit is 5 or more. Eccesso rounds up when any
    // dropped digit is not zero. Difetto drops the digits. "Up" means away from zero, since
    // rounding works on the magnitude.
    enum class Modo { Vicino, Eccesso, Difetto };

    Modo LeggiModo(const QString& modo)
    {
        // Case and surrounding spaces are ignored. Any other text, empty included, means Vicino.
        const QString m = modo.trimmed().toUpper();
        if (m == QLatin1String("E"))
            return Modo::Eccesso;
        if (m == QLatin1String("D"))
            return Modo::Difetto;
        return Modo::Vicino;
    }

    // Rounds |valore| * 10^decimali to a whole number working on the decimal digits of the shortest
    // text that reads back as the same double, so the decision at the half is the one a person
    // makes on the written amount, not on its binary approximation. Returns false on overflow.
    bool ArrotondaDecimale(double valore, int decimali, Modo modo, qint64& risultato)
    {
        risultato = 0;
        if (!std::isfinite(valore))
            return false;
        if (valore == 0)
            return true;
        char buf[64];
        // Gives the shortest round-trip text in scientific form for the magnitude, e.g. 2.675
        // becomes "2.675e+00". The sign is put back at the end.
        const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valore), std::chars_format::scientific);
        const std::string s(buf, r.ptr);
        const auto e = s.find('e');
        std::string cifre;
        // Collects the mantissa digits without the point, e.g. "2675" with esponente 0.
        for (size_t i = 0; i < e; ++i)
            if (s[i] != '.')
                cifre += s[i];
        const int esponente = std::stoi(s.substr(e + 1));
        // value = 0.d1d2d3... * 10^(esponente + 1); digits kept = those before the unit of the result.
        const int intere = esponente + 1 + decimali; // digits of cifre that form the whole result
        unsigned long long q = 0;
        bool restoNonZero = false;
        int primaScartata = 0;
        // More than 19 kept digits could overflow the unsigned 64-bit accumulator.
        if (intere > 19)
            return false;
        // Pads with zeros when the value has fewer significant digits than the result needs. For
        // example, 1500 with 2 decimals gives cifre "15" and intere 6, so q = 150000.
        for (int i = 0; i < std::max<int>(intere, 0); ++i) {
            const int c = i < static_cast<int>(cifre.size()) ? cifre[i] - '0' : 0;
            q = q * 10 + c;
        }
        // Traces 2.675 with 2 decimals: intere = 3, q = 267, and the digit at index 3 is 5. Vicino
        // therefore gives 268. For 0.004 with 2 decimals, intere = 0, q = 0 and the first dropped
        // digit is 4, giving 0.
        for (int i = std::max(intere, 0); i < static_cast<int>(cifre.size()); ++i) {
            const int c = cifre[i] - '0';
            if (i == intere)
                primaScartata = c;
            if (c)
                restoNonZero = true;
        }
        // For example, 0.0004 with 2 decimals has intere -1: Vicino gives 0, while Eccesso still
        // sees a nonzero remainder and gives 1.
        if (intere < 0)
            primaScartata = 0; // the first dropped digit is a leading zero
        bool su = false;
        switch (modo) {
        case Modo::Vicino:
            su = primaScartata >= 5;
            break;
        case Modo::Eccesso:
            su = restoNonZero;
            break;
        case Modo::Difetto:
            su = false;
            break;
        }
        if (su)
            ++q;
        // A 19-digit q, or q after the increment, can exceed the qint64 range.
        if (q > static_cast<unsigned long long>(std::numeric_limits<qint64>::max()))
            return false;
        // Negative values round symmetrically: -2.675 gives -268.
        risultato = valore < 0 ? -static_cast<qint64>(q) : static_cast<qint64>(q);
        return true;
    }

    double Potenza10(int n)
    {
        // Powers of ten up to 10^22 are exact doubles. A negative n returns the reciprocal of the
        // exact power.
        double p = 1;
        for (int i = 0; i < std::abs(n); ++i)
            p *= 10;
        return n < 0 ? 1 / p : p;
    }

} // namespace

double Arrotonda(double valore, const QString& modo, int passo, int potenza)
{
    const Modo m = LeggiModo(modo);
    // Step 0 or 1 rounds to a unit of 10^potenza. For example, potenza -2 keeps two decimals, and
    // potenza 3 turns 1234.5 into 1 × 1000 = 1000. On overflow or a non-finite input, the value
    // comes back unchanged.
    if (passo == 1 || passo == 0) {
        qint64 unita = 0;
        if (!ArrotondaDecimale(valore, -potenza, m, unita))
            return valore;
        // units / 10^d: both exact, so the division gives the double nearest the rounded value.
        return potenza <= 0 ? static_cast<double>(unita) / Potenza10(-potenza)
                            : static_cast<double>(unita) * Potenza10(potenza);
    }
    // Other steps count how many passo × 10^potenza fit, round that count and multiply back. For
    // example, passo 5 and potenza -2 turn 1.23 into 24.6, then 25, then 1.25. The half is decided
    // on the quotient's shortest text.
    const double q = passo * Potenza10(potenza);
    const double x = valore / q;
    qint64 n = 0;
    if (!ArrotondaDecimale(x, 0, m, n))
        return valore;
    return static_cast<double>(n) * q;
}

qint64 ImportoInUnita(double importo, int decimali)
{
    qint64 unita = 0;
    // A failed rounding leaves unita at 0, so a non-finite or overflowing amount becomes 0. For
    // example, 12.345 with 2 decimals gives 1235.
    ArrotondaDecimale(importo, decimali, Modo::Vicino, unita);
    return unita;
}

QString UnitaInTesto(qint64 unita, int decimali, const QString& separatore, bool migliaia)
{
    const bool negativo = unita < 0;
    // Negates in unsigned arithmetic so the most negative qint64 still yields its magnitude.
    QString cifre
        = QString::number(negativo ? -static_cast<unsigned long long>(unita) : static_cast<unsigned long long>(unita));
    // Pads so at least one integer digit stays. For example, 5 with 2 decimals becomes "005",
    // which splits into "0" and "05".
    if (decimali > 0 && cifre.size() <= decimali)
        cifre = QString(decimali + 1 - cifre.size(), QLatin1Char('0')) + cifre;
    QString intera = decimali > 0 ? cifre.left(cifre.size() - decimali) : cifre;
    const QString frazione = decimali > 0 ? cifre.right(decimali) : QString();
    if (migliaia) {
        // The thousands mark is the opposite of the decimal separator: "." when the decimal
        // separator is ",", and "," otherwise.
        const QString sepMigliaia = separatore == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
        // Inserts marks from the right every three digits: "1234567" becomes "1234,567" and then
        // "1,234,567".
        for (qsizetype i = intera.size() - 3; i > 0; i -= 3)
            intera.insert(i, sepMigliaia);
    }
    QString r = negativo ? QStringLiteral("-") : QString();
    r += intera;
    if (decimali > 0)
        r += separatore + frazione;
    return r;
}

QString SeparatoreDecimale() { return QLocale::system().decimalPoint(); }

QString FormattaNumero(double importo, int decimali, const QString& modelloIntero, const QString& separatore)
{
    const int d = std::max(decimali, 0);
    const QString sep = separatore.isEmpty() ? SeparatoreDecimale() : separatore;
    // Negative decimali count as 0, and an empty separator takes the system locale's. Any comma in
    // the integer pattern turns grouping on. For example, 1234.5 with 2 decimals, "#,##0" and ","
    // gives "1.234,50".
    return UnitaInTesto(ImportoInUnita(importo, d), d, sep, modelloIntero.contains(QLatin1Char(',')));
}

// ---- Dates --------------------------------------------------------------------------------------

QString FormattaData(const QDateTime& valore, const QString& modello)
{
    // An invalid value formats as an empty string.
    if (!valore.isValid() || !valore.date().isValid())
        return {};
    static const char* const mesi[] = { "gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio",
        "agosto", "settembre", "ottobre", "novembre", "dicembre" };
    static const char* const giorni[]
        = { "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica" };
    const QDate d = valore.date();
    const QTime t = valore.time();
    auto due = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString r;
    bool dopoOra = false;
    // The pattern is read in runs of one letter, ignoring case, and the run length picks the form:
    // "dd" is a two-digit day, "ddd" the first three letters of the day name, "dddd" the full
    // name.
    for (qsizetype i = 0; i < modello.size();) {
        const QChar c = modello.at(i).toLower();
        qsizetype n = 1;
        while (i + n < modello.size() && modello.at(i + n).toLower() == c)
            ++n;
        const QString gruppo = modello.mid(i, n);
        i += n;
        switch (c.unicode()) {
        case 'd':
            if (n == 1)
                r += QString::number(d.day());
            else if (n == 2)
                r += due(d.day());
            else if (n == 3)
                r += QString::fromUtf8(giorni[d.dayOfWeek() - 1]).left(3);
            else
                r += QString::fromUtf8(giorni[d.dayOfWeek() - 1]);
            dopoOra = false;
            break;
        case 'm':
            // "m" or "mm" means minutes only right after an hour run. Other letters (d, m, y)
            // reset this, while separators and 'n'/'s' do not, so "hh:mm" prints minutes. 'n'
            // always means minutes.
            if (dopoOra && n <= 2)
                r += n == 1 ? QString::number(t.minute()) : due(t.minute());
            else if (n == 1)
                r += QString::number(d.month());
            else if (n == 2)
                r += due(d.month());
            else if (n == 3)
                r += QString::fromLatin1(mesi[d.month() - 1]).left(3);
            else
                r += QString::fromLatin1(mesi[d.month() - 1]);
            dopoOra = false;
            break;
        case 'y':
            // One or two letters give the year modulo 100 with two digits; three or more give the
            // full year.
            r += n <= 2 ? due(d.year() % 100) : QString::number(d.year());
            dopoOra = false;
            break;
        case 'h':
            r += n == 1 ? QString::number(t.hour()) : due(t.hour());
            dopoOra = true;
            break;
        case 'n':
            r += n == 1 ? QString::number(t.minute()) : due(t.minute());
            break;
        case 's':
            r += n == 1 ? QString::number(t.second()) : due(t.second());
            break;
        default:
            // Any other run is copied as written.
            r += gruppo;
        }
    }
    return r;
}

QString FormattaData(const QDate& valore, const QString& modello)
{
    // A date has no zone: as UTC it needs no time-zone lookup per call (the bills list formats
    // three dates a row) and never falls into a local daylight-saving gap at midnight.
    return FormattaData(QDateTime(valore, QTime(0, 0), Qt::UTC), modello);
}

// ---- Sound ----------------------------------------------------------------------------------------

QByteArray SintetizzaTono(double frequenza, double durataMs)
{
    // Produces 8-bit mono PCM WAV data at 11025 Hz with floor(ms × 11025 / 1000) + 1 samples. For
    // example, 100 ms gives 1102.5, floored to 1102, so 1103 samples.
    constexpr int campioniAlSecondo = 11025;
    const double ultimo = std::max(durataMs, 0.0) * campioniAlSecondo / 1000.0;
    const quint32 n = static_cast<quint32>(std::floor(ultimo)) + 1;
    QByteArray wav;
    // The header written below is 44 bytes.
    wav.reserve(44 + static_cast<qsizetype>(n));
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF", 4);
    // The RIFF size counts everything after its own field: 36 header bytes plus the data.
    u32(36 + n);
    wav.append("WAVEfmt ", 8);
    u32(16); // fmt chunk size
    u16(1); // PCM
    u16(1); // mono
    u32(campioniAlSecondo); // sample rate
    // With one byte per sample, bytes per second equal the sample rate.
    u32(campioniAlSecondo); // bytes per second
    u16(1); // block align
    u16(8); // bits per sample
    wav.append("data", 4);
    u32(n);
    for (quint32 i = 0; i < n; ++i) {
        // 8-bit PCM is unsigned, so the sine is shifted to 0..256 around 128. The min keeps the
        // peak of 256 at 255.
        const double s = (std::sin(2 * M_PI * frequenza * i / campioniAlSecondo) + 1) * 128;
        wav.append(static_cast<char>(static_cast<quint8>(std::min(255, static_cast<int>(s)))));
    }
    return wav;
}

} // namespace Gen
