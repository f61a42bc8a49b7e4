// The file checker (telvar-cbi check): check characters, and damaged copies of a good file.
#include "ControlloCbi.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Returns the whole file, or an empty array when it can't be opened; fileBuoni relies on that
// empty result to tell an absent external sample from a real failure.
QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every golden and peer path is built on this value; with the variable unset, the paths start at
// "/tests/..." from the filesystem root.
QString sorgenti() { return qEnvironmentVariable("TELVAR_SOURCE_DIR"); }

// Splits on LF only, so each record keeps its trailing CR, and removeLast drops the empty piece
// after the final LF: "A\r\nB\r\n" gives ["A\r", "B\r"].
QList<QByteArray> righe(const QByteArray& dati)
{
    QList<QByteArray> r = dati.split('\n');
    r.removeLast();
    return r;
}

// Undoes righe: rejoining with LF and adding the final LF gives back a file that ended in a
// newline byte for byte, so only the deliberate damage differs from the golden file.
QByteArray unisci(const QList<QByteArray>& r) { return r.join('\n') + '\n'; }

// Overwrites at a 1-based column without changing the record's length, because exactly
// testo.size() bytes are replaced: column 4 with "0000003" rewrites indices 3 to 9. The record
// stays 120 characters wide, so only the targeted check can fire.
void sostituisci(QByteArray& riga, int da, const QByteArray& testo) { riga.replace(da - 1, testo.size(), testo); }

} // namespace

class TstControllo : public QObject {
    Q_OBJECT
private slots:
    // Valid and invalid rows differ in a single character where possible, so a failure points at
    // the check itself: "iban cifre" changes only the check digits from 60 to 61, "piva errata"
    // only the last digit, and "cf persona errato" only the final letter.
    void caratteriControllo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<bool>("valido");
        QTest::newRow("iban it") << "iban"
                                 << "IT60X0542811101000000123456" << true;
        // The grouped form with spaces must pass, so the checker has to ignore the blanks before
        // it computes anything.
        QTest::newRow("iban it spazi") << "iban"
                                       << "IT60 X054 2811 1010 0000 0123 456" << true;
        QTest::newRow("iban cifre") << "iban"
                                    << "IT61X0542811101000000123456" << false;
        // The debtor IBAN of the peer samples: mod 97 holds, the CIN letter does not.
        QTest::newRow("iban cin errato") << "iban"
                                         << "IT52X0501812101123450054321" << false;
        // This 22-character German IBAN is valid, so the check can't rely on the 27-character
        // Italian length.
        QTest::newRow("iban de") << "iban"
                                 << "DE89370400440532013000" << true;
        QTest::newRow("iban barra") << "iban"
                                    << "IT92V03069016120001000/4521" << false;
        QTest::newRow("piva") << "piva"
                              << "01234567897" << true;
        QTest::newRow("piva errata") << "piva"
                                     << "01234567890" << false;
        // An 11-character value with a letter in the last place must be refused.
        QTest::newRow("piva lettere") << "piva"
                                      << "0123456789A" << false;
        QTest::newRow("cf persona") << "cf"
                                    << "RSSMRA85T10A562S" << true;
        QTest::newRow("cf persona errato") << "cf"
                                           << "RSSMRA85T10A562T" << false;
        // An 11-digit code counts as a valid codice fiscale, so CodiceFiscaleValido must accept
        // this form as well as the 16-character personal one.
        QTest::newRow("cf societa") << "cf"
                                    << "04218940155" << true;
        QTest::newRow("cf corto") << "cf"
                                  << "RSSMRA85T10" << false;
    }
    void caratteriControllo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, valore);
        QFETCH(bool, valido);
        // Any kind other than "iban" or "piva" goes to the codice fiscale check.
        if (tipo == "iban")
            QCOMPARE(ControlloCbi::IbanValido(valore), valido);
        else if (tipo == "piva")
            QCOMPARE(ControlloCbi::PartitaIvaValida(valore), valido);
        else
            QCOMPARE(ControlloCbi::CodiceFiscaleValido(valore), valido);
    }

    // Our own files and the peers' are clean.
    void fileBuoni_data()
    {
        // The three golden files are in the repository, so these rows run on every machine.
        QTest::addColumn<QString>("percorso");
        for (const char* g : { "riba.cbi", "rid.cbi", "rid_sepa.cbi" })
            QTest::newRow(g) << sorgenti() + "/tests/riba/golden/" + g;
        // The shared folder sits beside the project root, as CI lays it out.
        const QDir peer(sorgenti() + QStringLiteral("/../shared/peer-samples/ribalta"));
        // entryList on a folder that doesn't exist returns an empty list, so a missing peer folder
        // adds no rows here.
        for (const QString& f : peer.entryList({ "*.cbi_reference" }))
            QTest::newRow(qPrintable(f)) << peer.filePath(f);
        // The placeholder row makes fileBuoni report a skip, so missing samples show up in the
        // results instead of being left out without a trace.
        if (!peer.exists())
            QTest::newRow("campioni esterni") << peer.filePath(QStringLiteral("assenti"));
    }
    void fileBuoni()
    {
        QFETCH(QString, percorso);
        const QByteArray dati = leggi(percorso);
        // The skip applies only to paths under the shared folder; a missing or empty golden file
        // still fails on the next check.
        if (dati.isEmpty() && percorso.contains("/../shared/"))
            QSKIP("campioni esterni non presenti su questa macchina");
        QVERIFY(!dati.isEmpty());
        // A good file must produce no findings at all.
        QCOMPARE(ControlloCbi::Controlla(dati), QStringList());
    }

    // A good file damaged in one place: the finding names the line and what is wrong.
    void fileGuasti_data()
    {
        // Each row gives a golden file, a damage keyword that fileGuasti acts on, and the exact
        // findings in order. Findings count lines from 1, while fileGuasti indexes from 0, so r[2]
        // is "riga 3".
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<QStringList>("attesi");
        QTest::newRow("corto") << "riba.cbi"
                               << "corto" << QStringList({ "riga 3: record di 119 caratteri invece di 120" });
        QTest::newRow("solo lf") << "riba.cbi"
                                 << "lf" << QStringList({ "riga 4: record terminato da LF senza CR" });
        QTest::newRow("senza fine") << "riba.cbi"
                                    << "senzafine" << QStringList({ "riga 16: record non terminato da CR LF" });
        QTest::newRow("ordine") << "riba.cbi"
                                << "scambio"
                                << QStringList({ "riga 3: record 30 fuori ordine (atteso 20)",
                                       "riga 4: record 20 fuori ordine (atteso 40)",
                                       "riga 5: record 40 fuori ordine (atteso 30)" });
        QTest::newRow("progressivo")
            << "riba.cbi"
            << "progressivo"
            << QStringList({ "riga 12: numero progressivo 0000003 diverso da quello della ricevuta (0000002)" });
        QTest::newRow("numero ricevuta")
            << "rid.cbi"
            << "n14"
            << QStringList({ "riga 8: numero progressivo 0000003 invece di 0000002",
                   "riga 9: numero progressivo 0000002 diverso da quello della ricevuta (0000003)",
                   "riga 10: numero progressivo 0000002 diverso da quello della ricevuta (0000003)",
                   "riga 11: numero progressivo 0000002 diverso da quello della ricevuta (0000003)",
                   "riga 12: numero progressivo 0000002 diverso da quello della ricevuta (0000003)",
                   "riga 13: numero progressivo 0000002 diverso da quello della ricevuta (0000003)" });
        // The 15-digit tail total at column 53 is raised by one, 123481 against a sum of 123480.
        QTest::newRow("totale") << "riba.cbi"
                                << "totale"
                                << QStringList({ "riga 16: totale della coda 123481, somma degli importi 123480" });
        // The tail's receipt count at column 46 now says 3, while the file holds 2 receipts.
        QTest::newRow("conteggi") << "rid_sepa.cbi"
                                  << "conteggi"
                                  << QStringList({ "riga 18: numero ricevute della coda \"0000003\", nel file 2" });
        QTest::newRow("testata") << "riba.cbi"
                                 << "sia"
                                 << QStringList(
                                        { "riga 16: codice SIA della coda \"ZZZZZ\" diverso dalla testata \"A1B2C\"" });
        QTest::newRow("abi") << "riba.cbi"
                             << "abi" << QStringList({ "riga 2: ABI banca del debitore non numerico \"05A28\"" });
        // The amount with a blank adds nothing to the sum, so the tail's 123480 now faces 123450.
        // Both findings are expected from this one edit.
        QTest::newRow("importo") << "rid.cbi"
                                 << "importo"
                                 << QStringList({ "riga 2: importo non numerico \"00000000000 0\"",
                                        "riga 14: totale della coda 123480, somma degli importi 123450" });
        QTest::newRow("iban") << "rid_sepa.cbi"
                              << "iban"
                              << QStringList(
                                     { "riga 4: IBAN del debitore non valido \"IT60X0542811101000000123457\"" });
        QTest::newRow("piva")
            << "riba.cbi"
            << "piva"
            << QStringList({ "riga 4: codice fiscale / partita IVA del debitore non valido \"01234567898\"" });
        // fileGuasti also lowers the tail total to 123420, that is 123480 minus 30 twice, so the
        // totals still agree and only the sign is reported.
        QTest::newRow("negativo") << "riba.cbi"
                                  << "negativo" << QStringList({ "riga 2: importo negativo \"-000000000030\"" });
        QTest::newRow("incompleta") << "riba.cbi"
                                    << "senza51"
                                    << QStringList({ "riga 7: record 70 fuori ordine (atteso 51)",
                                           "riga 15: numero record della coda \"0000016\", nel file 15" });
    }
    void fileGuasti()
    {
        QFETCH(QString, file);
        QFETCH(QString, guasto);
        QFETCH(QStringList, attesi);
        // A missing golden file gives an empty list here, which the size check stops before any
        // index is used.
        QList<QByteArray> r = righe(leggi(sorgenti() + "/tests/riba/golden/" + file));
        QVERIFY(r.size() > 10);
        QByteArray dati;
        // Each keyword matches at most one block below; a keyword that none of them knows leaves
        // the file untouched.
        if (guasto == "corto")
            r[2].remove(50, 1);
        if (guasto == "lf")
            r[3].chop(1);
        if (guasto == "scambio")
            r.swapItemsAt(2, 3);
        if (guasto == "progressivo")
            sostituisci(r[11], 4, "0000003");
        if (guasto == "n14")
            sostituisci(r[7], 4, "0000003");
        if (guasto == "totale")
            sostituisci(r[15], 53, "000000000123481");
        if (guasto == "conteggi")
            sostituisci(r[17], 46, "0000003");
        if (guasto == "sia")
            sostituisci(r[15], 4, "ZZZZZ");
        if (guasto == "abi")
            sostituisci(r[1], 70, "05A28");
        if (guasto == "importo")
            sostituisci(r[1], 34, "00000000000 0");
        if (guasto == "iban")
            sostituisci(r[3], 11, "IT60X0542811101000000123457");
        if (guasto == "piva")
            sostituisci(r[3], 71, "01234567898");
        if (guasto == "negativo") {
            sostituisci(r[1], 34, "-000000000030");
            // r.last() is the tail record, whatever the file's length.
            sostituisci(r.last(), 53, "000000000123420");
        }
        if (guasto == "senza51")
            r.removeAt(6);
        dati = unisci(r);
        // This runs on the joined bytes because it drops the file's final CR LF, which the record
        // list can't express.
        if (guasto == "senzafine")
            dati.chop(2);
        // The comparison is on the exact list, so the wording, the order and the number of
        // findings all matter.
        QCOMPARE(ControlloCbi::Controlla(dati), attesi);
    }
};

QTEST_GUILESS_MAIN(TstControllo)
#include "tst_controllo.moc"
