// Windows-1252 (the "ANSI" code page of the bank file and of the settings files written on Windows).
#include "Gen.h"

#include <array>

namespace Gen {

namespace {

    // Bytes 0x80..0x9F. The five bytes the code page leaves undefined read as the C1 control of the
    // same number (as Windows does), so any file reads and writes back unchanged.
    constexpr std::array<char16_t, 32> alti = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
        0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
        0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

    int ByteDi(char16_t c)
    {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            return c;
        for (size_t i = 0; i < alti.size(); ++i)
            if (alti[i] == c)
                return static_cast<int>(0x80 + i);
        return -1;
    }

    // Letters without a decomposition that still have an obvious plain letter.
    char Semplice(char16_t c)
    {
        switch (c) {
        case 0x0141:
            return 'L'; // Ł
        case 0x0142:
            return 'l'; // ł
        case 0x0110:
            return 'D'; // Đ
        case 0x0111:
            return 'd'; // đ
        case 0x0126:
            return 'H'; // Ħ
        case 0x0127:
            return 'h'; // ħ
        case 0x0131:
            return 'i'; // ı
        case 0x0166:
            return 'T'; // Ŧ
        case 0x0167:
            return 't'; // ŧ
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2212:
            return '-';
        case 0x2000:
        case 0x2001:
        case 0x2002:
        case 0x2003:
        case 0x2004:
        case 0x2005:
        case 0x2006:
        case 0x2007:
        case 0x2008:
        case 0x2009:
        case 0x200A:
        case 0x202F:
            return ' ';
        default:
            return 0;
        }
    }

    char Sostituto(QChar c)
    {
        if (c.isSurrogate())
            return '?';
        if (const char s = Semplice(c.unicode()))
            return s;
        // An accented letter decomposes into its base letter followed by marks: keep the base.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        if (d.size() > 1) {
            bool soloSegni = true;
            for (qsizetype i = 1; i < d.size(); ++i)
                soloSegni = soloSegni && d.at(i).isMark();
            const int b = ByteDi(d.at(0).unicode());
            if (soloSegni && b >= 0x20 && b < 0x7F)
                return static_cast<char>(b);
        }
        return '?';
    }

} // namespace

QByteArray CodificaWindows1252(const QString& testo)
{
    QByteArray r;
    AccodaWindows1252(r, testo);
    return r;
}

qsizetype AccodaWindows1252(QByteArray& dest, QStringView testo)
{
    // One character is one byte: the room is taken once and filled in place.
    const qsizetype inizio = dest.size();
    dest.resize(inizio + testo.size());
    char* p = dest.data() + inizio;
    for (const QChar c : testo) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *p++ = static_cast<char>(u);
            continue;
        }
        const int b = ByteDi(u);
        *p++ = b >= 0 ? static_cast<char>(b) : Sostituto(c);
    }
    return testo.size();
}

QString DecodificaWindows1252(const QByteArray& dati)
{
    QString r;
    r.reserve(dati.size());
    for (const char ch : dati) {
        const auto b = static_cast<unsigned char>(ch);
        r.append(b >= 0x80 && b < 0xA0 ? QChar(alti[b - 0x80]) : QChar(b));
    }
    return r;
}

} // namespace Gen
