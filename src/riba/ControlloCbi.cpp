/*
 * Checks a file of fixed 120-character records and returns findings tagged with their line number.
 * Controlla runs a Verifica that reads the device twice through a streaming Lettore. The first
 * pass checks line ends and lengths, keeps the first and last records and notes any 16/17 record.
 * Variante then picks the receipt layout (RiBa, RID or RID SEPA) from the header type and that
 * note. The second pass checks each body record's place in its receipt and its fields, and
 * TestataCoda compares the trailer with the header and with the counted receipts, total and
 * records. Findings beyond the given maximum are only counted. SembraCbi is a quick test on a
 * file's first bytes, and the VAT, fiscal code, CIN and IBAN checks are also public.
 */
#include "ControlloCbi.h"

#include "Gen.h"
#include "Messaggi.h"

#include <QBuffer>
#include <QList>

#include <algorithm>
#include <limits>
#include <memory>

namespace ControlloCbi {

namespace {

    // Values of the characters in odd positions for the Italian check characters (CIN, fiscal code).
    constexpr int Dispari[26]
        = { 1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23 };

    // Maps '0'-'9' to 0-9 and 'A'-'Z' to 0-25, so a digit and a letter can share an index: both
    // '3' and 'D' give 3. Lowercase letters and everything else give -1, so callers uppercase
    // first.
    int Indice(QChar c)
    {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return c.unicode() - 'A';
        return -1;
    }

    // The check letter of a text by the odd/even tables (fiscal code, CIN); '\0' when a character is invalid.
    QChar LetteraControllo(const QString& s)
    {
        // Characters at even indexes (the 1st, 3rd and so on) add their Dispari value, and those
        // at odd indexes add their plain index. The sum modulo 26 picks the letter: for "A1", 'A'
        // adds Dispari[0]=1 and '1' adds 1, so the sum is 2 and the letter is 'C'.
        int somma = 0;
        for (int i = 0; i < s.size(); ++i) {
            const int k = Indice(s[i]);
            if (k < 0)
                return QChar();
            somma += (i % 2 == 0) ? Dispari[k] : k;
        }
        return QChar('A' + somma % 26);
    }

    bool Cifre(const QString& s)
    {
        // An empty field fails, so a blank code or amount is reported rather than accepted.
        if (s.isEmpty())
            return false;
        // isDigit also accepts non-ASCII digits; the >127 test keeps only '0'-'9'.
        for (QChar c : s)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        return true;
    }

    // One leading minus is allowed: "-5" passes, while "-" and "--5" fail.
    bool Importo(const QString& s) { return Cifre(s) || (s.startsWith(QLatin1Char('-')) && Cifre(s.mid(1))); }

    qint64 ValoreImporto(const QString& s) { return s.toLongLong(); }

    // A "ddmmyy" date of the file, its year taken in 2000-2099 as the export writes it.
    bool DataValida(const QString& s)
    {
        // The date is ddmmyy: "290224" is 29 February 2024 and valid, while "290223" is not.
        if (s.size() != 6 || !Cifre(s))
            return false;
        return QDate(2000 + s.mid(4, 2).toInt(), s.mid(2, 2).toInt(), s.left(2).toInt()).isValid();
    }

    struct Record {
        // The 1-based line number used in the findings.
        qint64 riga = 0;
        QString t;
        QString tipo() const { return t.mid(1, 2); }
        // The positions are 1-based and inclusive: campo(4, 10) is seven characters. tipo() is
        // positions 2-3.
        QString campo(int da, int a) const { return t.mid(da - 1, a - da + 1); }
    };

} // namespace

bool SembraCbi(const QByteArray& inizio)
{
    // An empty start is accepted, so an empty file is not turned away here.
    if (inizio.isEmpty())
        return true;
    qsizetype fine = inizio.indexOf('\n');
    if (fine < 0)
        fine = inizio.size();
    // Drops the CR of a CR LF line end before looking at the line.
    if (fine > 0 && inizio[fine - 1] == '\r')
        --fine;
    const QByteArray prima = inizio.left(fine);
    // Positions 2-3 of the first line hold the header type.
    if (prima.mid(1, 2) == "IB" || prima.mid(1, 2) == "IR")
        return true;
    // A damaged header is still a CBI record when the line has about the length of one and no
    // binary bytes: the findings then say what is wrong with it.
    return prima.startsWith(' ') && fine >= 110 && fine <= 130
        && std::none_of(prima.begin(), prima.end(), [](char c) { return uchar(c) < 0x20 || c == 0x7F; });
}

bool PartitaIvaValida(const QString& piva)
{
    // Exactly 11 ASCII digits are required. The 2nd, 4th and so on up to the 10th digit are
    // doubled, with 9 subtracted when the result exceeds 9.
    if (piva.size() != 11 || !Cifre(piva))
        return false;
    int somma = 0;
    for (int i = 0; i < 10; ++i) {
        int c = piva[i].unicode() - '0';
        if (i % 2 == 1) {
            c *= 2;
            if (c > 9)
                c -= 9;
        }
        somma += c;
    }
    // The outer %10 turns a sum that is already a multiple of 10 into check digit 0. For the
    // digits 0000000001, the doubled 1 gives a sum of 2, so the 11th digit must be 8.
    return (10 - somma % 10) % 10 == piva[10].unicode() - '0';
}

bool CodiceFiscaleValido(const QString& cf)
{
    const QString s = cf.toUpper();
    // An 11-character code is checked as a VAT number.
    if (s.size() == 11)
        return PartitaIvaValida(s);
    if (s.size() != 16)
        return false;
    // The letter computed over the first 15 characters must equal the 16th; any character outside
    // A-Z and 0-9 fails.
    const QChar c = LetteraControllo(s.left(15));
    return !c.isNull() && c == s[15];
}

bool CinValido(const QString& bban)
{
    const QString s = bban.toUpper();
    // The text is the CIN letter followed by 22 characters, and the letter is computed over those
    // 22.
    if (s.size() != 23)
        return false;
    const QChar c = LetteraControllo(s.mid(1));
    return !c.isNull() && c == s[0];
}

bool IbanValido(const QString& ibanGrezzo)
{
    QString iban = ibanGrezzo.toUpper();
    // Spaces are removed, so an IBAN printed in groups of four is accepted.
    iban.remove(QLatin1Char(' '));
    if (iban.size() < 15 || iban.size() > 34)
        return false;
    // Moves the country code and check digits to the end before the mod-97 test.
    const QString riordinato = iban.mid(4) + iban.left(4);
    int resto = 0;
    for (QChar c : riordinato) {
        const int k = Indice(c);
        if (k < 0)
            return false;
        // Letters count as 10-35 ('A' is 10) and digits as themselves.
        const int v = c.isDigit() ? k : k + 10;
        // A two-digit letter value shifts the remainder by 100 instead of 10, so the long number
        // is never built and the remainder stays below 97.
        resto = v > 9 ? (resto * 100 + v) % 97 : (resto * 10 + v) % 97;
    }
    // Only a remainder of 1 passes.
    if (resto != 1)
        return false;
    // An Italian IBAN must also be 27 characters long, with a valid CIN in the part after the
    // first four characters.
    return !iban.startsWith(QLatin1String("IT")) || (iban.size() == 27 && CinValido(iban.mid(4)));
}

namespace {

    // One line of the file read in a stream: its first 120 characters and what the checks need
    // of the rest, so that memory stays bounded whatever the line's length.
    struct Linea {
        QByteArray testa; // at most 121 bytes, the final CR of a CR LF left out
        qint64 lunghezza = 0; // without its line end
        bool lf = false; // ended by LF
        bool crFinale = false; // the byte before LF was CR
        qint64 cr = 0; // CRs in the line, the final one included
    };

    class Lettore {
    public:
        explicit Lettore(QIODevice& f)
            : m_f(f)
        {
        }

        // Reads one line in 64 KiB blocks. It keeps only the first 122 bytes of the line, but
        // counts its length and CRs over the whole line, so a huge line costs no memory. The
        // buffer and position carry over between calls. Returns false only when no byte was left.
        bool Prossima(Linea& l)
        {
            l = Linea();
            bool letto = false;
            for (;;) {
                if (m_pos >= m_buf.size()) {
                    // An empty read, at the end or on an error, ends the line; a last line without
                    // LF is still returned, with lf false.
                    m_buf = m_f.read(1 << 16);
                    m_pos = 0;
                    if (m_buf.isEmpty())
                        break;
                }
                letto = true;
                const qsizetype nl = m_buf.indexOf('\n', m_pos);
                const qsizetype fine = nl < 0 ? m_buf.size() : nl;
                if (fine > m_pos) {
                    const qsizetype n = fine - m_pos;
                    const char* p = m_buf.constData() + m_pos;
                    if (l.testa.size() < 122)
                        l.testa.append(p, qMin<qsizetype>(n, 122 - l.testa.size()));
                    l.cr += std::count(p, p + n, '\r');
                    // This is skipped for an empty chunk, so a CR at the end of one block followed
                    // by LF at the start of the next still counts as a final CR.
                    l.crFinale = p[n - 1] == '\r';
                    l.lunghezza += n;
                }
                if (nl >= 0) {
                    m_pos = nl + 1;
                    l.lf = true;
                    break;
                }
                // No LF in this block, so the line continues in the next one.
                m_pos = m_buf.size();
            }
            if (!letto)
                return false;
            // A CR right before LF is the regular line end: it is dropped from the length, from
            // the inner CR count and from testa.
            if (l.lf && l.crFinale) {
                --l.lunghezza;
                --l.cr;
                if (l.testa.size() > l.lunghezza)
                    l.testa.truncate(l.lunghezza);
            }
            return true;
        }

    private:
        QIODevice& m_f;
        QByteArray m_buf;
        qsizetype m_pos = 0;
    };

    Record RecordDi(qint64 riga, const Linea& l)
    {
        // The record text comes from Gen::DecodificaWindows1252 and is padded with spaces to 120
        // characters, so campo on a short line yields blanks and not a shorter string.
        return Record { riga, Gen::DecodificaWindows1252(l.testa.left(120)).leftJustified(120, QLatin1Char(' ')) };
    }

} // namespace

namespace {

    // The check of one file: a first pass over the line ends, the header and the trailer, a
    // second over the body, one function per record type.
    class Verifica {
    public:
        // Progress is left out entirely when no Messaggi is given or it is not showing progress.
        Verifica(QIODevice& file, int massimo, Messaggi* avanzamento)
            : m_file(file)
            , m_massimo(massimo)
            , m_avanzamento(avanzamento && avanzamento->AvanzamentoVisibile() ? avanzamento : nullptr)
        {
        }
        Esito Esegui();

    private:
        void Nota(qint64 riga, const QString& testo)
        {
            // Once massimo findings are kept, later ones only increase altre; with massimo 0 none
            // are kept.
            if (m_esito.segnalazioni.size() < m_massimo)
                m_esito.segnalazioni << QStringLiteral("riga %1: %2").arg(riga).arg(Gen::TestoVisibile(testo));
            else
                ++m_esito.altre;
        }
        void PrimaPassata();
        void Variante();
        void Corpo();
        // The place of the record in its receipt; false when the record is not checked further.
        bool Posizione(const Record& r, QString& tipo);
        void Campi(const Record& r, const QString& tipo);
        void RecordImporto(const Record& r);
        void RecordIbanPresentazione(const Record& r);
        void RecordIbanDebitore(const Record& r);
        void RecordDebitore(const Record& r);
        void RecordCreditore(const Record& r);
        void TestataCoda();

        // The first pass is the first half of the work, the second the other half.
        void Avanza(qint64 record, int percentuale)
        {
            // With no progress shown this does nothing.
            if (m_avanzamento)
                m_avanzamento->Avanzamento(
                    QStringLiteral("Controllo del file"), record, QStringLiteral("record"), percentuale);
        }

        QIODevice& m_file;
        int m_massimo;
        Messaggi* m_avanzamento; // null when no progress is shown
        qint64 m_inizioFile = 0, m_dimensione = 0;
        Esito m_esito;
        qint64 m_numRecord = 0;
        Record m_testa, m_coda;
        // m_sepa is set by any 16 or 17 record found in the first pass; m_rid is set for an IR
        // header.
        bool m_sepa = false, m_rid = false;
        QStringList m_ordine;
        QString m_variante;
        // Counts the receipts opened in the body, for comparison with the trailer.
        long m_ricevute = 0;
        // The sum of the numeric amounts, negative ones included, compared with the trailer total.
        qint64 m_totale = 0;
        int m_pos = 0; // next expected position in the order of a receipt
        QString m_progressivo; // of the receipt being read
        // True after the first 60 record of a pair, while the second one is awaited.
        bool m_secondo60 = false;
    };

    void Verifica::PrimaPassata()
    {
        qint64 riga = 0;
        Linea ultimaLinea;
        Lettore lettore(m_file);
        Linea l;
        while (lettore.Prossima(l)) {
            ++riga;
            // lf is false only when the data ended without a line end, which can only be the last
            // line.
            if (!l.lf)
                Nota(riga, QStringLiteral("record non terminato da CR LF"));
            else if (!l.crFinale)
                Nota(riga, QStringLiteral("record terminato da LF senza CR"));
            if (l.cr > 0)
                Nota(riga, QStringLiteral("carattere CR dentro il record"));
            if (l.lunghezza != 120)
                Nota(riga, QStringLiteral("record di %1 caratteri invece di 120").arg(l.lunghezza));
            // The header is the first line; the trailer is taken from the last line after the
            // loop.
            if (riga == 1)
                m_testa = RecordDi(riga, l);
            const QByteArray tipo = l.testa.mid(1, 2);
            // A 16 or 17 record anywhere, even in an IB file, marks the file as SEPA for the body
            // checks.
            m_sepa = m_sepa || tipo == "16" || tipo == "17";
            ultimaLinea = l;
            if (m_avanzamento)
                Avanza(riga,
                    m_dimensione > 0 ? PercentualeAvanzamento(m_file.pos() - m_inizioFile, 2 * m_dimensione) : -1);
        }
        m_numRecord = riga;
        m_coda = RecordDi(riga, ultimaLinea);
    }

    void Verifica::Variante()
    {
        m_rid = m_testa.tipo() == QLatin1String("IR");
        if (m_testa.tipo() != QLatin1String("IB") && !m_rid)
            Nota(m_testa.riga,
                QStringLiteral("il primo record non è una testata IB o IR (trovato \"%1\")").arg(m_testa.tipo()));
        // A one-line file has no separate trailer, even when that line is EF.
        if (m_coda.tipo() != QLatin1String("EF") || m_numRecord < 2)
            Nota(m_coda.riga, QStringLiteral("l'ultimo record non è una coda EF (trovato \"%1\")").arg(m_coda.tipo()));
        // The record order of one receipt in each layout; the first entry opens a new receipt.
        if (!m_rid)
            m_ordine = { "14", "20", "30", "40", "50", "51", "70" };
        else if (!m_sepa)
            m_ordine = { "10", "20", "30", "40", "50", "70" };
        else
            m_ordine = { "10", "16", "17", "20", "30", "40", "50", "70" };
        m_variante = !m_rid ? QStringLiteral("RiBa") : (m_sepa ? QStringLiteral("RID SEPA") : QStringLiteral("RID"));
    }

    bool Verifica::Posizione(const Record& r, QString& tipo)
    {
        // Header and trailer types inside the body are reported and get no further checks.
        if (tipo == QLatin1String("IB") || tipo == QLatin1String("IR") || tipo == QLatin1String("EF")) {
            Nota(r.riga, QStringLiteral("record %1 fuori posto").arg(tipo));
            return false;
        }
        // The "60" pair of RID SEPA stands where record 50 goes.
        const bool e60 = m_sepa && tipo == QLatin1String("60");
        // The second 60 of a pair only has its progressive number checked; it does not move the
        // position.
        if (e60 && m_secondo60) {
            m_secondo60 = false;
            if (r.campo(4, 10) != m_progressivo)
                Nota(r.riga,
                    QStringLiteral("numero progressivo %1 diverso da quello della ricevuta (%2)")
                        .arg(r.campo(4, 10), m_progressivo));
            return false;
        }
        // The first 60 stands in as 50, both for the order and for the field checks in Campi.
        if (e60) {
            tipo = QStringLiteral("50");
            m_secondo60 = true;
        } else if (m_secondo60) {
            Nota(r.riga, QStringLiteral("manca il secondo record 60"));
            m_secondo60 = false;
        }
        const int atteso = m_ordine.indexOf(tipo);
        if (atteso < 0) {
            Nota(r.riga, QStringLiteral("tipo record \"%1\" non previsto in un file %2").arg(r.tipo(), m_variante));
            return false;
        }
        // An opening record reports any receipt left unfinished. Receipts must be numbered 1, 2, 3
        // and so on in seven digits, so the third one must carry 0000003.
        if (atteso == 0) {
            if (m_pos != 0)
                Nota(r.riga, QStringLiteral("ricevuta precedente incompleta: manca il record %1").arg(m_ordine[m_pos]));
            ++m_ricevute;
            m_progressivo = r.campo(4, 10);
            const QString numero = QString::number(m_ricevute).rightJustified(7, QLatin1Char('0'));
            if (m_progressivo != numero)
                Nota(r.riga, QStringLiteral("numero progressivo %1 invece di %2").arg(m_progressivo, numero));
            m_pos = 1;
        } else {
            // A record out of order still moves the position to just after itself, so one
            // misplaced record gives one finding and not one for every record after it.
            if (atteso != m_pos)
                Nota(r.riga,
                    QStringLiteral("record %1 fuori ordine (atteso %2)")
                        .arg(r.tipo(), m_pos < m_ordine.size() ? m_ordine[m_pos] : m_ordine[0]));
            if (r.campo(4, 10) != m_progressivo)
                Nota(r.riga,
                    QStringLiteral("numero progressivo %1 diverso da quello della ricevuta (%2)")
                        .arg(r.campo(4, 10), m_progressivo));
            m_pos = atteso + 1;
        }
        // After the last type of the order the receipt is complete, and the next record must open
        // a new one: in RiBa, after 70 (index 6) m_pos becomes 7 and is reset to 0.
        if (m_pos >= m_ordine.size())
            m_pos = 0;
        return true;
    }

    void Verifica::RecordImporto(const Record& r)
    {
        // The amount is 13 characters at positions 34-46, and the due date is at positions 23-28.
        const QString imp = r.campo(34, 46);
        // The export flags the same receipts: no due date, or nothing to collect.
        const QString scadenza = r.campo(23, 28);
        if (scadenza.trimmed().isEmpty())
            Nota(r.riga, QStringLiteral("data di scadenza mancante"));
        else if (!DataValida(scadenza))
            Nota(r.riga, QStringLiteral("data di scadenza non valida \"%1\"").arg(scadenza));
        if (!Importo(imp))
            Nota(r.riga, QStringLiteral("importo non numerico \"%1\"").arg(imp));
        else {
            m_totale += ValoreImporto(imp);
            if (ValoreImporto(imp) == 0)
                Nota(r.riga, QStringLiteral("importo a zero \"%1\"").arg(imp));
        }
        // A credit note goes out with its sign, which no bank accepts in a receipt.
        if (imp.startsWith(QLatin1Char('-')))
            Nota(r.riga, QStringLiteral("importo negativo \"%1\"").arg(imp));
        const struct {
            int da;
            const char* nome;
        } campi[] = { { 48, "ABI banca di presentazione" }, { 53, "CAB banca di presentazione" },
            { 70, "ABI banca del debitore" }, { 75, "CAB banca del debitore" } };
        // Each bank code is the five characters from c.da to c.da+4.
        for (const auto& c : campi)
            if (!Cifre(r.campo(c.da, c.da + 4)))
                Nota(r.riga,
                    QStringLiteral("%1 non numerico \"%2\"").arg(QLatin1String(c.nome), r.campo(c.da, c.da + 4)));
    }

    void Verifica::RecordIbanPresentazione(const Record& r)
    {
        // Together these cover positions 11-37; IbanValido removes the blank padding.
        const QString iban = r.campo(11, 14) + r.campo(15, 37);
        if (!IbanValido(iban))
            Nota(r.riga, QStringLiteral("IBAN della banca di presentazione non valido \"%1\"").arg(iban.trimmed()));
    }

    void Verifica::RecordIbanDebitore(const Record& r)
    {
        // A blank debtor IBAN gets its own finding instead of an invalid one.
        const QString iban = r.campo(11, 37).trimmed();
        if (iban.isEmpty())
            Nota(r.riga, QStringLiteral("IBAN del debitore mancante"));
        else if (!IbanValido(iban))
            Nota(r.riga, QStringLiteral("IBAN del debitore non valido \"%1\"").arg(iban));
    }

    void Verifica::RecordDebitore(const Record& r)
    {
        // RID files keep the debtor's code at positions 71-100, RiBa files at 71-86; a blank code
        // is not checked.
        const QString cf = (m_rid ? r.campo(71, 100) : r.campo(71, 86)).trimmed();
        if (!cf.isEmpty() && !CodiceFiscaleValido(cf))
            Nota(r.riga, QStringLiteral("codice fiscale / partita IVA del debitore non valido \"%1\"").arg(cf));
    }

    void Verifica::RecordCreditore(const Record& r)
    {
        // A blank creditor code is not checked.
        const QString cf = r.campo(101, 116).trimmed();
        if (!cf.isEmpty() && !CodiceFiscaleValido(cf))
            Nota(r.riga, QStringLiteral("codice fiscale / partita IVA del creditore non valido \"%1\"").arg(cf));
    }

    void Verifica::Campi(const Record& r, const QString& tipo)
    {
        // Types 10 and 14 carry the amount and dates, 16 and 17 the IBANs, 30 the debtor code (not
        // in SEPA files) and 50 the creditor code (RiBa only). Other types get only the position
        // checks.
        if (tipo == QLatin1String("14") || tipo == QLatin1String("10"))
            RecordImporto(r);
        else if (tipo == QLatin1String("16"))
            RecordIbanPresentazione(r);
        else if (tipo == QLatin1String("17"))
            RecordIbanDebitore(r);
        else if (tipo == QLatin1String("30") && !m_sepa)
            RecordDebitore(r);
        else if (tipo == QLatin1String("50") && !m_rid)
            RecordCreditore(r);
    }

    void Verifica::Corpo()
    {
        // When the last record is an EF trailer it is left out; otherwise the last line is checked
        // as a body record.
        const qint64 ultimoCorpo = m_coda.tipo() == QLatin1String("EF") ? m_numRecord - 1 : m_numRecord;
        Lettore lettore(m_file);
        Linea l;
        for (qint64 i = 0; i < ultimoCorpo && lettore.Prossima(l); ++i) {
            if (m_avanzamento)
                Avanza(i + 1, 50 + PercentualeAvanzamento(i + 1, 2 * m_numRecord));
            if (i == 0)
                continue;
            const Record r = RecordDi(i + 1, l);
            QString tipo = r.tipo();
            if (Posizione(r, tipo))
                Campi(r, tipo);
        }
        // A receipt still open at the end is reported on the last body line.
        if (m_pos != 0)
            Nota(ultimoCorpo, QStringLiteral("ultima ricevuta incompleta: manca il record %1").arg(m_ordine[m_pos]));
    }

    void Verifica::TestataCoda()
    {
        // Header fields are checked only for an IB or IR header, since m_rid means IR.
        if (m_testa.tipo() == QLatin1String("IB") || m_rid) {
            if (!Cifre(m_testa.campo(9, 13)))
                Nota(m_testa.riga, QStringLiteral("ABI del mittente non numerico \"%1\"").arg(m_testa.campo(9, 13)));
            if (!DataValida(m_testa.campo(14, 19)))
                Nota(m_testa.riga, QStringLiteral("data di creazione non valida \"%1\"").arg(m_testa.campo(14, 19)));
        }
        // The trailer comparisons need a real EF trailer that is not the header line itself.
        if (m_coda.tipo() != QLatin1String("EF") || m_numRecord < 2)
            return;
        const struct {
            int da, a;
            const char* nome;
        } uguali[] = { { 4, 8, "codice SIA" }, { 9, 13, "ABI" }, { 14, 19, "data di creazione" },
            { 20, 45, "riferimento del mittente" } };
        // These header fields must be repeated unchanged in the trailer.
        for (const auto& u : uguali)
            if (m_testa.campo(u.da, u.a) != m_coda.campo(u.da, u.a))
                Nota(m_coda.riga,
                    QStringLiteral("%1 della coda \"%2\" diverso dalla testata \"%3\"")
                        .arg(QLatin1String(u.nome), m_coda.campo(u.da, u.a), m_testa.campo(u.da, u.a)));
        const QString nric = m_coda.campo(46, 52), tot = m_coda.campo(53, 67), nrec = m_coda.campo(83, 89);
        // The record count in the trailer includes the header and the trailer themselves, as
        // m_numRecord does.
        if (!Cifre(nric) || nric.toLong() != m_ricevute)
            Nota(m_coda.riga,
                QStringLiteral("numero ricevute della coda \"%1\", nel file %2").arg(nric).arg(m_ricevute));
        if (!Importo(tot))
            Nota(m_coda.riga, QStringLiteral("totale della coda non numerico \"%1\"").arg(tot));
        else if (ValoreImporto(tot) != m_totale)
            Nota(m_coda.riga,
                QStringLiteral("totale della coda %1, somma degli importi %2").arg(ValoreImporto(tot)).arg(m_totale));
        if (!Cifre(nrec) || nrec.toLong() != m_numRecord)
            Nota(
                m_coda.riga, QStringLiteral("numero record della coda \"%1\", nel file %2").arg(nrec).arg(m_numRecord));
    }

    Esito Verifica::Esegui()
    {
        // Both passes start at the device's current position, and the second one seeks back to it.
        const qint64 inizioFile = m_file.pos();
        m_inizioFile = inizioFile;
        // The size is only known for a non-sequential device, and is only needed when progress is
        // shown.
        m_dimensione = m_avanzamento && !m_file.isSequential() ? m_file.size() - inizioFile : 0;
        // FineAvanzamento runs on every return, early ones included; with a null pointer the
        // deleter is not called.
        const std::unique_ptr<Messaggi, void (*)(Messaggi*)> fine(
            m_avanzamento, [](Messaggi* m) { m->FineAvanzamento(); });
        PrimaPassata();
        // A device with no lines yields only the "file vuoto" finding.
        if (m_numRecord == 0) {
            m_esito.segnalazioni << QStringLiteral("file vuoto");
            return m_esito;
        }
        Variante();
        // A device that cannot seek back, such as a sequential one, ends after the first-pass
        // findings plus this one.
        if (!m_file.seek(inizioFile)) {
            m_esito.segnalazioni << QStringLiteral("file non rileggibile: %1").arg(m_file.errorString());
            return m_esito;
        }
        Corpo();
        TestataCoda();
        return m_esito;
    }

} // namespace

Esito Controlla(QIODevice& file, int massimo, Messaggi* avanzamento)
{
    // massimo limits the findings kept; avanzamento may be null.
    Verifica v(file, massimo, avanzamento);
    return v.Esegui();
}

QStringList Controlla(const QByteArray& dati)
{
    // QBuffer needs a modifiable QByteArray, so the input is copied. With no limit every finding
    // is returned, and altre is dropped.
    QByteArray copia = dati;
    QBuffer b(&copia);
    b.open(QIODevice::ReadOnly);
    return Controlla(b, std::numeric_limits<int>::max()).segnalazioni;
}

} // namespace ControlloCbi
