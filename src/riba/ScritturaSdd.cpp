/*
 * Builds a CBI SEPA Direct Debit request message in XML from the batch's receivables, along with
 * the operator's report of everything that was refused, altered or doubtful. The free functions in
 * Sdd map text to the SEPA character set, compute and check ISO 7064 mod 97 check digits, convert
 * amounts and find TARGET business days. A ScritturaSdd builds its message id when constructed.
 * Inizia then checks the creditor data taken from the first receivable. Aggiungi checks each
 * receivable and files it under its collection date and sequence type. Scrivi comes last, because
 * its header counts and totals come from what Aggiungi accumulated.
 */
#include "ScritturaSdd.h"

#include "ControlloCbi.h"
#include "ErroreTelvar.h"

#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

namespace Sdd {

namespace {

    // The SEPA Latin set tested one UTF-16 unit at a time: unaccented letters, figures, / - ? : (
    // ) . , ' + and space, so any accented letter falls outside it.
    bool NelSet(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' || u == '-'
            || u == '?' || u == ':' || u == '(' || u == ')' || u == '.' || u == ',' || u == '\'' || u == '+'
            || u == ' ';
    }

    // Letters that do not decompose into a plain letter and an accent.
    QString Sostituto(QChar c)
    {
        // An empty result means no fixed replacement, and TestoSepa goes on to try the
        // decomposition. These are mostly letters and punctuation that NFD leaves whole, such as ø
        // or ß.
        switch (c.unicode()) {
        case u'&':
            return QStringLiteral("+");
        case u'\u00df':
            return QStringLiteral("ss");
        case u'\u00e6':
            return QStringLiteral("ae");
        case u'\u00c6':
            return QStringLiteral("AE");
        case u'\u0153':
            return QStringLiteral("oe");
        case u'\u0152':
            return QStringLiteral("OE");
        case u'\u00f8':
            return QStringLiteral("o");
        case u'\u00d8':
            return QStringLiteral("O");
        case u'\u0142':
            return QStringLiteral("l");
        case u'\u0141':
            return QStringLiteral("L");
        case u'\u0111':
            return QStringLiteral("d");
        case u'\u0110':
            return QStringLiteral("D");
        case u'\u2018':
        case u'\u2019':
        case u'`':
        case u'\u00b4':
        case u'"':
        case u'\u201c':
        case u'\u201d':
            return QStringLiteral("'");
        case u'\u2013':
        case u'\u2014':
        case u'_':
            return QStringLiteral("-");
        case u';':
            return QStringLiteral(",");
        case u'\t':
        case u'\r':
        case u'\n':
        case u'\u00a0':
            return QStringLiteral(" ");
        default:
            return {};
        }
    }

    // Only capitals count as letters here, so lowercase gives -1 and callers must upper-case
    // first.
    int Valore(QChar c)
    {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return c.unicode() - 'A' + 10;
        return -1;
    }

    // ISO 7064 mod 97 of a text of digits and capital letters (letters count as 10-35); -1 when
    // another character is met.
    int Mod97(const QString& s)
    {
        // A letter adds two decimal digits, hence the factor of 100. For "IT00": I=18 gives r=18,
        // T=29 gives 1829 % 97 = 83, then 830 % 97 = 54 and 540 % 97 = 55. An empty text gives 0.
        int r = 0;
        for (QChar c : s) {
            const int v = Valore(c);
            if (v < 0)
                return -1;
            r = v > 9 ? (r * 100 + v) % 97 : (r * 10 + v) % 97;
        }
        return r;
    }

} // namespace

// Each character is kept if it is in the set, replaced by Sostituto, reduced to its NFD base
// letter, or else written as "." and copied into altri. For example, "Città & Co" becomes "Citta +
// Co". The result can be longer than the input (ß gives "ss"), so callers cut after mapping.
QString TestoSepa(const QString& testo, QString* altri)
{
    QString r;
    r.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (NelSet(c)) {
            r += c;
            continue;
        }
        if (const QString s = Sostituto(c); !s.isEmpty()) {
            r += s;
            continue;
        }
        // An accented letter: its base letter, when that is a plain one.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        // A size above 1 means the character really decomposed. Its first unit must be a plain
        // letter, so a character that decomposes into a non-letter still becomes ".".
        if (!d.isEmpty() && d.size() > 1 && NelSet(d[0]) && d[0].isLetter()) {
            r += d[0];
            continue;
        }
        if (altri) {
            if (c.isHighSurrogate() && i + 1 < testo.size())
                *altri += testo.mid(i, 2);
            else
                *altri += c;
        }
        // A surrogate pair gives a single "." and is reported as a single character.
        if (c.isHighSurrogate() && i + 1 < testo.size() && testo[i + 1].isLowSurrogate())
            ++i;
        r += QLatin1Char('.');
    }
    return r;
}

// Spaces and case are ignored. The form is two letters and two check digits, then three characters
// left out of the check, then the national part. The check moves country and check digits after
// the national part and needs mod 97 to equal 1.
bool IdCreditoreValido(const QString& grezzo)
{
    QString id = grezzo.toUpper();
    id.remove(QLatin1Char(' '));
    if (id.size() < 8 || id.size() > 35)
        return false;
    for (QChar c : id)
        if (Valore(c) < 0)
            return false;
    if (!id[0].isLetter() || !id[1].isLetter() || !id[2].isDigit() || !id[3].isDigit())
        return false;
    // mid(7) skips the three characters at positions 4 to 6, as the check requires.
    return Mod97(id.mid(7) + id.left(4)) == 1;
}

QString IdCreditore(const QString& paese, const QString& codiceAttivita, const QString& nazionale)
{
    // The check digits are 98 minus the mod 97 of national part, country and "00". For example, r
    // = 55 gives "43", and a one-digit result is padded with a leading zero.
    const int r = Mod97(nazionale.toUpper() + paese.toUpper() + QStringLiteral("00"));
    return paese.toUpper() + QString::number(98 - r).rightJustified(2, QLatin1Char('0')) + codiceAttivita.toUpper()
        + nazionale.toUpper();
}

// Eight or eleven capitals and figures, with positions 4 and 5 (the country) letters only.
// Lowercase fails.
bool BicValido(const QString& bic)
{
    if (bic.size() != 8 && bic.size() != 11)
        return false;
    for (int i = 0; i < bic.size(); ++i) {
        const QChar c = bic[i];
        const bool lettera = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool cifra = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if ((i == 4 || i == 5) ? !lettera : !(lettera || cifra))
            return false;
    }
    return true;
}

// Cents to "units.cents": 12345 gives "123.45" and 5 gives "0.05". Callers pass non-negative
// values; Aggiungi applies qAbs and writes the sign itself.
QString Importo(qint64 c)
{
    return QString::number(c / 100) + QLatin1Char('.') + QString::number(c % 100).rightJustified(2, QLatin1Char('0'));
}

// Returns -1 for anything but plain digits with an optional point and one or two decimals. "12.3"
// gives 1230 and "12" gives 1200, while "12.", ".5", "1.234", "-1" and "1,5" all give -1.
qint64 Centesimi(const QString& t)
{
    const QString s = t.trimmed();
    const qsizetype punto = s.indexOf(QLatin1Char('.'));
    const QString intera = punto < 0 ? s : s.left(punto);
    QString dec = punto < 0 ? QString() : s.mid(punto + 1);
    if (intera.isEmpty() || dec.size() > 2 || (punto >= 0 && dec.isEmpty()))
        return -1;
    for (QChar c : intera + dec)
        if (!c.isDigit())
            return -1;
    bool ok = false;
    const qint64 n = intera.toLongLong(&ok);
    // Capping the integer part at 16 digits keeps n * 100 within qint64.
    if (!ok || intera.size() > 16)
        return -1;
    // One decimal is padded on the right, so ".3" counts as 30 cents.
    return n * 100 + dec.leftJustified(2, QLatin1Char('0')).toLongLong();
}

// Removes all whitespace and upper-cases, as stored IBANs are often grouped by fours.
QString IbanNormale(const QString& iban)
{
    QString r;
    r.reserve(iban.size());
    for (QChar c : iban)
        if (!c.isSpace())
            r += c.toUpper();
    return r;
}

namespace {

    QDate Pasqua(int anno)
    {
        // Gregorian computus (Meeus/Jones/Butcher).
        const int a = anno % 19, b = anno / 100, c = anno % 100, d = b / 4, e = b % 4;
        // Only integer arithmetic is used; (h + l - 7m + 114) / 31 gives month 3 or 4, and the
        // remainder plus one gives the day.
        const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
        const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
        const int m = (a + 11 * h + 22 * l) / 451;
        const int mese = (h + l - 7 * m + 114) / 31, giorno = (h + l - 7 * m + 114) % 31 + 1;
        return QDate(anno, mese, giorno);
    }

} // namespace

// Weekdays except 1 January, 1 May, 25 and 26 December, Good Friday (Easter minus two) and Easter
// Monday (Easter plus one). An invalid date is never a TARGET day.
bool GiornoTarget(const QDate& g)
{
    if (!g.isValid() || g.dayOfWeek() >= 6)
        return false;
    const int m = g.month(), d = g.day();
    if ((m == 1 && d == 1) || (m == 5 && d == 1) || (m == 12 && (d == 25 || d == 26)))
        return false;
    const QDate pasqua = Pasqua(g.year());
    return g != pasqua.addDays(-2) && g != pasqua.addDays(1);
}

QDate PrimoIncasso(const QDate& creato)
{
    // Starts the day after creation, so a file created on a business day still needs one more
    // business day. A Friday file moves to Monday unless Monday is a holiday.
    QDate g = creato.addDays(1);
    // The validity test ends the loop if the search runs off the calendar.
    while (g.isValid() && !GiornoTarget(g))
        g = g.addDays(1);
    return g;
}

bool PaeseSee(const QString& paese)
{
    // Built once, on the first call, then shared by later calls.
    static const QSet<QString> see = [] {
        QSet<QString> s;
        for (const char* p : { "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT",
                 "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO",
                 // territories of member states with a code of their own
                 "AX", "GF", "GP", "MQ", "RE", "YT", "MF", "BL", "PM" })
            s.insert(QLatin1String(p));
        return s;
    }();
    return see.contains(paese.toUpper());
}

} // namespace Sdd

namespace {

// The text in the SEPA set, cut to n characters after the mapping; the characters outside the set
// are collected for the report.
QString Taglia(const QString& s, int n, QString& altri)
{
    // simplified() turns tabs and line breaks into single spaces before mapping. The mapping runs
    // on the whole text, so characters beyond the cut are still reported, and trimming drops a
    // space left at the cut.
    return Sdd::TestoSepa(s.simplified(), &altri).left(n).trimmed();
}

// Element lengths of the structured address.
constexpr int LunVia = 70, LunCap = 16, LunLocalita = 35, LunProvincia = 35;

IndirizzoSdd Indirizzo(const QString& via, const QString& cap, const QString& localita, const QString& provincia,
    const QString& paese, QString& altri)
{
    IndirizzoSdd a;
    a.via = Taglia(via, LunVia, altri);
    a.cap = Taglia(cap, LunCap, altri);
    a.localita = Taglia(localita, LunLocalita, altri);
    a.provincia = Taglia(provincia, LunProvincia, altri);
    // A blank country means Italy. The country is neither mapped nor cut, so PaeseValido is left
    // to reject a bad one.
    a.paese = paese.trimmed().isEmpty() ? QStringLiteral("IT") : paese.trimmed().toUpper();
    return a;
}

bool PaeseValido(const QString& p)
{
    // Two capitals A-Z; Indirizzo has already upper-cased the value.
    return p.size() == 2 && p[0] >= QLatin1Char('A') && p[0] <= QLatin1Char('Z') && p[1] >= QLatin1Char('A')
        && p[1] <= QLatin1Char('Z');
}

// Random capital letters and figures: the part of the message id that never repeats.
QString Casuale(int n)
{
    // Each character is one of 36 symbols from the system generator, so six characters give about
    // 2.2 billion values.
    static const char cifre[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString r;
    for (int i = 0; i < n; ++i)
        r += QLatin1Char(cifre[QRandomGenerator::system()->bounded(36)]);
    return r;
}

// The form in which Effetto::DataScad holds due dates.
const QString Formato = QStringLiteral("dd/MM/yyyy");

} // namespace

ScritturaSdd::ScritturaSdd(ParametriSdd par, Mandati mandati)
    : m_par(std::move(par))
    , m_mandati(std::move(mandati))
{
    // Ids are at most 35 characters of letters, figures and "-": the blocks add "-n" to this one.
    const QString base = QStringLiteral("SDD%1-%2")
                             .arg(m_par.creato.toString(QStringLiteral("yyyyMMddHHmmss")))
                             .arg(m_par.numDist)
                             .left(24);
    // The 24-character base plus "-" and six random characters makes at most 31. With numDist 42
    // the base is 20 characters and the id is 27, leaving room for the "-n" that ScriviBlocco
    // appends.
    m_idMessaggio = base + QLatin1Char('-') + Casuale(6);
}

QStringList ScritturaSdd::Inizia(const Effetto& primo)
{
    QStringList blocca;
    const CreditoreSdd& c = m_par.creditore;
    m_cuc = primo.BanPresSIA.trimmed().toUpper();
    m_abi = primo.BanPresABI.trimmed();
    // BanPresCodContr must supply the country and check digits for the shape test below to pass,
    // because the IBAN is the plain concatenation of the bank fields.
    m_ibanCreditore = (primo.BanPresCodContr + primo.BanPresCIN.trimmed() + m_abi + primo.BanPresCAB.trimmed()
        + primo.BanPresCCorrente.trimmed())
                          .toUpper();
    if (c.id.isEmpty())
        blocca << QStringLiteral("Identificativo creditore SEPA mancante (TabRiba.IdCredSepa)");
    else if (c.id.size() > 35 || !Sdd::IdCreditoreValido(c.id))
        m_segnalazioni << QStringLiteral("Identificativo creditore SEPA \"%1\" non valido (cifre di controllo)")
                              .arg(c.id.left(35));
    // An id over 35 characters is reported twice: once as invalid and once as a block.
    if (c.id.size() > 35)
        blocca << QStringLiteral("Identificativo creditore SEPA più lungo di 35 caratteri");
    // altri is shared by name and address so that their stray characters make up one line of the
    // report.
    QString altri;
    m_nomeCreditore = Taglia(c.ragSoc, 70, altri);
    if (m_nomeCreditore.isEmpty())
        blocca << QStringLiteral("Ragione sociale del creditore mancante (TabRiba.RagSocDitta)");
    m_indirizzoCreditore = Indirizzo(c.via, c.cap, c.localita, c.pr, c.nazione, altri);
    if (!PaeseValido(m_indirizzoCreditore.paese)) {
        m_segnalazioni << QStringLiteral("Nazione del creditore \"%1\" non valida (TabRiba.NazioneDitta): "
                                         "indirizzo del creditore non scritto")
                              .arg(c.nazione);
        // Clearing the address makes ScriviIndirizzo write no PstlAdr for the creditor; the run
        // goes on with a warning.
        m_indirizzoCreditore = {};
    } else if (m_indirizzoCreditore.localita.isEmpty()) {
        m_segnalazioni << QStringLiteral("Località del creditore mancante (TabRiba.LocalitaDitta o CapLocalDitta): "
                                         "indirizzo del creditore non scritto");
        m_indirizzoCreditore = {};
    }
    if (!altri.isEmpty())
        m_segnalazioni << QStringLiteral(
            "Dati del creditore: caratteri fuori dall'alfabeto SEPA \"%1\" scritti come \".\"")
                              .arg(altri);
    if (m_cuc.isEmpty())
        blocca << QStringLiteral("Codice CUC/SIA della banca di presentazione mancante");
    else if (m_cuc.size() > 35)
        blocca << QStringLiteral("Codice CUC/SIA della banca di presentazione più lungo di 35 caratteri");
    if (m_abi.isEmpty())
        blocca << QStringLiteral("ABI della banca di presentazione mancante");
    // The shape of the IBAN blocks the run, while a failed check digit is only a warning.
    static const QRegularExpression formaIban(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{1,30}$"));
    if (!formaIban.match(m_ibanCreditore).hasMatch())
        blocca << QStringLiteral("IBAN della banca di presentazione incompleto \"%1\"").arg(m_ibanCreditore);
    else if (!ControlloCbi::IbanValido(m_ibanCreditore))
        m_segnalazioni << QStringLiteral("IBAN della banca di presentazione non valido \"%1\"").arg(m_ibanCreditore);
    // Blocking messages go to the front of the report.
    m_segnalazioni = blocca + m_segnalazioni;
    return blocca;
}

void ScritturaSdd::Segnala(const Effetto& eff, long numero, const QString& testo)
{
    m_segnalazioni << QStringLiteral("Ricevuta n. %1 (%2, scad. %3): %4")
                          .arg(numero)
                          .arg((eff.RagSocIntera.isEmpty() ? eff.RagSoc : eff.RagSocIntera).trimmed(), eff.DataScad,
                              testo);
}

const Mandato* ScritturaSdd::ControllaMandato(const Effetto& eff, long numero, const QDate& scad)
{
    // The mandate is looked up by type and the three-level account of the receivable, and must be
    // valid at the due date. An invalid due date is passed on as it is.
    const Mandato* m = m_mandati.Trova(
        eff.Tipo, eff.GruppoScad.toLongLong(), eff.MastroScad.toLongLong(), eff.ContoScad.toLongLong(), scad);
    if (!m) {
        Segnala(eff, numero, QStringLiteral("mandato SDD mancante o non valido alla scadenza - non scritta nel file"));
        return nullptr;
    }
    if (m->id.size() > 35) {
        Segnala(
            eff, numero, QStringLiteral("identificativo del mandato più lungo di 35 caratteri - non scritta nel file"));
        return nullptr;
    }
    if (m->b2b != m_par.b2b) {
        Segnala(eff, numero,
            QStringLiteral("mandato %1 dello schema %2 in un file %3 - non scritta nel file")
                .arg(m->id, m->b2b ? QStringLiteral("B2B") : QStringLiteral("CORE"),
                    m_par.b2b ? QStringLiteral("B2B") : QStringLiteral("CORE")));
        return nullptr;
    }
    // An empty sequence counts as neither one-off nor final, and Aggiungi later writes it as RCUR.
    const bool unico = m->sequenza == QLatin1String("OOFF");
    const bool finale = m->sequenza == QLatin1String("FNAL");
    if ((unico || finale) && m_mandati.GiaIncassato(m->id)) {
        Segnala(eff, numero,
            unico ? QStringLiteral("mandato %1 per un solo incasso (OOFF) già incassato in un'altra distinta - non "
                                   "scritta nel file")
                        .arg(m->id)
                  : QStringLiteral("mandato %1 già presentato con l'incasso finale (FNAL) in un'altra distinta - non "
                                   "scritta nel file")
                        .arg(m->id));
        return nullptr;
    }
    // OOFF, FNAL and FRST may appear only once per file, while RCUR may repeat. m_mandatiNelFile
    // is filled by Aggiungi only after every check passes, so a refused receivable does not block
    // a later one on the same mandate.
    if ((unico || finale || m->sequenza == QLatin1String("FRST")) && m_mandatiNelFile.contains(m->id)) {
        Segnala(eff, numero,
            QStringLiteral("mandato %1 (%2) già incassato in questo file - non scritta nel file")
                .arg(m->id, m->sequenza));
        return nullptr;
    }
    return m;
}

QString ScritturaSdd::ControllaIban(const Effetto& eff, long numero, const Mandato& m, const Debitore* d)
{
    // The mandate's IBAN comes first. Next comes the debtor record's, even when that is empty. The
    // receivable's own IBAN is used only when no debtor record exists.
    const QString memorizzato = !m.iban.isEmpty() ? m.iban : (d ? d->iban : eff.Iban);
    const QString iban = Sdd::IbanNormale(memorizzato);
    if (iban.isEmpty()) {
        Segnala(eff, numero, QStringLiteral("IBAN del debitore mancante - non scritta nel file"));
        return {};
    }
    if (!ControlloCbi::IbanValido(iban)) {
        Segnala(eff, numero,
            QStringLiteral("IBAN del debitore non valido \"%1\" - non scritta nel file").arg(memorizzato.trimmed()));
        return {};
    }
    return iban;
}

bool ScritturaSdd::ControllaIndirizzo(
    const Effetto& eff, long numero, const Debitore* d, const QString& iban, Addebito& a, QString& altri)
{
    // Without a debtor record the address comes from the receivable, with no country, so Indirizzo
    // makes it Italy.
    a.indirizzo = d ? Indirizzo(d->indirizzo, d->cap, d->localita, d->pr, d->nazione, altri)
                    : Indirizzo(eff.Indirizzo, eff.CAP, eff.Localita, eff.Pr, QString(), altri);
    QString manca;
    if (!PaeseValido(a.indirizzo.paese))
        manca = QStringLiteral("nazione del debitore \"%1\" non valida (PianoConti.Nazione)")
                    .arg(d ? d->nazione : QString());
    else if (a.indirizzo.localita.isEmpty())
        manca = QStringLiteral("località del debitore mancante");
    if (manca.isEmpty())
        return true;
    a.indirizzo = {};
    // Outside the EEA the debtor's address is required: the bank would return the collection.
    const QString paeseIban = iban.left(2);
    // The IBAN's first two letters decide the area. Inside the EEA the receivable is written
    // without an address; outside it, the receivable is refused.
    if (!Sdd::PaeseSee(paeseIban)) {
        Segnala(eff, numero,
            QStringLiteral("%1 e IBAN fuori dallo Spazio economico europeo (%2) - non scritta nel file")
                .arg(manca, paeseIban));
        return false;
    }
    Segnala(eff, numero, manca + QStringLiteral(": scritta senza indirizzo"));
    return true;
}

bool ScritturaSdd::Aggiungi(const Effetto& eff, const RicevutaCbi& ric, const TracciatoCbi::Testi50& testi)
{
    const long numero = ric.numero;
    // The due date is checked before the amount, so both problems are reported before the
    // receivable is refused.
    const QDate scad = QDate::fromString(eff.DataScad, Formato);
    bool scritta = true;
    if (!scad.isValid()) {
        Segnala(eff, numero, QStringLiteral("data di scadenza mancante - non scritta nel file"));
        scritta = false;
    }
    if (ric.importo <= 0) {
        Segnala(eff, numero,
            QStringLiteral("importo in euro mancante o non positivo (%1) - non scritta nel file")
                .arg((ric.importo < 0 ? QStringLiteral("-") : QString()) + Sdd::Importo(qAbs(ric.importo))));
        scritta = false;
    }
    // The mandate and debtor lookups run even after a failed date or amount, so their problems
    // reach the report too; the IBAN is checked only when a mandate was found.
    const Mandato* m = ControllaMandato(eff, numero, scad);
    const Debitore* d = m_mandati.TrovaDebitore(
        eff.Tipo, eff.GruppoScad.toLongLong(), eff.MastroScad.toLongLong(), eff.ContoScad.toLongLong());
    const QString iban = m ? ControllaIban(eff, numero, *m, d) : QString();
    if (!scritta || !m || iban.isEmpty())
        return false;

    Addebito a;
    QString altri;
    if (!ControllaIndirizzo(eff, numero, d, iban, a, altri))
        return false;
    a.idIstr = QString::number(ric.n);
    // With numDist 42, a due date in year Y and receipt 7, this gives "D42-Y-R7".
    a.endToEnd = QStringLiteral("D%1-%2-R%3").arg(m_par.numDist).arg(scad.year()).arg(numero);
    a.importo = ric.importo;
    // Mapped to the SEPA set but not cut; ControllaMandato has already limited the stored id to 35
    // characters.
    a.mandato = Sdd::TestoSepa(m->id);
    a.firma = m->firma;
    // The whole name: both lines of the account, not the 30 characters of the fixed-width record.
    a.nome = d ? Taglia(d->ragSoc + QLatin1Char(' ') + d->ragSoc2, 70, altri)
               : Taglia(eff.RagSoc + QLatin1Char(' ') + eff.RagSoc2, 70, altri);
    a.iban = iban;
    a.causale = Taglia(testi.primo.trimmed() + QLatin1Char(' ') + testi.secondo.trimmed(), 140, altri);
    // Nm is always written, so an empty name is replaced.
    if (a.nome.isEmpty())
        a.nome = QStringLiteral("?");
    if (!altri.isEmpty())
        Segnala(eff, numero, QStringLiteral("caratteri fuori dall'alfabeto SEPA \"%1\" scritti come \".\"").arg(altri));
    const QDate primo = Sdd::PrimoIncasso(m_par.creato.date());
    // A date earlier than the first valid collection day is only reported; the receivable is still
    // written with its own due date.
    if (scad < primo)
        Segnala(eff, numero,
            QStringLiteral("data di incasso %1 anteriore al primo giorno valido %2 (un giorno lavorativo TARGET dopo "
                           "la creazione del file)")
                .arg(scad.toString(Formato), primo.toString(Formato)));
    const QString sequenza = m->sequenza.isEmpty() ? QStringLiteral("RCUR") : m->sequenza;
    m_mandatiNelFile.insert(m->id);
    // Each PmtInf carries one collection date and one sequence type, so receivables are grouped by
    // that pair.
    m_blocchi[{ scad, sequenza }].append(a);
    ++m_addebiti;
    // m_addebiti and m_totale feed NbOfTxs and CtrlSum in ScriviTesta.
    m_totale += a.importo;
    return true;
}

void ScritturaSdd::ScriviIndirizzo(QXmlStreamWriter& x, const IndirizzoSdd& ind)
{
    // Structured: town and country in their own elements, never address lines alone.
    if (ind.localita.isEmpty() || ind.paese.isEmpty())
        return;
    // Elements with empty values are left out, but the address as a whole is written only when it
    // has both town and country.
    const QString& ns = Sdd::NsMessaggio;
    x.writeStartElement(ns, QStringLiteral("PstlAdr"));
    auto testo = [&](const QString& nome, const QString& valore) {
        if (!valore.isEmpty())
            x.writeTextElement(ns, nome, valore);
    };
    testo(QStringLiteral("StrtNm"), ind.via);
    testo(QStringLiteral("PstCd"), ind.cap);
    testo(QStringLiteral("TwnNm"), ind.localita);
    testo(QStringLiteral("CtrySubDvsn"), ind.provincia);
    testo(QStringLiteral("Ctry"), ind.paese);
    x.writeEndElement();
}

void ScritturaSdd::ScriviTesta(QXmlStreamWriter& x) const
{
    const QString& ns = Sdd::NsMessaggio;
    auto testo = [&](const QString& nome, const QString& valore) { x.writeTextElement(ns, nome, valore); };
    auto apri = [&](const QString& nome) { x.writeStartElement(ns, nome); };
    apri(QStringLiteral("GrpHdr"));
    testo(QStringLiteral("MsgId"), m_idMessaggio);
    testo(QStringLiteral("CreDtTm"), m_par.creato.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    // The counts and total are those of the receivables Aggiungi accepted, so every Aggiungi must
    // come before Scrivi.
    testo(QStringLiteral("NbOfTxs"), QString::number(m_addebiti));
    testo(QStringLiteral("CtrlSum"), Sdd::Importo(m_totale));
    apri(QStringLiteral("InitgPty"));
    testo(QStringLiteral("Nm"), m_nomeCreditore);
    apri(QStringLiteral("Id"));
    apri(QStringLiteral("OrgId"));
    apri(QStringLiteral("Othr"));
    // The initiating party is identified by the presenting bank's CUC, issued by CBI.
    testo(QStringLiteral("Id"), m_cuc);
    testo(QStringLiteral("Issr"), QStringLiteral("CBI"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement(); // InitgPty
    x.writeEndElement(); // GrpHdr
}

void ScritturaSdd::ScriviBlocco(QXmlStreamWriter& x, int numero, const QDate& incasso, const QString& sequenza) const
{
    const QString& ns = Sdd::NsMessaggio;
    auto testo = [&](const QString& nome, const QString& valore) { x.writeTextElement(ns, nome, valore); };
    auto apri = [&](const QString& nome) { x.writeStartElement(ns, nome); };
    // Blocks are numbered from 1. right(35) would keep the random tail and the number should the
    // text ever go over 35 characters.
    testo(QStringLiteral("PmtInfId"), (m_idMessaggio + QLatin1Char('-') + QString::number(numero)).right(35));
    testo(QStringLiteral("PmtMtd"), QStringLiteral("DD"));
    apri(QStringLiteral("PmtTpInf"));
    apri(QStringLiteral("SvcLvl"));
    testo(QStringLiteral("Cd"), QStringLiteral("SEPA"));
    x.writeEndElement();
    apri(QStringLiteral("LclInstrm"));
    testo(QStringLiteral("Cd"), m_par.b2b ? QStringLiteral("B2B") : QStringLiteral("CORE"));
    x.writeEndElement();
    testo(QStringLiteral("SeqTp"), sequenza);
    x.writeEndElement(); // PmtTpInf
    testo(QStringLiteral("ReqdColltnDt"), incasso.toString(Qt::ISODate));
    apri(QStringLiteral("Cdtr"));
    testo(QStringLiteral("Nm"), m_nomeCreditore);
    ScriviIndirizzo(x, m_indirizzoCreditore);
    x.writeEndElement();
    apri(QStringLiteral("CdtrAcct"));
    apri(QStringLiteral("Id"));
    testo(QStringLiteral("IBAN"), m_ibanCreditore);
    x.writeEndElement();
    x.writeEndElement();
    apri(QStringLiteral("CdtrAgt"));
    apri(QStringLiteral("FinInstnId"));
    apri(QStringLiteral("ClrSysMmbId"));
    // The creditor's bank is identified by its ABI as clearing-system member id rather than by a
    // BIC.
    testo(QStringLiteral("MmbId"), m_abi);
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    // SLEV: each party pays its own bank's charges.
    testo(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    apri(QStringLiteral("CdtrSchmeId"));
    apri(QStringLiteral("Id"));
    apri(QStringLiteral("PrvtId"));
    apri(QStringLiteral("Othr"));
    testo(QStringLiteral("Id"), m_par.creditore.id);
    apri(QStringLiteral("SchmeNm"));
    testo(QStringLiteral("Prtry"), QStringLiteral("SEPA"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement(); // CdtrSchmeId
}

void ScritturaSdd::ScriviAddebito(QXmlStreamWriter& x, const Addebito& a) const
{
    const QString& ns = Sdd::NsMessaggio;
    auto testo = [&](const QString& nome, const QString& valore) { x.writeTextElement(ns, nome, valore); };
    auto apri = [&](const QString& nome) { x.writeStartElement(ns, nome); };
    apri(QStringLiteral("DrctDbtTxInf"));
    apri(QStringLiteral("PmtId"));
    testo(QStringLiteral("InstrId"), a.idIstr);
    testo(QStringLiteral("EndToEndId"), a.endToEnd);
    x.writeEndElement();
    x.writeStartElement(ns, QStringLiteral("InstdAmt"));
    // The amount carries its currency as an attribute, so it is written with separate calls
    // instead of writeTextElement.
    x.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    x.writeCharacters(Sdd::Importo(a.importo));
    x.writeEndElement();
    apri(QStringLiteral("DrctDbtTx"));
    apri(QStringLiteral("MndtRltdInf"));
    testo(QStringLiteral("MndtId"), a.mandato);
    testo(QStringLiteral("DtOfSgntr"), a.firma.toString(Qt::ISODate));
    x.writeEndElement();
    x.writeEndElement();
    apri(QStringLiteral("Dbtr"));
    testo(QStringLiteral("Nm"), a.nome);
    ScriviIndirizzo(x, a.indirizzo);
    x.writeEndElement();
    apri(QStringLiteral("DbtrAcct"));
    apri(QStringLiteral("Id"));
    testo(QStringLiteral("IBAN"), a.iban);
    x.writeEndElement();
    x.writeEndElement();
    // RmtInf is optional and is omitted when the description is empty.
    if (!a.causale.isEmpty()) {
        apri(QStringLiteral("RmtInf"));
        testo(QStringLiteral("Ustrd"), a.causale);
        x.writeEndElement();
    }
    x.writeEndElement(); // DrctDbtTxInf
}

void ScritturaSdd::Scrivi(QIODevice& out) const
{
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(1);
    const QString& ns = Sdd::NsMessaggio;
    x.writeStartDocument();
    // Both namespaces are declared on the root: the body's as the default and the logical
    // message's with the LMSG prefix.
    x.writeNamespace(ns, QStringLiteral("LMSG"));
    x.writeDefaultNamespace(Sdd::NsCorpo);
    x.writeStartElement(Sdd::NsCorpo, QStringLiteral("CBIBdySDDReq"));
    x.writeStartElement(Sdd::NsCorpo, QStringLiteral("PhyMsgInf"));
    x.writeTextElement(Sdd::NsCorpo, QStringLiteral("PhyMsgTpCd"),
        m_par.b2b ? QStringLiteral("INC-SDDB-01") : QStringLiteral("INC-SDDC-01"));
    x.writeTextElement(Sdd::NsCorpo, QStringLiteral("NbOfLogMsg"), QStringLiteral("1"));
    x.writeEndElement();
    x.writeStartElement(Sdd::NsCorpo, QStringLiteral("CBIEnvelSDDReqLogMsg"));
    // The envelope's element belongs to the body; what it holds, to the logical message.
    x.writeStartElement(Sdd::NsCorpo, QStringLiteral("CBISDDReqLogMsg"));
    ScriviTesta(x);
    int blocco = 0;
    // One PmtInf for each collection date and sequence pair, numbered in the container's order.
    for (const auto& [chiave, addebiti] : m_blocchi) {
        x.writeStartElement(ns, QStringLiteral("PmtInf"));
        ScriviBlocco(x, ++blocco, chiave.first, chiave.second);
        for (const Addebito& a : addebiti)
            ScriviAddebito(x, a);
        x.writeEndElement(); // PmtInf
    }
    x.writeEndElement(); // CBISDDReqLogMsg
    x.writeEndElement(); // CBIEnvelSDDReqLogMsg
    x.writeEndElement(); // CBIBdySDDReq
    x.writeEndDocument();
    // Write failures of the device show up through the writer's error state and are raised with
    // the device's own message.
    if (x.hasError())
        throw ErroreTelvar(75, QStringLiteral("Scrittura del messaggio SDD non riuscita: %1").arg(out.errorString()),
            QStringLiteral("ScritturaSdd"));
}
