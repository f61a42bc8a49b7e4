/*
 * Builds the fixed-width records of a CBI bank file in its three variants (RiBa, RID, RID SEPA):
 * header, trailer and the records of each receivable. Riga assembles one record field by field,
 * cleaning text with Pulisci, and throws ErrCampoLungo when a value passes its width or the
 * finished record is not TracciatoCbi::Lunghezza characters long. Ricevuta calls the per-record
 * builders in the variant's order; each returns the text and, when its check fails, a control slot
 * and a message composed only then. TestiRecord50 composes the invoice-reference texts of records
 * 50 and 60, which the SDD writer also receives.
 */
#include "TracciatoCbi.h"

#include "ErroreTelvar.h"
#include "Gen.h"

#include <algorithm>

namespace {

// Characters that would break a fixed-width line: controls become blanks, characters outside
// the basic plane one "?", so that one character is always one position (and one byte later).
QString Pulisci(const QString& v)
{
    // Plain printable ASCII, most fields of most files, is already clean.
    bool semplice = true;
    // Fast path: a value with no control or non-ASCII character is returned untouched, skipping
    // normalisation and the copy.
    for (const QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f) {
            semplice = false;
            break;
        }
    if (semplice)
        return v;
    // Composition form C joins a letter and its combining accent into one character where one
    // exists, so an accented letter takes one position instead of two.
    const QString s = v.normalized(QString::NormalizationForm_C);
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A surrogate pair is one character outside the basic plane: it becomes a single "?" and
        // the low half is skipped.
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            r += QLatin1Char('?');
            ++i;
        } else if (c.isSurrogate()) {
            r += QLatin1Char('?');
        } else if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f)) {
            // C0 and C1 controls (the five bytes Windows-1252 leaves undefined among them).
            r += QLatin1Char(' ');
        } else {
            r += c;
        }
    }
    return r;
}

// Declared noreturn, so the builders can call it inside an if without a return after it.
[[noreturn]] void CampoLungo(const char* campo, int larghezza, const QString& valore)
{
    throw ErroreTelvar(TracciatoCbi::ErrCampoLungo,
        QStringLiteral("Il valore \"%1\" di %2 supera i %3 caratteri del campo")
            .arg(valore, QLatin1String(campo))
            .arg(larghezza),
        QStringLiteral("TracciatoCbi"));
}

// One record under construction; every field keeps its width.
// Built in place in one buffer of the record's width: tens of thousands of records per file.
class Riga {
public:
    // Every record opens with a blank and its two-character type, which is why callers read the
    // type with mid(1, 2).
    explicit Riga(const char* tipo)
    {
        m_t.reserve(TracciatoCbi::Lunghezza);
        m_t += QLatin1Char(' ');
        m_t += QLatin1String(tipo);
    }

    Riga& Costante(const QString& s)
    {
        m_t += s;
        return *this;
    }
    // Pads with n blanks; the field writers call it with the width left over, never negative
    // because a longer value has already thrown.
    Riga& Blank(int n)
    {
        m_t.resize(m_t.size() + n, QLatin1Char(' '));
        return *this;
    }
    // Text field: trimmed, filled with blanks; longer is the writer's error.
    Riga& Testo(const QString& v, int w, const char* campo)
    {
        const QString p = Pulisci(v);
        // Trimmed after cleaning, so controls turned into blanks at either end are dropped too.
        const QStringView s = QStringView(p).trimmed();
        if (s.size() > w)
            CampoLungo(campo, w, s.toString());
        m_t += s;
        return Blank(w - int(s.size()));
    }
    // Copied field: as it is, filled with blanks to its width; longer is the writer's error.
    Riga& Copiato(const QString& v, int w, const char* campo)
    {
        const QString s = Pulisci(v);
        if (s.size() > w)
            CampoLungo(campo, w, s);
        m_t += s;
        return Blank(w - int(s.size()));
    }
    // The non-negative path writes the digits right to left into a 20-slot buffer (a qint64 has at
    // most 19), then pads with zeros: 42 at width 7 gives "0000042".
    Riga& Numero(qint64 v, int w, const char* campo)
    {
        if (v >= 0) {
            char16_t cifre[20];
            int n = 0;
            do {
                cifre[19 - n++] = char16_t(u'0' + v % 10);
                v /= 10;
            } while (v > 0);
            if (n > w)
                CampoLungo(campo, w, QString(reinterpret_cast<const QChar*>(cifre + 20 - n), n));
            m_t.resize(m_t.size() + w - n, QLatin1Char('0'));
            m_t.append(reinterpret_cast<const QChar*>(cifre + 20 - n), n);
            return *this;
        }
        // Negative values take the slower general path with zero padding.
        const QString s = QString::number(v).rightJustified(w, QLatin1Char('0'));
        if (s.size() > w)
            CampoLungo(campo, w, s);
        m_t += s;
        return *this;
    }
    // The receivable's progressive number, the 7-digit field that follows the type in every detail
    // record.
    Riga& N(long n) { return Numero(n, 7, "N"); }
    QString Fine() const
    {
        // The final length check catches a builder whose field widths do not add up to the record
        // length.
        if (m_t.size() != TracciatoCbi::Lunghezza)
            throw ErroreTelvar(TracciatoCbi::ErrCampoLungo,
                QStringLiteral("Record \"%1\" di %2 caratteri invece di %3")
                    .arg(m_t.mid(1, 2))
                    .arg(m_t.size())
                    .arg(TracciatoCbi::Lunghezza),
                QStringLiteral("TracciatoCbi"));
        return m_t;
    }

private:
    QString m_t;
};

// True for an empty text or one made only of whitespace.
bool Blank(const QString& s) { return QStringView(s).trimmed().isEmpty(); }

// Seven-digit number for the check messages; unlike Riga::N it never checks the width.
QString N7(long n) { return QString::number(n).rightJustified(7, QLatin1Char('0')); }

bool IsRid(VarianteCbi v) { return v != VarianteCbi::RiBa; }

// Sender's reference of header and trailer, positions 20-45.
void RiferimentoMittente(Riga& r, const ParametriCbi& par, const DatiRiBa& dati)
{
    // RiBa gives the reference all 26 positions; the RID variants keep the first 20 characters and
    // blank the remaining 6.
    if (par.variante == VarianteCbi::RiBa)
        r.Testo(dati.RifMitt, 26, "RifMitt");
    else
        r.Testo(dati.RifMitt.left(20), 20, "RifMitt").Blank(6);
}

// " CIG:" + CIG and " CUP:" + CUP when they fit in the given limits.
void AggiungiCigCup(QString& t, const QString& cig, const QString& cup, int limiteCig, int limiteCup)
{
    // The CIG goes in only if the text leaves room for the CIG, the CUP and their prefixes; with
    // limit 90, a 10-character CIG and a 15-character CUP, the text may be at most 59 long. The
    // CUP then needs the text within its own limit less its length (75 - 15 = 60).
    if (!cig.isEmpty() && t.size() <= limiteCig - cig.size() - cup.size() - 6)
        t += QStringLiteral(" CIG:") + cig;
    if (!cup.isEmpty() && t.size() <= limiteCup - cup.size())
        t += QStringLiteral(" CUP:") + cup;
}

} // namespace

// Copies the fields a grouped receivable needs to cite each receivable it joins.
RiferimentoEffetto RiferimentoEffetto::Da(const Effetto& e)
{
    return { e.NumProt, e.DataProt, e.NumDoc, e.DataDoc, e.Prefisso, e.NumReg, e.CIG, e.CUP };
}

namespace TracciatoCbi {

// The sign takes one of the positions: -1234 at width 13 is "-" plus 12 digits, "-000000001234".
QString TestoImporto(qint64 unita, int larghezza)
{
    // A negative amount keeps its sign in front of the zeros.
    const QString cifre = QString::number(unita < 0 ? -unita : unita);
    const int w = unita < 0 ? larghezza - 1 : larghezza;
    if (cifre.size() > w)
        CampoLungo("importo", larghezza, cifre);
    return (unita < 0 ? QStringLiteral("-") : QString()) + cifre.rightJustified(w, QLatin1Char('0'));
}

// Sixteen characters: group 2, ledger 2 and account 4 digits, each zero-filled on the left, then 8
// blanks; "1", "5", "23" give "01050023" and the blanks.
QString CodiceCliente(const Effetto& e)
{
    auto parte = [](const QString& v, int w, const char* campo) {
        const QString s = Pulisci(v).trimmed().rightJustified(w, QLatin1Char('0'));
        if (s.size() > w)
            CampoLungo(campo, w, s);
        return s;
    };
    return parte(e.GruppoScad, 2, "GruppoScad") + parte(e.MastroScad, 2, "MastroScad")
        + parte(e.ContoScad, 4, "ContoScad") + QString(8, QLatin1Char(' '));
}

// "05/03/2024" gives "050324". The fast path accepts only eight digits, a year above zero and a
// real date; any other text is parsed, and an unreadable one yields six blanks.
QString DataCampo(const QString& data)
{
    // "dd/mm/yyyy" as the reader writes it, without the format parser; anything else goes through it.
    const QStringView t = QStringView(data).trimmed();
    if (t.size() == 10 && t[2] == u'/' && t[5] == u'/') {
        int c[8];
        int j = 0;
        for (const qsizetype i : { 0, 1, 3, 4, 6, 7, 8, 9 }) {
            const char16_t u = t[i].unicode();
            c[j++] = u >= u'0' && u <= u'9' ? u - u'0' : -1;
        }
        const int a = c[4] * 1000 + c[5] * 100 + c[6] * 10 + c[7];
        if (std::find(c, c + 8, -1) == c + 8 && a > 0 && QDate(a, c[2] * 10 + c[3], c[0] * 10 + c[1]).isValid()) {
            const char16_t r[6]
                = { t[0].unicode(), t[1].unicode(), t[3].unicode(), t[4].unicode(), t[8].unicode(), t[9].unicode() };
            return QString(reinterpret_cast<const QChar*>(r), 6);
        }
    }
    const QDate d = QDate::fromString(data.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QString(6, QLatin1Char(' '));
}

namespace {
    // Plain digits (what most number columns hold), without their leading zeros; empty when the
    // text is anything else (or long enough for the general reading to round it).
    QString SoleCifre(const QString& testo)
    {
        // More than 15 characters is refused so that such text reaches the general conversion.
        // "0042" gives "42", "000" gives "0", "12a" gives an empty result.
        if (testo.isEmpty() || testo.size() > 15)
            return {};
        qsizetype primo = -1;
        for (qsizetype i = 0; i < testo.size(); ++i) {
            const char16_t u = testo[i].unicode();
            if (u < u'0' || u > u'9')
                return {};
            if (primo < 0 && u != u'0')
                primo = i;
        }
        return primo < 0 ? QStringLiteral("0") : primo == 0 ? testo : testo.mid(primo);
    }
} // namespace

// Plain digits are returned as written without leading zeros; other text goes through
// Gen::ConvertiNumero and is written back as a number.
QString NumeroCampo(const QString& testo)
{
    if (QString c = SoleCifre(testo); !c.isEmpty())
        return c;
    return QString::number(Gen::ConvertiNumero(testo));
}

namespace {
    // A text written with the pattern "0": a number loses its leading zeros and decimals, any other text stays.
    QString FormatoZero(const QString& testo)
    {
        if (QString c = SoleCifre(testo); !c.isEmpty())
            return c;
        bool ok = false;
        const double d = testo.trimmed().toDouble(&ok);
        // A decimal is rounded half away from zero: "12.5" gives "13", "-2.5" gives "-3"; a text
        // that is not a number comes back trimmed.
        return ok ? QString::number(static_cast<qint64>(d < 0 ? d - 0.5 : d + 0.5)) : testo.trimmed();
    }
} // namespace

// The primo and secondo texts fill the two halves of record 50; a grouped receivable uses primo
// alone, which lists the receivables it joins.
Testi50 TestiRecord50(VarianteCbi v, const Effetto& eff, const RicevutaCbi& ric)
{
    Testi50 r;
    if (!ric.raggruppata) {
        // SEPA single receivable: document number and date in one text, then CIG and CUP if they
        // fit within 90 and 75.
        if (v == VarianteCbi::RidSepa) {
            r.primo
                = QStringLiteral("NR.DT.DOC:") + FormatoZero(eff.NumDoc) + QLatin1Char(' ') + DataCampo(eff.DataDoc);
            AggiungiCigCup(r.primo, eff.CIG, eff.CUP, 90, 75);
        } else {
            // The protocol text is cut to one field: 40 positions for RiBa, 45 for RID.
            const int w = v == VarianteCbi::RiBa ? 40 : 45;
            r.primo = (QStringLiteral("NR.DT.PROT:") + NumeroCampo(eff.NumProt) + QLatin1Char(' ')
                + DataCampo(eff.DataProt) + QStringLiteral("NR.REG.:") + NumeroCampo(eff.NumReg))
                          .left(w)
                          .trimmed();
            // Not cut here: if document number, date, CIG and CUP pass the field width after
            // trimming, the record builder throws ErrCampoLungo.
            r.secondo = FormatoZero(eff.NumDoc) + QLatin1Char(' ') + DataCampo(eff.DataDoc) + QLatin1Char(' ') + eff.CIG
                + QLatin1Char(' ') + eff.CUP;
        }
        return r;
    }
    // Grouped SEPA: references go in while the whole stays within 140 characters, the two
    // 90-position halves that RecordRiferimenti splits into records 60.
    if (v == VarianteCbi::RidSepa) {
        r.primo = QStringLiteral("Ft.Nr");
        for (const RiferimentoEffetto& x : ric.riferimenti) {
            const QString voce = QLatin1Char(' ') + NumeroCampo(x.NumProt) + QLatin1Char(' ') + DataCampo(x.DataProt);
            // A reference that would pass the 140 characters of the two records is not begun.
            if (r.primo.size() + voce.size() > 140)
                break;
            r.primo += voce;
            AggiungiCigCup(r.primo, x.CIG, x.CUP, 140, 135);
        }
        return r;
    }
    // Grouped RiBa/RID: protocol numbers are added while the text, with the blank before each,
    // stays within 80 characters.
    r.primo = QStringLiteral("Ft.Nr.:");
    for (const RiferimentoEffetto& x : ric.riferimenti) {
        const QString n = NumeroCampo(x.NumProt);
        if (r.primo.size() > 79 - n.size())
            break;
        r.primo += QLatin1Char(' ') + n;
        AggiungiCigCup(r.primo, x.CIG, x.CUP, 80, 75);
    }
    return r;
}

// RiBa writes 14, 20, 30, 40, 50, 51, 70; RID 10, 20, 30, 40, 50, 70; SEPA 10, 16, 17, 20, 30, 40,
// 50, 70. A grouped SEPA receivable with a long text gets two records 60 instead of the 50, one
// more than this count.
int RecordPerRicevuta(VarianteCbi v)
{
    switch (v) {
    case VarianteCbi::RiBa:
        return 7;
    case VarianteCbi::Rid:
        return 6;
    case VarianteCbi::RidSepa:
        return 8;
    }
    return 0;
}

// Type "IR" for both RID variants, "IB" for RiBa. An invalid creation date prints as an empty
// text, padded to six blanks.
QString Testa(const ParametriCbi& par, const DatiRiBa& dati, const Effetto& primo)
{
    Riga r(IsRid(par.variante) ? "IR" : "IB");
    r.Testo(primo.BanPresSIA, 5, "BanPresSIA").Testo(primo.BanPresABI, 5, "BanPresABI");
    r.Costante(par.dataCrea.toString(QStringLiteral("ddMMyy")).leftJustified(6, QLatin1Char(' '), true));
    RiferimentoMittente(r, par, dati);
    r.Blank(67).Blank(1).Copiato(primo.CodDivisa, 1, "CodDivisa").Blank(6);
    return r.Fine();
}

// After the counts comes the total in 15 positions, sign included, then 15 zeros.
QString Coda(
    const ParametriCbi& par, const DatiRiBa& dati, const Effetto& ultimo, long ricevute, qint64 totale, long records)
{
    Riga r("EF");
    r.Testo(ultimo.BanPresSIA, 5, "BanPresSIA").Testo(ultimo.BanPresABI, 5, "BanPresABI");
    r.Costante(par.dataCrea.toString(QStringLiteral("ddMMyy")).leftJustified(6, QLatin1Char(' '), true));
    RiferimentoMittente(r, par, dati);
    r.Numero(ricevute, 7, "numero ricevute").Costante(TestoImporto(totale, 15)).Costante(QString(15, QLatin1Char('0')));
    r.Numero(records, 7, "numero record").Blank(24).Copiato(ultimo.CodDivisa, 1, "CodDivisa").Blank(6);
    return r.Fine();
}

namespace {
    // The customer as the messages name it: whole, not cut to the record's field.
    QString NomeCliente(const Effetto& e) { return e.RagSocIntera.isEmpty() ? e.RagSoc : e.RagSocIntera; }

    // A built record; the message is composed only for a record that failed its check.
    template <typename F> RecordCbi Costruito(const Riga& r, bool fallito, int slot, F&& msg)
    {
        // Fine runs first, so a record of the wrong length throws even when its check passes.
        RecordCbi rec;
        rec.testo = r.Fine();
        if (fallito) {
            rec.slot = slot;
            rec.messaggio = msg();
        }
        return rec;
    }
    RecordCbi Costruito(const Riga& r)
    {
        return Costruito(r, false, -1, [] { return QString(); });
    }
} // namespace

// RID writes type 10 with causal 50000, RiBa type 14 with 30000; the amount takes 13 positions
// followed by a "-".
RecordCbi RecordImporto(const ParametriCbi& par, const Effetto& e, const RicevutaCbi& ric)
{
    const bool rid = IsRid(par.variante);
    const long n = ric.n;
    Riga r(rid ? "10" : "14");
    r.N(n).Blank(12).Costante(DataCampo(e.DataScad)).Costante(rid ? QStringLiteral("50000") : QStringLiteral("30000"));
    r.Costante(TestoImporto(ric.importo, 13)).Costante(QStringLiteral("-"));
    r.Testo(e.BanPresABI, 5, "BanPresABI").Testo(e.BanPresCAB, 5, "BanPresCAB");
    // The company's current account goes in only when the run asks for it and the bank row has
    // one; otherwise 12 blanks.
    if (par.ccDitta && !e.BanPresCCorrente.isEmpty())
        r.Copiato(e.BanPresCCorrente, 12, "BanPresCCorrente");
    else
        r.Blank(12);
    r.Testo(e.ABI, 5, "ABI").Testo(e.CAB, 5, "CAB").Blank(12).Testo(e.BanPresSIA, 5, "BanPresSIA");
    r.Costante(QStringLiteral("4")).Costante(CodiceCliente(e)).Blank(6).Copiato(e.CodDivisa, 1, "CodDivisa");
    // Fails on a zero number, a missing due date, a zero amount, or any of the four bank codes
    // missing.
    const bool ko = n == 0 || Blank(e.DataScad) || ric.importo == 0 || e.BanPresABI.isEmpty() || e.BanPresCAB.isEmpty()
        || e.ABI.isEmpty() || e.CAB.isEmpty();
    return Costruito(r, ko, Ctr14, [&] {
        return QStringLiteral("Rec.14-") + N7(n)
            + QStringLiteral(" Manca: ABI-CAB Banca di presentazione o Banca Cliente");
    });
}

// SEPA only: the presenting bank's contract code, CIN, ABI, CAB and account.
RecordCbi RecordIbanPresentazione(const Effetto& e, const RicevutaCbi& ric)
{
    const long n = ric.n;
    Riga r("16");
    r.N(n).Copiato(e.BanPresCodContr, 4, "BanPresCodContr").Copiato(e.BanPresCIN, 1, "BanPresCIN");
    r.Testo(e.BanPresABI, 5, "BanPresABI").Testo(e.BanPresCAB, 5, "BanPresCAB");
    r.Copiato(e.BanPresCCorrente, 12, "BanPresCCorrente").Blank(7 + 35 + 41);
    return Costruito(r,
        e.BanPresCodContr.isEmpty() || e.BanPresCIN.isEmpty() || e.BanPresABI.isEmpty() || e.BanPresCAB.isEmpty(),
        Ctr16, [&] { return QStringLiteral("Rec.16-") + N7(n) + QStringLiteral(" Mancano dati Banca di pres."); });
}

// SEPA only: the debtor's IBAN in 27 positions; the check fails when it is empty.
RecordCbi RecordIbanDebitore(const Effetto& e, const RicevutaCbi& ric)
{
    const long n = ric.n;
    Riga r("17");
    r.N(n).Copiato(e.Iban, 27, "Iban").Blank(4 + 6 + 73);
    return Costruito(r, e.Iban.isEmpty(), Ctr17,
        [&] { return QStringLiteral("Rec.17-") + N7(n) + QStringLiteral(" Manca IBAN sul Cliente"); });
}

// Each variant fills the same 110 positions after the number: 4x24+14, 3x30+20, or 60+30+20.
RecordCbi RecordCreditore(const ParametriCbi& par, const DatiRiBa& dati, const RicevutaCbi& ric)
{
    const VarianteCbi v = par.variante;
    const long n = ric.n;
    Riga r("20");
    r.N(n);
    if (v == VarianteCbi::RiBa) {
        r.Testo(dati.RagSocDitta, 24, "RagSocDitta").Testo(dati.ViaDitta, 24, "ViaDitta");
        r.Testo(dati.CapLocalDitta, 24, "CapLocalDitta").Testo(dati.ProvDitta, 24, "ProvDitta").Blank(14);
    } else if (v == VarianteCbi::Rid) {
        r.Testo(dati.RagSocDitta, 30, "RagSocDitta").Testo(dati.ViaDitta, 30, "ViaDitta");
        r.Testo(dati.CapLocalDitta + QLatin1Char(' ') + dati.ProvDitta, 30, "CapLocalDitta").Blank(20);
    } else {
        r.Testo(dati.RagSocDitta, 60, "RagSocDitta").Blank(30).Blank(20);
    }
    // All four company fields are checked in every variant, even SEPA, which writes only the name.
    const bool ko = n == 0 || Blank(dati.RagSocDitta) || Blank(dati.ViaDitta) || Blank(dati.CapLocalDitta)
        || Blank(dati.ProvDitta);
    return Costruito(r, ko, Ctr20, [&] {
        return QStringLiteral("Rec.20-") + N7(n)
            + QStringLiteral(" Manca qualche dato ditta Creditrice (Parametri generali-dati riba)");
    });
}

RecordCbi RecordDebitore(const ParametriCbi& par, const Effetto& e, const RicevutaCbi& ric)
{
    const VarianteCbi v = par.variante;
    const long n = ric.n;
    Riga r("30");
    r.N(n);
    // The VAT number is preferred; the tax code is used only when it is blank.
    const QString fiscale = Blank(e.PartIva) ? e.CodFisc : e.PartIva;
    if (v == VarianteCbi::RidSepa) {
        // Two full name lines make 61 characters: the joined name is cut to its field.
        const QString nome = (Pulisci(e.RagSoc).trimmed() + QLatin1Char(' ') + Pulisci(e.RagSoc2).trimmed()).left(60);
        r.Costante(nome.leftJustified(60, QLatin1Char(' '))).Blank(50);
    } else {
        r.Testo(e.RagSoc, 30, "RagSoc").Testo(e.RagSoc2, 30, "RagSoc2");
        if (v == VarianteCbi::RiBa)
            r.Testo(fiscale, 16, "codice fiscale").Blank(34);
        else
            r.Testo(fiscale, 16, "codice fiscale").Blank(14).Blank(20);
    }
    return Costruito(r, n == 0 || Blank(e.RagSoc), Ctr30, [&] {
        return QStringLiteral("Rec.30-") + N7(n) + QStringLiteral(" Manca la Ragione sociale del cliente ")
            + NomeCliente(e);
    });
}

RecordCbi RecordIndirizzo(const ParametriCbi& par, const Effetto& e, const RicevutaCbi& ric)
{
    const long n = ric.n;
    Riga r("40");
    // Locality and province are joined by a blank, so the locality check fails only when both are
    // empty.
    const QString loc = e.Localita + QLatin1Char(' ') + e.Pr;
    r.N(n).Testo(e.Indirizzo, 30, "Indirizzo").Testo(e.CAP, 5, "CAP").Testo(loc, 25, "Localita");
    if (par.variante == VarianteCbi::RiBa)
        r.Testo(e.DescBanca, 50, "DescBanca");
    else
        r.Blank(50);
    return Costruito(r, n == 0 || Blank(e.Indirizzo) || Blank(e.CAP) || Blank(loc), Ctr40, [&] {
        return QStringLiteral("Rec.40-") + N7(n) + QStringLiteral(" Mancano Indirizzo o Cap o Località del cliente ")
            + NomeCliente(e);
    });
}

QList<RecordCbi> RecordRiferimenti(
    const ParametriCbi& par, const DatiRiBa& dati, const Effetto& e, const RicevutaCbi& ric)
{
    const VarianteCbi v = par.variante;
    const long n = ric.n;
    const Testi50 t = TestiRecord50(v, e, ric);
    // The company's tax code is required only for RiBa; that message carries no receivable number.
    const bool senzaFiscale = v == VarianteCbi::RiBa && dati.CFiscPIva.isEmpty();
    const bool ko = senzaFiscale || n == 0 || Blank(t.primo)
        || (!ric.raggruppata && v != VarianteCbi::RidSepa && Blank(t.secondo));
    const auto msg = [&] {
        return senzaFiscale ? QStringLiteral("Rec.50- Manca cod.fiscale o partita iva ditta che emette Ri.Ba")
                            : QStringLiteral("Rec.50-") + N7(n)
                + QStringLiteral(" Mancano nr. e data fatture del cliente: ") + NomeCliente(e);
    };
    // A grouped SEPA text longer than 90 is split: the first 90 characters are copied as they are,
    // the rest (up to 50 more) trimmed into a second record. Only the first carries the check.
    if (v == VarianteCbi::RidSepa && ric.raggruppata && t.primo.size() > 90) {
        Riga a("60");
        a.N(n).Copiato(t.primo.left(90), 90, "testo fatture").Blank(20);
        Riga b("60");
        b.N(n).Testo(t.primo.mid(90, 50), 90, "testo fatture").Blank(20);
        return { Costruito(a, ko, Ctr50, msg), Costruito(b) };
    }
    Riga r("50");
    r.N(n);
    if (v == VarianteCbi::RiBa) {
        // A grouped text spans the two 40-position fields as one 80-position field.
        if (ric.raggruppata)
            r.Copiato(t.primo, 80, "testo fatture");
        else
            r.Testo(t.primo, 40, "testo fatture").Testo(t.secondo, 40, "testo fatture");
        r.Blank(10).Testo(dati.CFiscPIva, 16, "CFiscPIva").Blank(4);
    } else if (v == VarianteCbi::Rid) {
        // A group's text spans both 45-character fields.
        if (ric.raggruppata)
            r.Testo(t.primo, 90, "testo fatture");
        else
            r.Testo(t.primo, 45, "testo fatture").Testo(t.secondo, 45, "testo fatture");
        r.Blank(20);
    } else {
        r.Testo(t.primo, 90, "testo fatture").Blank(20);
    }
    return { Costruito(r, ko, Ctr50, msg) };
}

RecordCbi RecordNumero(const DatiRiBa& dati, const RicevutaCbi& ric)
{
    const long n = ric.n;
    Riga r("51");
    // RiBa only: the receivable's number from the numbering, in 10 digits, and the sender's
    // signature.
    r.N(n).Numero(ric.numero, 10, "numero ricevuta").Testo(dati.FirmaMitt, 20, "FirmaMitt").Blank(15 + 10 + 6 + 49);
    return Costruito(r, n == 0 || ric.numero == 0 || Blank(dati.FirmaMitt), Ctr51,
        [&] { return QStringLiteral("Rec.51-") + N7(n) + QStringLiteral(" Manca la firma Mittente (dati Riba) "); });
}

// RID writes the sender's reference code; RiBa leaves the record blank after the number.
RecordCbi RecordChiusura(const ParametriCbi& par, const RicevutaCbi& ric)
{
    Riga r("70");
    r.N(ric.n);
    if (IsRid(par.variante))
        r.Testo(par.codRifMitt, 15, "codice riferimento").Blank(69 + 1 + 1 + 24);
    else
        r.Blank(110);
    return Costruito(r);
}

// The order of the records is the order of the file; the reserve leaves room for a second record
// 60.
QList<RecordCbi> Ricevuta(const ParametriCbi& par, const DatiRiBa& dati, const Effetto& e, const RicevutaCbi& ric)
{
    const VarianteCbi v = par.variante;
    QList<RecordCbi> out;
    out.reserve(RecordPerRicevuta(v) + 1);
    out << RecordImporto(par, e, ric);
    if (v == VarianteCbi::RidSepa)
        out << RecordIbanPresentazione(e, ric) << RecordIbanDebitore(e, ric);
    out << RecordCreditore(par, dati, ric) << RecordDebitore(par, e, ric) << RecordIndirizzo(par, e, ric);
    out << RecordRiferimenti(par, dati, e, ric);
    if (v == VarianteCbi::RiBa)
        out << RecordNumero(dati, ric);
    out << RecordChiusura(par, ric);
    return out;
}

} // namespace TracciatoCbi
