// demo-db FILE [--rows N] [--menu FILE] [--senza-firma]: writes a demo company database (SQLite) with the
// receivables, customers and banks the bank file and the bills list work on.
#include "Comandi.h"
#include "Database.h"
#include "ErroreTelvar.h"
#include "ScritturaSdd.h"
#include "Transazione.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

#include <cstdio>
#include <map>

// The receivables below are listed as aggregates that leave the optional fields out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Odd-position values shared by the CIN and the fiscal-code check character.
int valoreDispari(QChar c)
{
    // The table is indexed by a digit's value or a letter's offset from 'A', so a digit d and the
    // d-th letter get the same value, as the check character needs.
    static const int t[26]
        = { 1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23 };
    const int i = c.isDigit() ? c.digitValue() : c.toUpper().unicode() - 'A';
    return t[i];
}
// Even-position value: a digit counts its own value and a letter its offset from 'A', so '3' and
// 'D' both count 3.
int valorePari(QChar c) { return c.isDigit() ? c.digitValue() : c.toUpper().unicode() - 'A'; }

// Character positions are counted from one, so index 0 is an odd position and uses valoreDispari.
// The sum is taken modulo 26 and turned into a letter. For "AB": 'A' at index 0 gives 1, 'B' at
// index 1 gives 1, the sum is 2 and the result is 'C'.
QChar carattereControllo(const QString& s)
{
    int somma = 0;
    for (int i = 0; i < s.size(); ++i)
        somma += (i % 2 == 0) ? valoreDispari(s[i]) : valorePari(s[i]);
    return QChar(u'A' + somma % 26);
}

// Italian IBAN: IT + check digits + CIN + ABI + CAB + account (12).
// The IBAN of a national account number (BBAN) with its check digits.
QString ibanDi(const QString& paese, const QString& bban)
{
    // The remainder modulo 97 is built one character at a time, so the number is never held whole.
    // A letter becomes 10 to 35, which is two digits, so the running remainder is shifted by 100
    // instead of 10. The check digits are 98 minus the remainder, padded to two digits: a
    // remainder of 96 gives "02". They go between the country and the BBAN.
    const QString numerico = bban + paese + QStringLiteral("00");
    int resto = 0;
    for (QChar ch : numerico) {
        const int v = ch.isDigit() ? ch.digitValue() : ch.unicode() - 'A' + 10;
        // The test v >= 10 also catches the letters of the country code, which is appended after
        // the BBAN with "00" in place of the check digits.
        resto = v >= 10 ? (resto * 100 + v) % 97 : (resto * 10 + v) % 97;
    }
    return paese + QStringLiteral("%1").arg(98 - resto, 2, 10, QLatin1Char('0')) + bban;
}

// Italy and San Marino: CIN, ABI, CAB and a 12-character account.
QString ibanItaliano(
    const QString& abi, const QString& cab, const QString& conto, const QString& paese = QStringLiteral("IT"))
{
    // The account is left-padded with zeros to 12 characters, so "4711" becomes "000000004711".
    // The CIN is computed over ABI, CAB and that padded account (5 + 5 + 12 characters) and is put
    // at the front of the BBAN.
    const QString c12 = conto.rightJustified(12, u'0');
    return ibanDi(paese, carattereControllo(abi + cab + c12) + abi + cab + c12);
}

// The base is reduced modulo 10^7, padded to seven digits and followed by "015", which gives ten
// digits. A check digit is appended: digits at odd index are doubled, with 9 subtracted when the
// result is above 9. For base 7654321 the digits of "7654321015" sum to 33, so the check digit is
// (10 - 3) % 10 = 7 and the result is "76543210157".
QString partitaIva(int base)
{
    QString s = QStringLiteral("%1").arg(base % 10000000, 7, 10, QLatin1Char('0')) + QStringLiteral("015");
    int somma = 0;
    for (int i = 0; i < 10; ++i) {
        int v = s[i].digitValue();
        if (i % 2 == 1) {
            v *= 2;
            if (v > 9)
                v -= 9;
        }
        somma += v;
    }
    return s + QString::number((10 - somma % 10) % 10);
}

// Letters are split into consonants and vowels, in that order, and "XXX" is appended so a short
// name still yields three characters. "Laura" gives "LRAUAXXX".
QString consonanti(const QString& s)
{
    QString c, v;
    for (QChar ch : s.toUpper())
        if (ch.isLetter())
            (QStringLiteral("AEIOU").contains(ch) ? v : c) += ch;
    return c + v + QStringLiteral("XXX");
}

// The surname uses its first three consonants. The name uses the first, third and fourth
// consonants when it has four or more, and otherwise the first three characters from consonanti.
// Then come the two-digit year, a month letter, the day (plus 40 for a woman, so day 21 becomes
// 61), the place code as given, and the check character computed over all of it.
QString codiceFiscale(const QString& cognome, const QString& nome, QDate nascita, bool donna, const QString& comune)
{
    QString n = consonanti(nome);
    QString solo;
    for (QChar ch : nome.toUpper())
        if (ch.isLetter() && !QStringLiteral("AEIOU").contains(ch))
            solo += ch;
    if (solo.size() >= 4)
        n = QString(solo[0]) + solo[2] + solo[3];
    // Indexed by month - 1: month 1 gives 'A' and month 6 gives 'H'.
    const QString mesi = QStringLiteral("ABCDEHLMPRST");
    const QString s = consonanti(cognome).left(3) + n.left(3)
        + QStringLiteral("%1").arg(nascita.year() % 100, 2, 10, QLatin1Char('0')) + mesi[nascita.month() - 1]
        + QStringLiteral("%1").arg(nascita.day() + (donna ? 40 : 0), 2, 10, QLatin1Char('0')) + comune;
    return s + carattereControllo(s);
}

// Every field is a C string, and an empty string means the value is absent. A non-empty conto
// marks one of the company's own banks, which also carry SIA and azzera. An empty cab marks a bank
// record without a CAB.
struct Banca {
    const char *codice, *descrizione, *indirizzo, *localita, *abi, *cab, *sia, *conto, *azzera;
};

// Only the first three entries have an account, so only they get ledger accounts and IBAN parts in
// anagrafiche. B08 has no CAB, so ibanCliente gives no IBAN to its customers.
const Banca kBanche[] = {
    // the company's presenting banks
    { "P01", "Banca Padana di Credito - Sede di Monza", "Piazza Trento e Trieste 3", "20900 Monza", "03069", "20400",
        "A7K2M", "000012345678", "N" },
    { "P02", "Cassa Rurale della Brianza", "Via Italia 21", "20841 Carate Brianza", "08440", "33200", "B3Q9T", "4711",
        "S" },
    { "P03", "Banca Popolare del Lario - Ag. Como", "Via Vittorio Emanuele II 70", "22100 Como", "05696", "10900",
        "C5W1Z", "000000983410", "N" },
    // the customers' banks
    { "B01", "Credito Lombardo - Ag. 12 Milano", "Corso Buenos Aires 54", "20124 Milano", "03069", "01612", "", "",
        "" },
    { "B02", "Banca del Canavese - Torino", "Via Nizza 150", "10126 Torino", "02008", "01046", "", "", "" },
    { "B03", "Banca Popolare Emiliana - Modena", "Via Emilia Centro 120", "41121 Modena", "05387", "12900", "", "",
        "" },
    { "B04", "Cassa di Risparmio di Lucca - Fil. 3", "Piazza San Michele 5", "55100 Lucca", "06200", "13700", "", "",
        "" },
    { "B05", "Banca Sannita - Benevento", "Corso Garibaldi 110", "82100 Benevento", "01030", "15000", "", "", "" },
    { "B06", "Credito Veneto - Treviso Centro", "Piazza dei Signori 1", "31100 Treviso", "05034", "12000", "", "", "" },
    { "B07", "Banca Agricola Pugliese - Bari", "Via Sparano 99", "70121 Bari", "05424", "04000", "", "", "" },
    { "B08", "Banca Friulana - Udine", "Via Mercatovecchio 8", "33100 Udine", "05484", "", "", "", "" }, // CAB missing
};

// One customer record. Its conto is the account number under kGruppo/kMastro, and it is the key
// that scadenza, the e-mail list, the delivery addresses and the mandates use to find the
// customer.
struct Cliente {
    int conto;
    const char *descrizione, *ragSoc, *ragSoc2, *indirizzo, *cap, *localita, *pr;
    // When true, anagrafiche derives a VAT number from conto and uses it as the fiscal code as
    // well.
    bool conPartitaIva;
    const char* banca; // customer's bank code; empty = none (the IBAN gives ABI/CAB)
    // Account number at the customer's bank; ibanItaliano left-pads it to 12 characters.
    const char* contoBanca;
};

// Account numbers run from 1 to 12 with no duplicates. scadenza keeps the last match, so a
// duplicate would silently take the place of the earlier entry. Customer 7 has an empty ragSoc,
// which cliente stores as NULL.
const Cliente kClienti[] = {
    { 1, "FERRAMENTA ROSSI S.R.L.", "Ferramenta Rossi S.r.l.", "", "Via Roma 12", "20121", "Milano", "MI", true, "B01",
        "10004521" },
    { 2, "COSTRUZIONI BIANCHI & FIGLI S.N.C.", "Costruzioni Bianchi & Figli S.n.c.", "di Bianchi Giuseppe e C.",
        "Corso Francia 45", "10138", "Torino", "TO", true, "B02", "77120" },
    { 3, "VERDI LAURA", "Verdi Laura", "", "Via Garibaldi 8", "41121", "Modena", "MO", false, "B03", "5580013" },
    { 4, "TESSITURA LUCCHESE S.P.A.", "Tessitura Lucchese S.p.A.", "", "Viale Carducci 100", "55100", "Lucca", "LU",
        true, "B04", "310045" },
    { 5, "COMUNE DI SAN GIORGIO DEL SANNIO", "Comune di San Giorgio del Sannio", "Servizio Ragioneria",
        "Piazza Municipio 1", "82018", "San Giorgio del Sannio", "BN", false, "B05", "90012" },
    { 6, "AUTOTRASPORTI ESPOSITO S.R.L.", "Autotrasporti Esposito S.r.l.", "", "Via Argine 200", "80147", "Napoli",
        "NA", true, "", "4418890" },
    { 7, "PANIFICIO DE LUCA DI DE LUCA ANNA - FORNO A LEGNA", "", "", "Via Manzoni 31", "70122", "Bari", "BA", true,
        "B07", "66001" },
    { 8, "OFFICINA MECCANICA FRIULANA S.R.L.", "Officina Meccanica Friulana S.r.l.", "", "Viale Venezia 300", "33100",
        "Udine", "UD", true, "B08", "120456" },
    { 9, "EDIL GALLO S.A.S.", "Edil Gallo S.a.s. di Gallo Piero", "", "", "", "", "", true, "B06",
        "88321" }, // address missing
    { 10, "FARMACIA SANTORO DOTT. PAOLO", "Farmacia Santoro Dott. Paolo", "", "Via Cavour 17", "31100", "Treviso", "TV",
        true, "B06", "23014" },
    { 11, "STUDIO LEGALE MARINO", "Studio Legale Marino", "Avv. Chiara Marino", "Riviera Tito Livio 9", "35123",
        "Padova", "PD", true, "B06", "910337" },
    { 12, "ALBERGO BELVEDERE S.R.L.", "Albergo Belvedere S.r.l.", "Hotel Belvedere", "Via Laurin 4", "39100", "Bolzano",
        "BZ", true, "B06", "40077" },
};

// Every customer account is written under this group and ledger pair: the listed customers 1 to
// 12, the foreign ones 13 and 14, and the benchmark customers from 1000 upward.
constexpr int kGruppo = 14, kMastro = 5;
// The customers abroad (San Marino, Switzerland).
constexpr int kContoSanMarino = 13, kContoSvizzera = 14;
// The ledger accounts of the company's banks.
constexpr int kGruppoBanche = 18, kMastroBanche = 10;

// Writes all demo rows through one connection and caches each prepared statement by its text.
// demoDb calls anagrafiche before distinte inside one transaction. m_prog and m_doc run across
// every scadenza call, so the order of the receivables fixes their progressive and document
// numbers.
class Generatore {
public:
    // The SQL connection is taken once from db, by name, and every statement is prepared on it.
    Generatore(Database& db, const QString& conn)
        : m_db(db)
        , m_conn(conn)
        , m_sql(db.Connessione(conn))
    {
    }

    // Repeated statement text reuses the prepared query; for example, the three currency inserts
    // are prepared once. Values are bound by position. A failure to prepare or to execute throws
    // ErroreTelvar with the statement text and the driver's message.
    void esegui(const QString& sql, const QVariantList& valori)
    {
        auto it = m_preparate.find(sql);
        if (it == m_preparate.end()) {
            QSqlQuery nuova(m_sql);
            if (!nuova.prepare(sql))
                throw ErroreTelvar(
                    ErrDb::IstruzioneFallita, QStringLiteral("%1: %2").arg(sql, nuova.lastError().text()));
            // The new query is moved into the map, so the reference taken below stays valid for
            // later calls.
            it = m_preparate.emplace(sql, std::move(nuova)).first;
        }
        QSqlQuery& q = it->second;
        for (int i = 0; i < valori.size(); ++i)
            q.bindValue(i, valori[i]);
        if (!q.exec())
            throw ErroreTelvar(ErrDb::IstruzioneFallita, QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
    }

    // The first bank whose code matches and which has a CAB gives the IBAN. A customer with no
    // bank code gets an IBAN on a fixed ABI/CAB, as customer 6 does. A customer whose bank has no
    // CAB, or whose code is not listed, gets an empty string, which cliente stores as NULL.
    QString ibanCliente(const Cliente& c) const
    {
        for (const Banca& b : kBanche)
            if (QLatin1String(b.codice) == QLatin1String(c.banca) && *b.cab)
                return ibanItaliano(QLatin1String(b.abi), QLatin1String(b.cab), QLatin1String(c.contoBanca));
        if (!*c.banca) // no bank record: the IBAN alone tells the bank
            return ibanItaliano(QStringLiteral("01030"), QStringLiteral("03400"), QLatin1String(c.contoBanca));
        return {};
    }

    // Fills the master tables in this order: currencies, payment types and terms, banks with their
    // ledger accounts, customers, e-mails, delivery addresses, the company's RiBa header,
    // mandates, and the two customers abroad. The e-mail UPDATE only finds customers that are
    // already inserted. senzaFirma leaves the signer in the header empty.
    void anagrafiche(bool senzaFirma)
    {
        // A typed null string variant, so the bound column becomes SQL NULL rather than an empty
        // string.
        const QVariant nulla(QMetaType(QMetaType::QString));
        esegui(QStringLiteral(
                   "INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES (?,?,?,?,?,?)"),
            { QStringLiteral("Euro"), QStringLiteral("Euro"), 2, 2, QStringLiteral("/"), QStringLiteral("S") });
        esegui(QStringLiteral(
                   "INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES (?,?,?,?,?,?)"),
            { QStringLiteral("L."), QStringLiteral("Lire italiane"), 0, 0, QStringLiteral("/"), QStringLiteral("S") });
        esegui(QStringLiteral(
                   "INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES (?,?,?,?,?,?)"),
            { QStringLiteral("USD"), QStringLiteral("Dollari USA"), 2, 4, QStringLiteral("*"), QStringLiteral("N") });
        // ProgrEffetti is stored as listed for each payment type.
        const struct {
            const char *tipo, *descr, *breve;
            int progr;
        } tipi[] = {
            { "RB", "Ricevuta bancaria", "Ri.Ba.", 41 },
            { "RD", "Rapporto interbancario diretto", "R.I.D.", 7 },
            { "BO", "Bonifico bancario", "Bonif.", 0 },
        };
        for (const auto& t : tipi)
            esegui(
                QStringLiteral("INSERT INTO PagTipi (PagTipo, Descrizione, DescBreve, ProgrEffetti) VALUES (?,?,?,?)"),
                { QLatin1String(t.tipo), QLatin1String(t.descr), QLatin1String(t.breve), t.progr });
        const struct {
            const char *pag, *descr, *tipo;
        } pagamenti[] = {
            { "RB30", "Ri.Ba. 30 gg d.f. f.m.", "RB" },
            { "RB6090", "Ri.Ba. 60/90 gg d.f. f.m.", "RB" },
            { "RID30", "R.I.D. 30 gg d.f.", "RD" },
            { "BB30", "Bonifico 30 gg d.f.", "BO" },
        };
        for (const auto& p : pagamenti)
            esegui(QStringLiteral("INSERT INTO Pagamenti (Pagamento, Descrizione, PagTipo) VALUES (?,?,?)"),
                { QLatin1String(p.pag), QLatin1String(p.descr), QLatin1String(p.tipo) });
        // Counts only the banks that have an account, so the own banks get ledger accounts 1, 2
        // and 3 under kGruppoBanche/kMastroBanche, in kBanche order.
        int contoBanca = 0;
        for (const Banca& b : kBanche) {
            // Every optional column starts as NULL, and only the company's own banks fill them
            // below.
            QVariant cin = nulla, contr = nulla, conto = nulla, azz = nulla;
            QVariant gruppo = nulla, mastro = nulla, contoPdc = nulla;
            if (*b.conto) {
                // The company's own banks have their current account in the ledger.
                ++contoBanca;
                gruppo = kGruppoBanche;
                mastro = kMastroBanche;
                contoPdc = contoBanca;
                // The account name is "C/C " followed by the first four space-separated words of
                // the bank's description. "Banca Padana di Credito - Sede di Monza" gives "C/C
                // Banca Padana di Credito".
                esegui(QStringLiteral(
                           "INSERT INTO PianoConti (Tipo, Gruppo, Mastro, Conto, Descrizione) VALUES (0,?,?,?,?)"),
                    { kGruppoBanche, kMastroBanche, contoBanca,
                        QStringLiteral("C/C ") + QString::fromUtf8(b.descrizione).section(QLatin1Char(' '), 0, 3) });
                const QString iban = ibanItaliano(QLatin1String(b.abi), QLatin1String(b.cab), QLatin1String(b.conto));
                // The first four characters of the IBAN are the country and its check digits, and
                // the fifth is the CIN.
                contr = iban.left(4);
                cin = iban.mid(4, 1);
                conto = QLatin1String(b.conto);
                azz = QLatin1String(b.azzera);
            }
            // An empty CAB or SIA is bound as NULL, so B08 is stored without a CAB.
            esegui(QStringLiteral(
                       "INSERT INTO Banche (Banca, Descrizione, Indirizzo, Localita, ABI, CAB, SIA, CCorrente, "
                       "CodContrIban, CIN, AzzContaEff, Gruppo, Mastro, Conto) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                { QLatin1String(b.codice), QString::fromUtf8(b.descrizione), QString::fromUtf8(b.indirizzo),
                    QString::fromUtf8(b.localita), QLatin1String(b.abi),
                    *b.cab ? QVariant(QLatin1String(b.cab)) : nulla, *b.sia ? QVariant(QLatin1String(b.sia)) : nulla,
                    conto, contr, cin, azz, gruppo, mastro, contoPdc });
        }
        int n = 0;
        for (const Cliente& c : kClienti) {
            ++n;
            QString piva, cf;
            // The VAT base is 1234567 + conto * 7919; customer 1 gets base 1242486. The fiscal
            // code repeats the VAT number.
            if (c.conPartitaIva) {
                piva = partitaIva(1234567 + c.conto * 7919);
                cf = piva;
            } else if (c.conto == 3) {
                cf = codiceFiscale(
                    QStringLiteral("Verdi"), QStringLiteral("Laura"), QDate(1978, 6, 21), true, QStringLiteral("F257"));
            } else {
                cf = QStringLiteral("80004560621"); // a public body: numeric fiscal code, no VAT number
            }
            // ibanCliente may return an empty string, and cliente turns that into a NULL Iban.
            cliente(c.conto, QString::fromUtf8(c.descrizione), QString::fromUtf8(c.ragSoc),
                QString::fromUtf8(c.ragSoc2), QString::fromUtf8(c.indirizzo), QLatin1String(c.cap),
                QString::fromUtf8(c.localita), QLatin1String(c.pr), piva, cf, ibanCliente(c));
        }
        // E-mail addresses of some customers (main, administrative, commercial, shipping).
        const struct {
            int conto;
            const char *email, *email2, *email3, *email4;
        } email[] = {
            { 1, "info@ferramentarossi.example", "amministrazione@ferramentarossi.example", "", "" },
            { 2, "costruzioni.bianchi@example.it", "", "preventivi@example.it", "" },
            { 4, "info@tessituralucchese.example", "contabilita@tessituralucchese.example",
                "vendite@tessituralucchese.example", "spedizioni@tessituralucchese.example" },
            { 5, "ragioneria@comune.sangiorgiodelsannio.example", "", "", "" },
            { 11, "segreteria@studiomarino.example", "", "", "" },
        };
        // Empty addresses become NULL. Customers not listed keep NULL in every e-mail column.
        for (const auto& e : email) {
            auto t = [](const char* s) {
                return *s ? QVariant(QLatin1String(s)) : QVariant(QMetaType(QMetaType::QString));
            };
            // Tipo = 1 selects the customer rows that cliente writes, so this UPDATE only works
            // after those inserts.
            esegui(QStringLiteral("UPDATE PianoConti SET Email = ?, Email2 = ?, Email3 = ?, Email4 = ? WHERE Tipo = 1 "
                                  "AND Gruppo = ? AND Mastro = ? AND Conto = ?"),
                { t(e.email), t(e.email2), t(e.email3), t(e.email4), kGruppo, kMastro, e.conto });
        }
        // Alternative addresses (code 1): goods delivered to another site.
        const struct {
            int conto;
            const char *rag, *rag2, *ind, *cap, *loc, *pr;
        } sped[] = {
            { 4, "Tessitura Lucchese S.p.A.", "Stabilimento di Capannori", "Via del Casalino 40", "55012", "Capannori",
                "LU" },
            { 2, "Costruzioni Bianchi & Figli S.n.c.", "", "Strada del Drosso 77", "10135", "Torino", "TO" },
        };
        // Both rows use delivery address code 1, and they belong to different customers.
        for (const auto& s : sped)
            esegui(QStringLiteral("INSERT INTO IndSped (IndSped, Gruppo, Mastro, Conto, RagSoc, RagSoc2, Indirizzo, "
                                  "CAP, Localita, Pr) "
                                  "VALUES (1,?,?,?,?,?,?,?,?,?)"),
                { kGruppo, kMastro, s.conto, QString::fromUtf8(s.rag), QString::fromUtf8(s.rag2),
                    QString::fromUtf8(s.ind), QLatin1String(s.cap), QString::fromUtf8(s.loc), QLatin1String(s.pr) });
        // The company header is a single row. Both the fiscal code/VAT column and the creditor
        // identifier are built from partitaIva(7654321), which is "76543210157". With senzaFirma
        // the signer is an empty string instead of a name.
        esegui(QStringLiteral("INSERT INTO TabRiba (RagSocDitta, ViaDitta, CapLocalDitta, ProvDitta, RifMitt, "
                              "FirmaMitt, CFiscPIva, NomeRiba, IdCredSepa, CapDitta, LocalitaDitta, NazioneDitta) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
            { QStringLiteral("OFFICINE MECC. BRIANZA"), QStringLiteral("VIA LISSONE 18"), QStringLiteral("20900 MONZA"),
                QStringLiteral("MB"), QStringLiteral("OMB"),
                senzaFirma ? QVariant(QString()) : QVariant(QStringLiteral("COLOMBO MARIO")), partitaIva(7654321),
                QStringLiteral("D"), Sdd::IdCreditore(QStringLiteral("IT"), QStringLiteral("ZZZ"), partitaIva(7654321)),
                QStringLiteral("20900"), QStringLiteral("MONZA"), QStringLiteral("IT") });
        // SEPA Direct Debit mandates of the RID customers: a first collection (one receipt in the
        // batch: a first collection goes once in a file), a recurring one, a recurring one whose
        // customer signed a new mandate after an older one ended.
        const struct {
            int conto;
            const char *id, *firma, *seq, *fine;
        } mandati[] = {
            { 10, "OMB-2025-0010", "2025-02-20", "FRST", nullptr },
            { 11, "OMB-2023-0011", "2023-11-15", "RCUR", nullptr },
            { 12, "OMB-2019-0012", "2019-05-02", "RCUR", "2024-06-02" },
            { 12, "OMB-2024-0012", "2024-06-03", "RCUR", nullptr },
        };
        // A null end date is bound as NULL, so only customer 12's older mandate has an end date.
        for (const auto& m : mandati)
            mandato(m.conto, QLatin1String(m.id), QLatin1String(m.firma), QLatin1String(m.seq),
                m.fine ? QVariant(QLatin1String(m.fine)) : nulla);
        // Customers abroad, in SEPA countries outside the EEA: their address is required in an SDD file.
        cliente(kContoSanMarino, QStringLiteral("HOTEL TITANO S.P.A."), QStringLiteral("Hotel Titano S.p.A."),
            QStringLiteral("Gestione alberghiera"), QStringLiteral("Contrada del Collegio 31"), QStringLiteral("47890"),
            QStringLiteral("San Marino"), QString(), QStringLiteral("SM24315"), QString(),
            ibanItaliano(
                QStringLiteral("03225"), QStringLiteral("09800"), QStringLiteral("1010700"), QStringLiteral("SM")),
            QStringLiteral("SM"));
        // The Swiss IBAN gets only the mod-97 check digits on its BBAN, with no CIN.
        cliente(kContoSvizzera, QStringLiteral("UHRENATELIER BRUNNER AG"), QStringLiteral("Uhrenatelier Brunner AG"),
            QString(), QStringLiteral("Bahnhofstrasse 10"), QStringLiteral("8001"), QStringLiteral("Zürich"),
            QStringLiteral("ZH"), QStringLiteral("CHE116281710"), QString(),
            ibanDi(QStringLiteral("CH"), QStringLiteral("00762011623852957")), QStringLiteral("CH"));
        // Both customers abroad get a mandate with no end date. The Swiss one is a one-off (OOFF)
        // and the San Marino one is recurring (RCUR).
        mandato(kContoSanMarino, QStringLiteral("OMB-2024-0013"), QStringLiteral("2024-09-12"), QStringLiteral("RCUR"),
            nulla);
        mandato(kContoSvizzera, QStringLiteral("OMB-2025-0014"), QStringLiteral("2025-03-03"), QStringLiteral("OOFF"),
            nulla);
    }

    // Inserts one customer (Tipo 1) under kGruppo/kMastro. Every optional text that is empty is
    // bound as NULL. The description is bound as given, even when empty. The country defaults to
    // IT.
    void cliente(int conto, const QString& descr, const QString& rag, const QString& rag2, const QString& ind,
        const QString& cap, const QString& loc, const QString& pr, const QString& piva, const QString& cf,
        const QString& iban, const QString& nazione = QStringLiteral("IT"))
    {
        auto t = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
        esegui(QStringLiteral(
                   "INSERT INTO PianoConti (Tipo, Gruppo, Mastro, Conto, Descrizione, RagSoc, RagSoc2, Indirizzo, CAP, "
                   "Localita, Pr, Nazione, PartIva, CodFisc, Iban) VALUES (1,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            { kGruppo, kMastro, conto, descr, t(rag), t(rag2), t(ind), t(cap), t(loc), t(pr), t(nazione), t(piva),
                t(cf), t(iban) });
    }

    // Inserts a customer mandate (Tipo 1) with a NULL Iban and the CORE scheme unless another is
    // given. fine must already be a null variant when the mandate has no end.
    void mandato(int conto, const QString& id, const QString& firma, const QString& seq, const QVariant& fine,
        const QString& schema = QStringLiteral("CORE"))
    {
        esegui(QStringLiteral("INSERT INTO Mandati (IdMandato, Tipo, Gruppo, Mastro, Conto, DataFirma, TipoSeq, Iban, "
                              "Schema, DataFine) VALUES (?,1,?,?,?,?,?,NULL,?,?)"),
            { id, kGruppo, kMastro, conto, firma, seq, schema, fine });
    }

    // A receivable listed as an aggregate; the fields after ragRB keep their defaults unless
    // given. An importoEuro below zero means the euro amount equals importo. senzaDocumento clears
    // the document number and dates in the stored row.
    struct Scad {
        int conto;
        QDate dataScad;
        double importo;
        QString ragRB; // "S", "N" or empty (null)
        QString moneta = QStringLiteral("Euro");
        double importoEuro = -1;
        bool senzaDocumento = false;
        QString cig, cup;
    };

    // Each call advances both counters. NumProg starts at 1, the document number at 101, and
    // NumReg is 1000 + NumProg. A conto with no entry in kClienti, such as the customers abroad or
    // the benchmark customers, gets a NULL BancaCF. numDist 0 leaves the batch number, batch date
    // and presenting bank NULL. NumEffetto and DataEffetto are always NULL here.
    void scadenza(int numDist, QDate dataDist, const QString& banPres, const QString& pagamento, const Scad& s)
    {
        const QVariant nulla(QMetaType(QMetaType::QString));
        ++m_prog;
        ++m_doc;
        const Cliente* c = nullptr;
        for (const Cliente& x : kClienti)
            if (x.conto == s.conto)
                c = &x;
        const QString bancaCF = c ? QLatin1String(c->banca) : QString();
        // Payment terms starting with "RID" are direct debits (RD); every other term is stored as
        // RB.
        const QString tipo = pagamento.startsWith(QLatin1String("RID")) ? QStringLiteral("RD") : QStringLiteral("RB");
        // The document date falls 20 to 34 days before the batch date. Document 101 has 101 % 15 =
        // 11, so it is dated 31 days earlier. Anno is taken from this date.
        const QDate dataDoc = dataDist.addDays(-20 - m_doc % 15);
        const QString prefisso
            = m_doc % 5 == 0 ? QStringLiteral("A") : (m_doc % 7 == 0 ? QStringLiteral(".") : QString());
        esegui(
            QStringLiteral(
                "INSERT INTO Scadenze (Anno, NumProg, Tipo, GruppoScad, MastroScad, ContoScad, EntrataUscita, "
                "DataScad, "
                "ImportoScad, ImportoScadEuro, Moneta, Pagamento, PagTipo, BancaCF, RagRB, PreProt, NumProt, DataProt, "
                "NumReg, Prefisso, NumDoc, DataDoc, NumDist, DataDist, BanPresEffetti, NumEffetto, DataEffetto, CIG, "
                "CUP) "
                "VALUES (?,?,1,?,?,?,'E',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            { dataDoc.year(), m_prog, kGruppo, kMastro, s.conto, s.dataScad.toString(Qt::ISODate), s.importo,
                s.importoEuro < 0 ? s.importo : s.importoEuro, s.moneta, pagamento, tipo,
                bancaCF.isEmpty() ? nulla : QVariant(bancaCF), s.ragRB.isEmpty() ? nulla : QVariant(s.ragRB),
                QStringLiteral("V"), s.senzaDocumento ? QVariant(QMetaType(QMetaType::Int)) : QVariant(m_doc),
                s.senzaDocumento ? nulla : QVariant(dataDoc.toString(Qt::ISODate)), 1000 + m_prog,
                prefisso.isEmpty() ? nulla : QVariant(prefisso),
                s.senzaDocumento ? nulla : QVariant(QString::number(m_doc)),
                s.senzaDocumento ? nulla : QVariant(dataDoc.toString(Qt::ISODate)),
                numDist > 0 ? QVariant(numDist) : QVariant(QMetaType(QMetaType::Int)),
                numDist > 0 ? QVariant(dataDist.toString(Qt::ISODate)) : nulla, numDist > 0 ? QVariant(banPres) : nulla,
                QVariant(QMetaType(QMetaType::Int)), nulla, s.cig.isEmpty() ? nulla : QVariant(s.cig),
                s.cup.isEmpty() ? nulla : QVariant(s.cup) });
    }

    // Writes batches 1 to 4, two receivables not yet presented, the optional benchmark batch 100
    // and then batch 5. Batch 1 holds NumProg 1 to 11, and because batch 100 comes before batch 5,
    // the numbers in batch 5 depend on --rows.
    void distinte(int righe)
    {
        const QDate fineApr(2025, 4, 30), fineMag(2025, 5, 31), fineGiu(2025, 6, 30);
        // Batch 1: RiBa at the first bank: groups, singles, an individual, a public body, a lira receivable.
        const QDate d1(2025, 3, 10);
        for (const Scad& s :
            { Scad { 1, fineApr, 1220.00, QStringLiteral("S") }, Scad { 1, fineApr, 350.50, QStringLiteral("S") },
                Scad { 1, fineApr, 89.90, QStringLiteral("S") }, Scad { 1, fineMag, 640.00, QStringLiteral("N") },
                Scad { 2, fineApr, 4850.00, QStringLiteral("S") }, Scad { 3, fineApr, 180.00, QString() },
                Scad { 4, fineMag, 2300.00, QStringLiteral("S") }, Scad { 4, fineMag, 1150.75, QStringLiteral("S") },
                Scad { 5, fineMag, 975.80, QStringLiteral("N"), QStringLiteral("Euro"), -1, false,
                    QStringLiteral("Z4A1B2C3D4"), QStringLiteral("J51B19000120004") },
                Scad { 6, fineApr, 1530.00, QStringLiteral("N") },
                Scad { 7, fineMag, 1500000, QStringLiteral("N"), QStringLiteral("L."), 774.69 } })
            scadenza(1, d1, QStringLiteral("P01"), QStringLiteral("RB30"), s);
        // Batch 2: RID at the second bank (restarts its numbering).
        const QDate d2(2025, 3, 20);
        for (const Scad& s : { Scad { 10, fineApr, 410.00, QStringLiteral("S") },
                 Scad { 10, fineApr, 95.00, QStringLiteral("S") }, Scad { 11, fineApr, 1200.00, QStringLiteral("N") },
                 Scad { 11, fineMag, 1200.00, QStringLiteral("N") }, Scad { 12, fineMag, 3340.00, QStringLiteral("N") },
                 Scad { 12, fineGiu, 3340.00, QStringLiteral("N") } })
            scadenza(2, d2, QStringLiteral("P02"), QStringLiteral("RID30"), s);
        // Batch 3: data a bank would refuse: customer bank without CAB, no address, no invoice data.
        const QDate d3(2025, 4, 7);
        for (const Scad& s :
            { Scad { 8, fineMag, 720.00, QStringLiteral("N") }, Scad { 9, fineMag, 2980.00, QStringLiteral("N") },
                Scad { 1, fineMag, 99.00, QStringLiteral("N"), QStringLiteral("Euro"), -1, true } })
            scadenza(3, d3, QStringLiteral("P01"), QStringLiteral("RB30"), s);
        // Batch 4: twelve receivables of one customer, due date and bank (a group breaks after ten).
        const QDate d4(2025, 4, 15);
        // The twelve amounts run from 100.00 to 210.00 in steps of 10, all for customer 2 at bank
        // P03 with the same due date.
        for (int i = 0; i < 12; ++i)
            scadenza(4, d4, QStringLiteral("P03"), QStringLiteral("RB6090"),
                Scad { 2, fineGiu, 100.00 + i * 10, QStringLiteral("S") });
        // Not yet presented.
        for (const Scad& s :
            { Scad { 3, fineGiu, 180.00, QString() }, Scad { 6, fineGiu, 1530.00, QStringLiteral("N") } })
            scadenza(0, {}, {}, QStringLiteral("RB30"), s);
        // Batch 100: a large batch for benchmarks, over many customers.
        if (righe > 0) {
            // One benchmark customer per 50 rows, clamped to 1..2000. 10000 rows give 200
            // customers, 30 rows give 1, and 200000 rows give the cap of 2000. The accounts
            // 1000..2999 never clash with 1..14.
            const int nClienti = qBound(1, righe / 50, 2000);
            for (int i = 0; i < nClienti; ++i) {
                const int conto = 1000 + i;
                const QString nome = QStringLiteral("CLIENTE DEMO %1 S.R.L.").arg(i + 1, 4, 10, QLatin1Char('0'));
                cliente(conto, nome, nome, QString(), QStringLiteral("Via delle Industrie %1").arg(i % 200 + 1),
                    QStringLiteral("20100"), QStringLiteral("Milano"), QStringLiteral("MI"),
                    partitaIva(2000000 + i * 31), QString(),
                    ibanItaliano(QStringLiteral("03069"), QStringLiteral("01612"), QString::number(500000 + i)));
                // Mandates too, so that the same batch can go out as a SEPA Direct Debit file.
                mandato(conto, QStringLiteral("OMB-DEMO-%1").arg(conto), QStringLiteral("2024-01-10"),
                    QStringLiteral("RCUR"), QVariant(QMetaType(QMetaType::QString)));
            }
            // The fixed seed makes the same --rows value produce the same receivables on every
            // run.
            QRandomGenerator caso(2025);
            const QDate d100(2025, 5, 31);
            for (int i = 0; i < righe; ++i) {
                // The due month is drawn from six consecutive months. The first of that month plus
                // one month minus one day is its last day. The amount is 1000..499999 cents, so
                // 10.00 to 4999.99. About one row in three gets "S".
                Scad s { 1000 + int(caso.bounded(nClienti)),
                    QDate(2025, 6 + int(caso.bounded(6)), 1).addMonths(1).addDays(-1),
                    double(caso.bounded(1000, 500000)) / 100.0,
                    caso.bounded(3) == 0 ? QStringLiteral("S") : QStringLiteral("N") };
                scadenza(100, d100, QStringLiteral("P01"), QStringLiteral("RB30"), s);
            }
        }
        // Batch 5, added last so that the rows above keep their numbers: RID of the customers abroad.
        const QDate d5(2025, 4, 22);
        for (const Scad& s : { Scad { kContoSanMarino, fineMag, 780.00, QStringLiteral("N") },
                 Scad { kContoSvizzera, fineMag, 2150.00, QStringLiteral("N") } })
            scadenza(5, d5, QStringLiteral("P02"), QStringLiteral("RID30"), s);
    }

private:
    // Stored by the constructor together with the connection name; the methods shown use only
    // m_sql.
    Database& m_db;
    QString m_conn;
    QSqlDatabase m_sql;
    // Keyed by the exact SQL text, so two statements that differ only in spacing are prepared
    // separately.
    std::map<QString, QSqlQuery> m_preparate; // statement text -> prepared statement
    // Incremented before use, so the first receivable gets NumProg 1.
    int m_prog = 0;
    // Also incremented before use, so the first document number is 101.
    int m_doc = 100;
};

// The menu (common) database of the demo: program captions and the e-mail texts.
void scriviMenuDb(const QString& conn, Database& db)
{
    // Creates the menu schema first, because the inserts below need its tables.
    db.EseguiScript(conn, Database::Schema(QStringLiteral("menu.sqlite.sql")));
    db.EseguiScript(conn,
        QStringLiteral("INSERT INTO MenuDett (Chiave, ChiaveSec, Caption, DescPrg) VALUES ('EFFETTI', '', 'Effetti', "
                       "'Gestione effetti');"
                       "INSERT INTO MenuDett (Chiave, ChiaveSec, Caption, DescPrg) VALUES ('EFFETTI', 'RIBA', "
                       "'Ricevute Bancarie', 'Creazione file RiBa/RID');"
                       "INSERT INTO MenuDett (Chiave, ChiaveSec, Caption, DescPrg) VALUES ('EFFETTI', 'DIST', "
                       "'Distinta Effetti', 'Stampa distinta effetti');"
                       "INSERT INTO StaLasFontPers (Progressivo, Nome, Size, Bold, Italic, Strike, Underline) VALUES "
                       "(1, 'Liberation Sans', 9, 0, 0, 0, 0);"
                       "INSERT INTO StaLasFontPers (Progressivo, Nome, Size, Bold, Italic, Strike, Underline) VALUES "
                       "(2, 'Liberation Mono', 8, 1, 0, 0, 0);"
                       "INSERT INTO Appoggio (Codice, Descr1, Descr2, Descr3, Memo1, Memo2, Memo3) VALUES ('PdfEmail', "
                       "'Distinta effetti', 'Documento', 'Invio documento', "
                       "'Buongiorno,\nin allegato la distinta degli effetti presentati.\nCordiali saluti', "
                       "'Buongiorno,\nin allegato il documento richiesto.\nCordiali saluti', "
                       "'In allegato il documento.');"));
}

// Returns 2 for a usage error, 1 when writing fails and 0 on success. The first argument that does
// not start with "--" is the file, and a second one is rejected. --rows or --menu given as the
// last argument has no value to take, so it falls through to the unrecognized-argument error.
int demoDb(const OpzioniGlobali&, const QStringList& args)
{
    QTextStream err(stderr);
    QString file;
    int righe = 0;
    bool senzaFirma = false;
    QString menu;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size()) {
            bool ok = false;
            // Anything other than a non-negative integer stops the command with exit code 2.
            righe = args[++i].toInt(&ok);
            if (!ok || righe < 0) {
                err << "demo-db: --rows vuole un numero di righe, non " << args[i] << "\n";
                return 2;
            }
        } else if (args[i] == QLatin1String("--menu") && i + 1 < args.size()) {
            menu = args[++i];
        } else if (args[i] == QLatin1String("--senza-firma")) {
            senzaFirma = true;
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            file = args[i];
        } else {
            err << "demo-db: argomento non riconosciuto: " << args[i] << "\n";
            return 2;
        }
    }
    if (file.isEmpty()) {
        err << "uso: telvar-cbi demo-db FILE [--rows N] [--menu FILE] [--senza-firma]\n";
        return 2;
    }
    const QFileInfo fi(file);
    // Creates the target's folder first, so a path into a new folder still works.
    if (!QDir().mkpath(fi.absolutePath())) {
        err << "demo-db: impossibile creare la cartella " << fi.absolutePath() << "\n";
        return 1;
    }
    // Written under a temporary name in the same folder, renamed over the file when complete.
    const QString temp = fi.absoluteFilePath() + QStringLiteral(".tmp%1").arg(QCoreApplication::applicationPid());
    // Removes a leftover temporary file, so CreaDatabase starts from an empty file.
    QFile::remove(temp);
    try {
        {
            Database db;
            const QString conn = db.CreaDatabase(temp);
            db.EseguiScript(conn, Database::Schema(QStringLiteral("company.sqlite.sql")));
            {
                // Every insert from both generator steps runs inside this transaction. Conferma is
                // reached only when neither step threw.
                Transazione t(db, conn);
                Generatore g(db, conn);
                g.anagrafiche(senzaFirma);
                g.distinte(righe);
                t.Conferma();
            }
            // The inner braces end the Database's lifetime right after Chiudi, before the file is
            // renamed.
            db.Chiudi(conn);
        }
        // QFile::encodeName gives the paths in the local file-system encoding that std::rename
        // expects. A failed rename is turned into an ErroreTelvar, so the catch below removes the
        // temporary file.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(fi.absoluteFilePath()).constData()) != 0)
            throw ErroreTelvar(0, QStringLiteral("Impossibile rinominare %1 in %2").arg(temp, fi.absoluteFilePath()));
    } catch (const ErroreTelvar& e) {
        // On any error the temporary file is deleted and the target file is left as it was.
        QFile::remove(temp);
        err << "demo-db: Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
        return 1;
    }
    QTextStream(stdout) << "Database dimostrativo creato: " << fi.absoluteFilePath() << "\n";
    // The menu database is written only after the company database has been written, and in the
    // same temp-then-rename way. If it fails, the command returns 1 even though the company file
    // is already in place.
    if (!menu.isEmpty()) {
        const QFileInfo mi(menu);
        const QString tempMenu
            = mi.absoluteFilePath() + QStringLiteral(".tmp%1").arg(QCoreApplication::applicationPid());
        QFile::remove(tempMenu);
        try {
            Database db;
            const QString conn = db.CreaDatabase(tempMenu);
            scriviMenuDb(conn, db);
            db.Chiudi(conn);
            if (std::rename(
                    QFile::encodeName(tempMenu).constData(), QFile::encodeName(mi.absoluteFilePath()).constData())
                != 0)
                throw ErroreTelvar(
                    0, QStringLiteral("Impossibile rinominare %1 in %2").arg(tempMenu, mi.absoluteFilePath()));
        } catch (const ErroreTelvar& e) {
            QFile::remove(tempMenu);
            err << "demo-db: Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
            return 1;
        }
        QTextStream(stdout) << "Database del menu creato: " << mi.absoluteFilePath() << "\n";
    }
    return 0;
}

// A namespace-scope object, so its constructor receives the command name, the usage line and
// demoDb during static initialization.
const RegistraComando registra("demo-db",
    "demo-db FILE [--rows N] [--menu FILE] [--senza-firma]   database aziendale dimostrativo (SQLite)", demoDb);

} // namespace
