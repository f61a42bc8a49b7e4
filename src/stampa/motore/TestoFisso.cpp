/*
 * Lays out fixed-width text for character printers: fields placed on lines of a set width, control
 * sequences turned into bytes, and pages assembled into one byte stream. ComponiRiga sorts a
 * line's fields, works out where each starts, how far each may run before the next one, and writes
 * them, shortening labels while the line is too long. Sequenza reads a control sequence either as
 * decimal codes or as text with escapes. Composizione counts the pages it writes: Inizio comes
 * first, Pagina once per report page, splitting a page longer than its body, and Fine last.
 */
#include "TestoFisso.h"

#include "Gen.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace TestoFisso {

int Colonna(double mm, double larghezza, int colonne)
{
    // A width or a column count that is not positive gives column 0 rather than a division by
    // zero. For example, 50 mm on a 200 mm line of 80 columns gives 50 / 200 * 80 = 20; a negative
    // position is raised to 0.
    if (larghezza <= 0 || colonne <= 0)
        return 0;
    return std::max(0, int(std::lround(mm / larghezza * colonne)));
}

namespace {

    // A field written whole (a number, a right-aligned field, a single word such as a date or a code).
    bool Intero(const CampoFisso& c)
    {
        // A label such as "Totale generale" has a blank and may be cut at the next field; a code
        // or a date without blanks is never cut.
        return c.numero || c.allineamento == 'D' || !c.testo.trimmed().contains(QLatin1Char(' '));
    }

    // Where each field starts when aligned in its column's room.
    std::vector<int> Inizi(const std::vector<CampoFisso>& campi)
    {
        std::vector<int> inizi;
        inizi.reserve(campi.size());
        for (const CampoFisso& c : campi) {
            // The room is at least 1, even for a field whose a does not exceed da; it is used only
            // for centring.
            const int spazio = std::max(1, c.a - c.da);
            const int lung = int(c.testo.size());
            int inizio = c.da;
            // Numbers are right-aligned unless centred, and no start falls before da. For room
            // [10, 20) and "123,45" (6 characters): right-aligned 20 - 6 = 14, centred 10 + (10 -
            // 6) / 2 = 12.
            if (c.allineamento == 'D' || (c.numero && c.allineamento != 'C'))
                inizio = std::max(c.da, c.a - lung);
            else if (c.allineamento == 'C')
                inizio = c.da + std::max(0, (spazio - lung) / 2);
            inizi.push_back(inizio);
        }
        return inizi;
    }

    // The characters field i may use up to the blank before the next field; -1: no limit.
    int Limite(const std::vector<CampoFisso>& campi, const std::vector<int>& inizi, size_t i)
    {
        if (Intero(campi[i]) || i + 1 >= campi.size())
            return -1;
        // One blank is kept before the next field: starts 10 and 20 give 9 characters. A limit
        // below 1 means no cut; Componi then pushes the next field right.
        const int limite = inizi[i + 1] - 1 - inizi[i];
        return limite >= 1 ? limite : -1;
    }

    // The line, field i kept to its limit plus extra[i] characters.
    QString Componi(QString riga, const std::vector<CampoFisso>& campi, const std::vector<int>& inizi,
        const std::vector<int>& extra)
    {
        for (size_t i = 0; i < campi.size(); ++i) {
            QString testo = campi[i].testo;
            // extra lets a label run past its limit by that many characters.
            if (const int limite = Limite(campi, inizi, i); limite >= 0 && testo.size() > limite + extra[i])
                testo.truncate(limite + extra[i]);
            // The first free column is the line's length, plus one blank unless the line is empty
            // or ends in a blank. A 15-character line not ending in a blank moves a field meant
            // for column 12 to column 16.
            const int libero = int(riga.size()) + (riga.isEmpty() || riga.endsWith(QLatin1Char(' ')) ? 0 : 1);
            const int inizio = std::max(inizi[i], libero);
            if (int(riga.size()) < inizio)
                riga += QString(inizio - int(riga.size()), QLatin1Char(' '));
            riga += testo;
        }
        return riga;
    }

} // namespace

QString ComponiRiga(QString riga, std::vector<CampoFisso> campi, int colonne)
{
    // The stable sort keeps fields with the same da in the order given; Inizi, Limite and Componi
    // expect fields left to right.
    std::stable_sort(campi.begin(), campi.end(), [](const CampoFisso& x, const CampoFisso& y) { return x.da < y.da; });
    const std::vector<int> inizi = Inizi(campi);
    // A label before an amount ("Totale 31/07/2025", then the total) keeps its words while the line
    // has room: the amount moves right instead. Without room it gives way as far as needed, at most
    // back to the blank before the amount.
    std::vector<int> extra(campi.size(), 0);
    std::vector<size_t> etichette;
    for (size_t i = 0; i + 1 < campi.size(); ++i) {
        const int limite = Limite(campi, inizi, i);
        if (limite >= 0 && campi[i].testo.size() > limite
            && (campi[i + 1].numero || campi[i + 1].allineamento == 'D')) {
            // The label may overflow by its whole excess: "Totale generale" (15 characters) with a
            // limit of 9 gets extra 6.
            extra[i] = int(campi[i].testo.size()) - limite;
            etichette.push_back(i);
        }
    }
    QString composta = Componi(riga, campi, inizi, extra);
    // colonne 0 sets no limit. Each pass lowers an extra or drops a label, so the loop ends; a
    // line still too long once no label is left is returned as it is.
    while (colonne > 0 && composta.size() > colonne && !etichette.empty()) {
        // The rightmost label gives way first, by what the line is over.
        const size_t i = etichette.back();
        // Line of 86 characters, colonne 80, extra 6: the extra drops to 0 and the label is
        // removed. With extra 4 it drops by min(4, 6) = 4 and the next label to the left gives way
        // next.
        extra[i] -= std::min(extra[i], int(composta.size()) - colonne);
        if (extra[i] == 0)
            etichette.pop_back();
        composta = Componi(riga, campi, inizi, extra);
    }
    return composta;
}

QByteArray Sequenza(const QString& testo, QString* errore)
{
    const QString s = testo.trimmed();
    if (s.isEmpty())
        return {};
    // Text starting with a digit and holding only digits, blanks, commas and semicolons is read as
    // decimal codes: "27,15" gives the bytes 27 and 15.
    static const QRegularExpression soloCodici(QStringLiteral("^[0-9][0-9 ,;]*$"));
    QByteArray out;
    auto sbaglia = [&](const QString& cosa) {
        if (errore)
            *errore = QStringLiteral("Sequenza di controllo non valida \"%1\": %2").arg(testo, cosa);
        return QByteArray();
    };
    if (soloCodici.match(s).hasMatch()) {
        for (const QString& p : s.split(QRegularExpression(QStringLiteral("[ ,;]+")), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int v = p.toInt(&ok);
            // The parts hold only digits here, so a code like "300" is what fails the range check.
            if (!ok || v < 0 || v > 255)
                return sbaglia(QStringLiteral("il codice %1 non è tra 0 e 255").arg(p));
            out.append(char(v));
        }
        return out;
    }
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('\\')) {
            // Any other character up to 255 is written as its own code; one above 255 cannot be a
            // single byte.
            if (c.unicode() > 255)
                return sbaglia(QStringLiteral("il carattere \"%1\" non è un byte").arg(c));
            out.append(char(c.unicode()));
            continue;
        }
        // A backslash as the last character has no code after it.
        if (++i >= s.size())
            return sbaglia(QStringLiteral("\"\\\" finale senza codice"));
        const QChar e = s.at(i);
        switch (e.toLatin1()) {
        case 'e':
        case 'E':
            out.append('\x1b');
            break;
        case 'f':
            out.append('\f');
            break;
        case 'r':
            out.append('\r');
            break;
        case 'n':
            out.append('\n');
            break;
        case 't':
            out.append('\t');
            break;
        case '\\':
            out.append('\\');
            break;
        case 'x':
        case 'X': {
            int n = 0;
            QString cifre;
            // At most two hex digits are read: "\x1B0" gives ESC followed by the character "0".
            while (n < 2 && i + 1 < s.size() && QStringLiteral("0123456789abcdefABCDEF").contains(s.at(i + 1))) {
                cifre += s.at(++i);
                ++n;
            }
            if (cifre.isEmpty())
                return sbaglia(QStringLiteral("\"\\x\" senza cifre esadecimali"));
            out.append(char(cifre.toInt(nullptr, 16)));
            break;
        }
        case '0': {
            QString cifre;
            // After "\0" up to three more octal digits are read: "\033" gives 27, "\0" alone gives
            // 0, "\0777" (511) is refused.
            while (cifre.size() < 3 && i + 1 < s.size() && s.at(i + 1) >= QLatin1Char('0')
                && s.at(i + 1) <= QLatin1Char('7'))
                cifre += s.at(++i);
            const int v = cifre.isEmpty() ? 0 : cifre.toInt(nullptr, 8);
            if (v > 255)
                return sbaglia(QStringLiteral("il codice ottale \\0%1 supera 255").arg(cifre));
            out.append(char(v));
            break;
        }
        default:
            return sbaglia(
                QStringLiteral("escape \"\\%1\" sconosciuto (\\xHH, \\0ooo, \\e, \\f, \\r, \\n, \\t, \\\\)").arg(e));
        }
    }
    return out;
}

Composizione::Composizione(Impostazioni imp)
    : m_imp(std::move(imp))
{
}

QString Composizione::Controlla(const Impostazioni& imp)
{
    if (imp.colonne <= 0)
        return QStringLiteral("Numero di colonne non valido (%1)").arg(imp.colonne);
    if (imp.righe <= 0)
        return QStringLiteral("Numero di righe per pagina non valido (%1)").arg(imp.righe);
    // At least one line of each page must be left between the top and bottom blank lines.
    if (imp.mrAlt < 0 || imp.mrBas < 0 || imp.righe - imp.mrAlt - imp.mrBas < 1)
        return QStringLiteral("Righe vuote in alto (%1) e in basso (%2) non lasciano spazio in una pagina di %3 righe")
            .arg(imp.mrAlt)
            .arg(imp.mrBas)
            .arg(imp.righe);
    return {};
}

// Without compressed print the stream has no opening sequence.
QByteArray Composizione::Inizio() const { return m_imp.compresso ? m_imp.inizioCompresso : QByteArray(); }

QByteArray Composizione::UnaPagina(const std::vector<QString>& righe, size_t da, size_t a)
{
    QByteArray out;
    // A form feed goes before every page but the first; the last page's feed, if any, comes from
    // Fine.
    if (m_pagine > 0)
        out.append('\f');
    ++m_pagine;
    for (int i = 0; i < m_imp.mrAlt; ++i)
        out.append("\r\n");
    for (size_t i = da; i < a; ++i) {
        QString r = righe[i];
        if (r.size() > m_imp.colonne)
            r.truncate(m_imp.colonne);
        // Blanks at the end are dropped after cutting to colonne, so no line ends in padding.
        while (r.endsWith(QLatin1Char(' ')))
            r.chop(1);
        out.append(Gen::CodificaWindows1252(r));
        out.append("\r\n");
    }
    for (int i = 0; i < m_imp.mrBas; ++i)
        out.append("\r\n");
    return out;
}

QByteArray Composizione::Pagina(const std::vector<QString>& righe)
{
    // The floor of 1 keeps a page body even for settings that did not pass Controlla.
    const size_t corpo = size_t(std::max(1, m_imp.righe - m_imp.mrAlt - m_imp.mrBas));
    QByteArray out;
    size_t da = 0;
    // The do-while writes at least one page, margins only, for an empty list. With 66 lines, mrAlt
    // 3 and mrBas 3 the body is 60: 130 lines give pages of 60, 60 and 10.
    do {
        const size_t a = std::min(righe.size(), da + corpo);
        out.append(UnaPagina(righe, da, a));
        da = a;
    } while (da < righe.size());
    return out;
}

QByteArray Composizione::Fine(bool avanzaFoglio) const
{
    QByteArray out;
    // The closing form feed is written only after at least one page.
    if (avanzaFoglio && m_pagine > 0)
        out.append('\f');
    if (m_imp.compresso)
        out.append(m_imp.fineCompresso);
    return out;
}

} // namespace TestoFisso
