// Record builders of the CBI RiBa/RID file: positions, texts, checks and the writer's errors.
#include "ErroreTelvar.h"
#include "Gen.h"
#include "TracciatoCbi.h"

#include <QTest>

namespace {

// Builds an effect whose every field is filled, so that no check fires on it; each test copies it
// and then clears or alters only the field it exercises.
Effetto effettoBase()
{
    Effetto e;
    e.DataScad = QStringLiteral("31/03/2026");
    // With NumDec 2 this amount becomes 123450 units, which record 14 shows from position 34 as
    // "0000000123450".
    e.ImportoScad = 1234.5;
    e.NumDec = 2;
    e.CodDivisa = QStringLiteral("E");
    e.RagSoc = QStringLiteral("Rossi Mario S.r.l.");
    e.RagSoc2 = QStringLiteral("Reparto acquisti");
    e.PartIva = QStringLiteral("01234567897");
    e.Indirizzo = QStringLiteral("Via Roma 1");
    e.CAP = QStringLiteral("35100");
    e.Localita = QStringLiteral("Padova");
    e.Pr = QStringLiteral("PD");
    e.DescBanca = QStringLiteral("Banca Popolare Veneta");
    e.ABI = QStringLiteral("05428");
    e.CAB = QStringLiteral("11101");
    e.Iban = QStringLiteral("IT60X0542811101000000123456");
    e.BanPresABI = QStringLiteral("03069");
    e.BanPresCAB = QStringLiteral("12345");
    e.BanPresSIA = QStringLiteral("A1B2C");
    e.BanPresCCorrente = QStringLiteral("000000001234");
    e.BanPresCodContr = QStringLiteral("IT40");
    e.BanPresCIN = QStringLiteral("S");
    // Gruppo 1, mastro 2 and conto 35 make the client code "01020035" padded to 16 (see
    // codiceCliente): two digits, two digits, then four.
    e.GruppoScad = QStringLiteral("1");
    e.MastroScad = QStringLiteral("2");
    e.ContoScad = QStringLiteral("35");
    e.NumProt = QStringLiteral("12");
    e.DataProt = QStringLiteral("15/01/2026");
    e.NumReg = QStringLiteral("77");
    // The leading zeros of "0012" are dropped in the records, which read "12 140126" with the date
    // as ddmmyy.
    e.NumDoc = QStringLiteral("0012");
    e.DataDoc = QStringLiteral("14/01/2026");
    e.RagRB = QStringLiteral("N");
    return e;
}

// Creditor data for records 20, 50 and 51. The RiBa layout puts each of the four address fields in
// 24 characters, and all four values here fit.
DatiRiBa datiBase()
{
    DatiRiBa d;
    d.RagSocDitta = QStringLiteral("Telvar Demo Spa");
    d.ViaDitta = QStringLiteral("Via Garibaldi 3");
    d.CapLocalDitta = QStringLiteral("20100 Milano");
    d.ProvDitta = QStringLiteral("MI");
    d.RifMitt = QStringLiteral("DISTINTA MARZO");
    d.FirmaMitt = QStringLiteral("Telvar Demo");
    d.CFiscPIva = QStringLiteral("12345678903");
    return d;
}

// The creation date 2 March 2026 shows as "020326" after SIA and ABI in the header and trailer.
// codRifMitt is written only in the RID record 70.
ParametriCbi parametri(VarianteCbi v)
{
    ParametriCbi p;
    p.variante = v;
    p.dataCrea = QDate(2026, 3, 2);
    p.codRifMitt = QStringLiteral("RIF-0042");
    return p;
}

// One receipt for one effect. n is the progressive number, written as seven digits (1 gives
// "0000001"). numero 42 appears as ten digits in record 51.
RicevutaCbi singola(const Effetto& e, long n = 1, long numero = 42)
{
    RicevutaCbi r;
    r.n = n;
    r.numero = numero;
    // The amount is stored in integer units, so the record builders never format a double.
    r.importo = Gen::ImportoInUnita(e.ImportoScad, e.NumDec);
    return r;
}

// The record of a type ("14", "50"...) in a receipt, empty when absent.
QString record(const QList<RecordCbi>& recs, const QString& tipo, int quale = 0)
{
    // Every record starts with a blank followed by its two-character type, so the type is read at
    // index 1. quale is decremented only when the type matches, because && short-circuits. quale 1
    // therefore returns the second record of that type.
    for (const RecordCbi& r : recs)
        if (r.testo.mid(1, 2) == tipo && quale-- == 0)
            return r.testo;
    return {};
}

// Returns the record types in the order Ricevuta emits them. recordDellaVariante compares these
// lists.
QStringList tipi(const QList<RecordCbi>& recs)
{
    QStringList t;
    for (const RecordCbi& r : recs)
        t << r.testo.mid(1, 2);
    return t;
}

} // namespace

// Lets VarianteCbi be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(VarianteCbi)

class TstTracciato : public QObject {
    Q_OBJECT
private slots:
    // Each row names a variant, a record type, a 1-based start position and the text expected from
    // that position. A single record therefore checks several fields at once.
    void posizioni_data()
    {
        QTest::addColumn<VarianteCbi>("variante");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("da");
        QTest::addColumn<QString>("atteso");
        const auto R = VarianteCbi::RiBa, D = VarianteCbi::Rid, S = VarianteCbi::RidSepa;
        QTest::newRow("IB tipo") << R << "IB" << 1 << " IB";
        // From position 4 come the SIA "A1B2C", the presenting ABI "03069" and the creation date
        // "020326".
        QTest::newRow("IB sia abi data") << R << "IB" << 4 << "A1B2C03069020326";
        // The 14-character reference is padded to a field of 26.
        QTest::newRow("IB rifmitt 26") << R << "IB" << 20 << "DISTINTA MARZO            ";
        // Position 113 is blank and the currency "E" sits at 114.
        QTest::newRow("IB divisa") << R << "IB" << 113 << " E      ";
        QTest::newRow("IR tipo") << D << "IR" << 2 << "IR";
        QTest::newRow("IR rifmitt 20+6") << D << "IR" << 20 << "DISTINTA MARZO            " + QString(67, ' ');
        // This is " 14", progressive 0000001, 12 blanks, expiry 310326 and causale 30000. Records
        // 10 for RID carry 50000 at the same place (row "10 50000").
        QTest::newRow("14 n scad causale") << R << "14" << 1 << " 140000001" + QString(12, ' ') + "31032630000";
        // From position 34 come the 13-digit amount, the "-" sign, then the presenting bank's ABI
        // and CAB.
        QTest::newRow("14 importo segno") << R << "14" << 34 << "0000000123450-0306912345";
        // Positions 58-69 stay blank, then the client's ABI 05428 and CAB 11101.
        QTest::newRow("14 conto non richiesto") << R << "14" << 58 << "            0542811101";
        // Layout: 12 blanks at 80-91, SIA at 92-96, the digit "4" at 97, the 16-character client
        // code at 98-113, blanks at 114-119 and currency "E" at 120.
        QTest::newRow("14 sia 4 cliente") << R << "14" << 80 << QString(12, ' ') + "A1B2C401020035        " + "      E";
        QTest::newRow("10 causale") << D << "10" << 2 << "100000001";
        QTest::newRow("10 50000") << D << "10" << 29 << "50000";
        // The presenting bank's IBAN is assembled as CodContr "IT40", CIN "S", ABI, CAB and the
        // 12-digit account.
        QTest::newRow("16 iban banca pres")
            << S << "16" << 1 << " 160000001IT40S0306912345000000001234" + QString(83, ' ');
        QTest::newRow("17 iban cliente") << S << "17" << 11 << "IT60X0542811101000000123456" + QString(83, ' ');
        // The RiBa record 20 is 10 + 4 × 24 + 14 = 120 characters.
        QTest::newRow("20 riba 4x24") << R << "20" << 11
                                      << QString("Telvar Demo Spa").leftJustified(24)
                + QString("Via Garibaldi 3").leftJustified(24) + QString("20100 Milano").leftJustified(24)
                + QString("MI").leftJustified(24) + QString(14, ' ');
        // RID joins CAP, locality and province with blanks into the third 30-character field,
        // which starts at 71.
        QTest::newRow("20 rid 3x30") << D << "20" << 71 << "20100 Milano MI               " + QString(20, ' ');
        QTest::newRow("20 sepa 60") << S << "20" << 11 << "Telvar Demo Spa" + QString(45 + 50, ' ');
        QTest::newRow("30 riba") << R << "30" << 11
                                 << "Rossi Mario S.r.l.            Reparto acquisti              01234567897     "
                + QString(34, ' ');
        QTest::newRow("30 rid cf 30") << D << "30" << 71 << "01234567897" + QString(39, ' ');
        // SEPA joins both name lines with one blank into a 60-character field.
        QTest::newRow("30 sepa nome unito")
            << S << "30" << 11 << "Rossi Mario S.r.l. Reparto acquisti" + QString(25 + 50, ' ');
        // Address 30 at 11-40, CAP 5 at 41-45, locality and province 25 at 46-70, then the bank
        // description from 71.
        QTest::newRow("40 riba banca")
            << R << "40" << 11 << "Via Roma 1                    35100Padova PD                Banca Popolare Veneta";
        // In RID the bank field from 71 stays blank. Positions 66-70 are the padded tail of
        // "Padova PD".
        QTest::newRow("40 rid senza banca") << D << "40" << 66 << "     " + QString(50, ' ');
        // The RiBa record 50 is two 40-character lines, 10 blanks, the creditor's tax code in 16
        // at 101, and 4 blanks.
        QTest::newRow("50 riba") << R << "50" << 11
                                 << QString("NR.DT.PROT:12 150126NR.REG.:77").leftJustified(40)
                + QString("12 140126").leftJustified(40) + QString(10, ' ') + "12345678903     " + "    ";
        // RID uses two 45-character lines and no creditor tax code, so 20 blanks close the record.
        QTest::newRow("50 rid 45+45") << D << "50" << 11
                                      << QString("NR.DT.PROT:12 150126NR.REG.:77").leftJustified(45)
                + QString("12 140126").leftJustified(45) + QString(20, ' ');
        // SEPA keeps only the document number and date, with the leading zeros of "0012" removed.
        QTest::newRow("50 sepa") << S << "50" << 11 << "NR.DT.DOC:12 140126" + QString(71 + 20, ' ');
        // " 51", progressive 0000001 and numero 0000000042 fill 20 characters. The signature takes
        // 20 more and 80 blanks follow.
        QTest::newRow("51 numero firma") << R << "51" << 1
                                         << " 5100000010000000042Telvar Demo         " + QString(80, ' ');
        QTest::newRow("70 riba") << R << "70" << 1 << " 700000001" + QString(110, ' ');
        // The RID record 70 carries codRifMitt in 15 characters.
        QTest::newRow("70 rid rif") << D << "70" << 11 << "RIF-0042       " + QString(95, ' ');
    }
    // Header rows are built by Testa. All other types are taken from the records of one Ricevuta.
    void posizioni()
    {
        QFETCH(VarianteCbi, variante);
        QFETCH(QString, tipo);
        QFETCH(int, da);
        QFETCH(QString, atteso);
        const Effetto e = effettoBase();
        const ParametriCbi p = parametri(variante);
        QString riga;
        if (tipo == QLatin1String("IB") || tipo == QLatin1String("IR"))
            riga = TracciatoCbi::Testa(p, datiBase(), e);
        else
            riga = record(TracciatoCbi::Ricevuta(p, datiBase(), e, singola(e)), tipo);
        // Every record, whatever its variant, must be exactly 120 characters.
        QCOMPARE(riga.size(), 120);
        // The start position in the table is 1-based, hence da - 1.
        QCOMPARE(riga.mid(da - 1, atteso.size()), atteso);
    }

    // Fixes both which records each variant emits and their order. SEPA adds the two IBAN records
    // 16 and 17 after record 10.
    void recordDellaVariante()
    {
        const Effetto e = effettoBase();
        QCOMPARE(tipi(TracciatoCbi::Ricevuta(parametri(VarianteCbi::RiBa), datiBase(), e, singola(e))),
            QStringList({ "14", "20", "30", "40", "50", "51", "70" }));
        QCOMPARE(tipi(TracciatoCbi::Ricevuta(parametri(VarianteCbi::Rid), datiBase(), e, singola(e))),
            QStringList({ "10", "20", "30", "40", "50", "70" }));
        QCOMPARE(tipi(TracciatoCbi::Ricevuta(parametri(VarianteCbi::RidSepa), datiBase(), e, singola(e))),
            QStringList({ "10", "16", "17", "20", "30", "40", "50", "70" }));
    }

    // The trailer starts like the header with " EF", SIA, ABI and date. The three counts passed in
    // land zero-padded at 0-based offsets 45 (7 digits), 52 (15 digits) and 82 (7 digits).
    void coda()
    {
        const Effetto e = effettoBase();
        const QString c = TracciatoCbi::Coda(parametri(VarianteCbi::RiBa), datiBase(), e, 3, 370, 23);
        QCOMPARE(c.size(), 120);
        QCOMPARE(c.left(19), QStringLiteral(" EFA1B2C03069020326"));
        QCOMPARE(c.mid(45, 7), QStringLiteral("0000003"));
        QCOMPARE(c.mid(52, 15), QStringLiteral("000000000000370"));
        // Between the two totals a 15-digit field is written as all zeros.
        QCOMPARE(c.mid(67, 15), QString(15, '0'));
        QCOMPARE(c.mid(82, 7), QStringLiteral("0000023"));
        QCOMPARE(c.mid(113, 1), QStringLiteral("E"));
    }

    // Every amount is formatted in 13 characters of integer units.
    void importi_data()
    {
        QTest::addColumn<double>("importo");
        QTest::addColumn<int>("decimali");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("euro") << 1234.5 << 2 << "0000000123450";
        QTest::newRow("lire") << 1234567.0 << 0 << "0000001234567";
        // 0.285 has no exact binary form, yet 29 units are expected, not 28.
        QTest::newRow("arrotondato") << 0.285 << 2 << "0000000000029";
        // A minus sign takes the first of the 13 positions, leaving 12 digits.
        QTest::newRow("negativo") << -150.0 << 2 << "-000000015000";
    }
    void importi()
    {
        QFETCH(double, importo);
        QFETCH(int, decimali);
        QFETCH(QString, atteso);
        QCOMPARE(TracciatoCbi::TestoImporto(Gen::ImportoInUnita(importo, decimali), 13), atteso);
    }

    void codiceCliente()
    {
        Effetto e = effettoBase();
        QCOMPARE(TracciatoCbi::CodiceCliente(e), QStringLiteral("01020035        "));
    }

    // Check messages: the record is written all the same, flagged with its message.
    void controlli_data()
    {
        QTest::addColumn<VarianteCbi>("variante");
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("messaggio");
        const auto R = VarianteCbi::RiBa, S = VarianteCbi::RidSepa, D = VarianteCbi::Rid;
        // Each row clears one field (guasto) and expects one flagged record with this slot and
        // exact text. -1 means no record is flagged.
        QTest::newRow("14 abi") << R << "ABI" << int(Ctr14)
                                << "Rec.14-0000001 Manca: ABI-CAB Banca di presentazione o Banca Cliente";
        // For RID a zero amount is flagged under slot Ctr14 with the bank text, even though the
        // RID receipt has record 10.
        QTest::newRow("14 importo 0") << D << "importo" << int(Ctr14)
                                      << "Rec.14-0000001 Manca: ABI-CAB Banca di presentazione o Banca Cliente";
        QTest::newRow("16 cin") << S << "CIN" << int(Ctr16) << "Rec.16-0000001 Mancano dati Banca di pres.";
        QTest::newRow("17 iban") << S << "Iban" << int(Ctr17) << "Rec.17-0000001 Manca IBAN sul Cliente";
        // A province of blanks only counts as missing.
        QTest::newRow("20 prov") << R << "ProvDitta" << int(Ctr20)
                                 << "Rec.20-0000001 Manca qualche dato ditta Creditrice (Parametri generali-dati riba)";
        QTest::newRow("30 ragsoc") << D << "RagSoc" << int(Ctr30)
                                   << "Rec.30-0000001 Manca la Ragione sociale del cliente ";
        QTest::newRow("40 cap") << R << "CAP" << int(Ctr40)
                                << "Rec.40-0000001 Mancano Indirizzo o Cap o Località del cliente Rossi Mario S.r.l.";
        QTest::newRow("50 documento") << R << "NumDoc" << int(Ctr50)
                                      << "Rec.50-0000001 Mancano nr. e data fatture del cliente: Rossi Mario S.r.l.";
        // With both the document and the creditor tax code missing, only the tax-code message is
        // expected, and it has no progressive number.
        QTest::newRow("50 cf ditta vince") << R << "NumDoc+CFiscPIva" << int(Ctr50)
                                           << "Rec.50- Manca cod.fiscale o partita iva ditta che emette Ri.Ba";
        // RID does not require the creditor tax code, so nothing is flagged.
        QTest::newRow("50 cf ditta rid no") << D << "CFiscPIva" << -1 << "";
        QTest::newRow("51 firma") << R << "FirmaMitt" << int(Ctr51)
                                  << "Rec.51-0000001 Manca la firma Mittente (dati Riba) ";
    }
    // Every record must still be 120 characters long, and the flagged one must carry the expected
    // slot and message. Exactly one record is flagged when slot is at least 0.
    void controlli()
    {
        QFETCH(VarianteCbi, variante);
        QFETCH(QString, guasto);
        QFETCH(int, slot);
        QFETCH(QString, messaggio);
        Effetto e = effettoBase();
        DatiRiBa d = datiBase();
        if (guasto == "ABI")
            e.ABI.clear();
        if (guasto == "importo")
            e.ImportoScad = 0;
        if (guasto == "CIN")
            e.BanPresCIN.clear();
        if (guasto == "Iban")
            e.Iban.clear();
        if (guasto == "ProvDitta")
            d.ProvDitta = QStringLiteral("  ");
        if (guasto == "RagSoc")
            e.RagSoc.clear();
        if (guasto == "CAP")
            e.CAP.clear();
        // contains() is used so that "NumDoc+CFiscPIva" applies both changes.
        if (guasto.contains("NumDoc")) {
            e.NumDoc.clear();
            // A date of six blanks stands for a missing date.
            e.DataDoc = QString(6, ' ');
        }
        if (guasto.contains("CFiscPIva"))
            d.CFiscPIva.clear();
        if (guasto == "FirmaMitt")
            d.FirmaMitt.clear();
        const QList<RecordCbi> recs = TracciatoCbi::Ricevuta(parametri(variante), d, e, singola(e));
        QStringList trovati;
        for (const RecordCbi& r : recs) {
            QCOMPARE(r.testo.size(), 120);
            if (r.Segnalato()) {
                QCOMPARE(r.slot, slot);
                QCOMPARE(r.messaggio, messaggio);
                trovati << r.messaggio;
            }
        }
        QCOMPARE(trovati.size(), slot < 0 ? 0 : 1);
    }

    // A grouped receipt lists the protocol numbers of all its references in the first 80
    // characters of record 50. Here 12, 13 and 14 give "Ft.Nr.: 12 13 14".
    void gruppoRiBa()
    {
        Effetto e = effettoBase();
        RicevutaCbi r = singola(e);
        r.raggruppata = true;
        for (const char* p : { "12", "13", "14" }) {
            // Each reference is built from the base effect, and only its protocol number is
            // changed.
            RiferimentoEffetto x = RiferimentoEffetto::Da(e);
            x.NumProt = QString::fromLatin1(p);
            r.riferimenti << x;
        }
        const QString rec50 = record(TracciatoCbi::Ricevuta(parametri(VarianteCbi::RiBa), datiBase(), e, r), "50");
        QCOMPARE(rec50.mid(10, 80), QStringLiteral("Ft.Nr.: 12 13 14").leftJustified(80));
    }

    // Writer errors: a value longer than its field stops the run; nothing is cut silently.
    void campoTroppoLungo_data()
    {
        // A 25-character creditor name overflows the 24-character RiBa field and must throw, but
        // fits the 30-character RID field.
        QTest::addColumn<VarianteCbi>("variante");
        QTest::addColumn<bool>("errore");
        QTest::newRow("riba 24") << VarianteCbi::RiBa << true;
        QTest::newRow("rid 30") << VarianteCbi::Rid << false;
    }
    void campoTroppoLungo()
    {
        QFETCH(VarianteCbi, variante);
        QFETCH(bool, errore);
        DatiRiBa d = datiBase();
        d.RagSocDitta = QStringLiteral("Ragione sociale di 25 ch");
        d.RagSocDitta += QLatin1Char('x');
        QCOMPARE(d.RagSocDitta.size(), 25);
        const Effetto e = effettoBase();
        bool lanciato = false;
        try {
            TracciatoCbi::Ricevuta(parametri(variante), d, e, singola(e));
        } catch (const ErroreTelvar& err) {
            lanciato = true;
            // The error description must name the field that overflowed.
            QVERIFY(err.Descrizione().contains(QStringLiteral("RagSocDitta")));
        }
        QCOMPARE(lanciato, errore);
    }

    // Characters that would break the width: one position each, one byte each.
    void caratteriSpeciali()
    {
        // "ő" becomes "o" and CR and LF become one blank each. The emoji, one code point but two
        // UTF-16 units, becomes a single "?". The result is "Ko Ltd  X?" and still 120 characters
        // and 120 bytes.
        Effetto e = effettoBase();
        e.RagSoc = QStringLiteral("Kő Ltd\r\nX") + QString::fromUcs4(U"\U0001F600", 1);
        const QString r30
            = record(TracciatoCbi::Ricevuta(parametri(VarianteCbi::RiBa), datiBase(), e, singola(e)), "30");
        QCOMPARE(r30.size(), 120);
        const QByteArray b = Gen::CodificaWindows1252(r30);
        QCOMPARE(b.size(), 120);
        QCOMPARE(b.mid(10, 10), QByteArray("Ko Ltd  X?"));
        // In Windows-1252 the euro sign is byte 0x80 and "à" is 0xE0.
        QCOMPARE(Gen::CodificaWindows1252(QStringLiteral("€à")), QByteArray("\x80\xe0"));
    }

    // The four places where the plain layout broke on ordinary data.
    void campiCopiatiCorti_data()
    {
        // Short values are padded to the width of their field. An empty IBAN or an empty CodContr
        // is padded and also flagged, and slot -1 expects no flag.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("da");
        QTest::addColumn<QString>("atteso");
        QTest::addColumn<int>("slot");
        QTest::newRow("iban vuoto") << "Iban"
                                    << "17" << 11 << QString(27, ' ') << int(Ctr17);
        // A 22-character IBAN is padded to the 27-character field without any flag.
        QTest::newRow("iban estero corto") << "IbanCorto"
                                           << "17" << 11 << "DE89370400440532013000     " << -1;
        // A 10-digit account gets two trailing blanks in the 12 positions from 26.
        QTest::newRow("conto 10") << "Conto10"
                                  << "16" << 26 << "0123456789  " << -1;
        // An empty CodContr leaves four blanks before the CIN "S" and the ABI, and is flagged
        // under Ctr16.
        QTest::newRow("cod contr vuoto") << "CodContr"
                                         << "16" << 11 << "    S03069" << int(Ctr16);
    }
    void campiCopiatiCorti()
    {
        QFETCH(QString, campo);
        QFETCH(QString, tipo);
        QFETCH(int, da);
        QFETCH(QString, atteso);
        QFETCH(int, slot);
        Effetto e = effettoBase();
        if (campo == "Iban")
            e.Iban.clear();
        if (campo == "IbanCorto")
            e.Iban = QStringLiteral("DE89370400440532013000");
        if (campo == "Conto10")
            e.BanPresCCorrente = QStringLiteral("0123456789");
        if (campo == "CodContr")
            e.BanPresCodContr.clear();
        const QList<RecordCbi> recs
            = TracciatoCbi::Ricevuta(parametri(VarianteCbi::RidSepa), datiBase(), e, singola(e));
        QString riga;
        int trovato = -1;
        for (const RecordCbi& r : recs) {
            QCOMPARE(r.testo.size(), 120);
            // If a type occurs more than once, the last record of that type is the one compared.
            if (r.testo.mid(1, 2) == tipo) {
                riga = r.testo;
                trovato = r.slot;
            }
        }
        QCOMPARE(riga.mid(da - 1, atteso.size()), atteso);
        QCOMPARE(trovato, slot);
        // An IBAN of 28 characters overflows the 27-character field, and the writer must throw
        // rather than cut it.
        e.Iban = QString(28, 'X');
        QVERIFY_THROWS_EXCEPTION(
            ErroreTelvar, TracciatoCbi::Ricevuta(parametri(VarianteCbi::RidSepa), datiBase(), e, singola(e)));
    }

    // Twelve references are given, but the expected RID record 50 lists only the first ten
    // numbers, 77 characters padded to 90. Positions 101-120 stay blank.
    void gruppoRidSu90()
    {
        Effetto e = effettoBase();
        RicevutaCbi r = singola(e);
        r.raggruppata = true;
        for (int i = 0; i < 12; ++i) {
            RiferimentoEffetto x = RiferimentoEffetto::Da(e);
            x.NumProt = QString::number(100001 + i);
            r.riferimenti << x;
        }
        const QString rec50 = record(TracciatoCbi::Ricevuta(parametri(VarianteCbi::Rid), datiBase(), e, r), "50");
        QCOMPARE(rec50.size(), 120);
        const QString atteso
            = QStringLiteral("Ft.Nr.: 100001 100002 100003 100004 100005 100006 100007 100008 100009 100010");
        QCOMPARE(rec50.mid(10, 90), atteso.leftJustified(90));
        QCOMPARE(rec50.mid(100), QString(20, ' '));
    }

    // 30 + 1 + 30 = 61 characters exceed the 60 of the SEPA name. The last "B" is dropped, with no
    // error and no blanks from position 71.
    void sepaNomeLungo()
    {
        Effetto e = effettoBase();
        e.RagSoc = QString(30, 'A');
        e.RagSoc2 = QString(30, 'B');
        const QString r30
            = record(TracciatoCbi::Ricevuta(parametri(VarianteCbi::RidSepa), datiBase(), e, singola(e)), "30");
        QCOMPARE(r30.size(), 120);
        QCOMPARE(r30.mid(10, 60), QString(30, 'A') + ' ' + QString(29, 'B'));
        QCOMPARE(r30.mid(70), QString(50, ' '));
    }

    // Each reference adds 11 characters after "Ft.Nr" (5). Seven give 82, which fits the 90
    // characters of one record 50.
    void sepaGruppo140_data()
    {
        QTest::addColumn<int>("quanti");
        QTest::addColumn<QStringList>("tipi");
        QTest::addColumn<QString>("testo");
        // " 123 150126" = 11 characters each after "Ft.Nr" (5).
        QTest::newRow("8 in un 50") << 7 << QStringList({ "50" }) << "Ft.Nr" + QString(" 123 150126").repeated(7);
        // Nine references give 104 characters, more than 90, so the text moves into two records
        // 60.
        QTest::newRow("9 in due 60") << 9 << QStringList({ "60", "60" })
                                     << "Ft.Nr" + QString(" 123 150126").repeated(9);
        // The text stops at 140 characters: 12 references give 137, and a thirteenth would make
        // 148.
        QTest::newRow("fermo a 140") << 20 << QStringList({ "60", "60" })
                                     << "Ft.Nr" + QString(" 123 150126").repeated(12);
    }
    // Joins positions 11-100 of each 50 or 60 record in order, so text split across records
    // compares as one string.
    void sepaGruppo140()
    {
        QFETCH(int, quanti);
        QFETCH(QStringList, tipi);
        QFETCH(QString, testo);
        Effetto e = effettoBase();
        RicevutaCbi r = singola(e);
        r.raggruppata = true;
        for (int i = 0; i < quanti; ++i) {
            RiferimentoEffetto x = RiferimentoEffetto::Da(e);
            x.NumProt = QStringLiteral("123");
            r.riferimenti << x;
        }
        const QList<RecordCbi> recs = TracciatoCbi::Ricevuta(parametri(VarianteCbi::RidSepa), datiBase(), e, r);
        QStringList trovati;
        QString unito;
        for (const RecordCbi& rec : recs) {
            QCOMPARE(rec.testo.size(), 120);
            const QString t = rec.testo.mid(1, 2);
            if (t == "50" || t == "60") {
                trovati << t;
                unito += rec.testo.mid(10, 90);
            }
        }
        QCOMPARE(trovati, tipi);
        QVERIFY(testo.size() <= 140);
        QCOMPARE(unito.trimmed(), testo);
    }

    // The two "60" records stand for one record 50: a failed check is reported once, on the first.
    void riferimentiSegnalatiUnaVolta()
    {
        Effetto e = effettoBase();
        RicevutaCbi r = singola(e);
        // With n = 0 the message carries progressive "0000000".
        r.n = 0;
        r.raggruppata = true;
        // Nine references need two records 60 (see sepaGruppo140).
        for (int i = 0; i < 9; ++i)
            r.riferimenti << RiferimentoEffetto::Da(e);
        // RecordRiferimenti returns only the reference records, so exactly two are expected.
        const QList<RecordCbi> recs
            = TracciatoCbi::RecordRiferimenti(parametri(VarianteCbi::RidSepa), datiBase(), e, r);
        QCOMPARE(recs.size(), 2);
        QCOMPARE(recs[0].slot, int(Ctr50));
        QVERIFY(recs[0].messaggio.startsWith(QStringLiteral("Rec.50-0000000 Mancano nr. e data fatture")));
        QVERIFY(!recs[1].Segnalato());
        QCOMPARE(recs[1].testo.left(3), QStringLiteral(" 60"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(TstTracciato)
#include "tst_tracciato.moc"
