#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class Messaggi;

// Reads a CBI RiBa/RID file (ours or anyone's) and lists, one line each, what a bank would
// refuse: record length and line ends, record order, progressive numbers, trailer counters and
// total, header/trailer agreement, and field contents (due dates, ABI/CAB, amounts, IBAN, VAT
// number, fiscal code).
namespace ControlloCbi {

// Findings kept of a file read as a stream; the SDD check reports the same way.
constexpr int MassimoSegnalazioni = 1000;

// Findings of a file read as a stream, two passes, in memory bounded whatever its size: at most
// massimo findings are kept, the others only counted.
struct Esito {
    QStringList segnalazioni;
    qint64 altre = 0;
    QStringList avvisi; // what the check could not cover; not findings
    // A finding: listed up to massimo, counted beyond.
    void Aggiungi(const QString& testo, int massimo)
    {
        if (segnalazioni.size() < massimo)
            segnalazioni << testo;
        else
            ++altre;
    }
};
// With `avanzamento`, the progress of the two passes over the file (percentage and records).
Esito Controlla(QIODevice& file, int massimo = MassimoSegnalazioni, Messaggi* avanzamento = nullptr);
// Every finding of a file in memory.
QStringList Controlla(const QByteArray& dati);
// False when the start of a file is plainly no CBI RiBa/RID file (its first line neither an IB/IR
// header nor a record of about 120 printable characters): checked record by record, it would only
// give a finding per line. An empty start counts as CBI (the check reports the empty file).
bool SembraCbi(const QByteArray& inizio);

// Check characters, public for the tests.
bool IbanValido(const QString& iban); // ISO 13616 check digits (mod 97), plus the Italian CIN
bool CinValido(const QString& bbanItaliano); // CIN + ABI + CAB + account (23 characters)
bool PartitaIvaValida(const QString& piva); // 11 digits
bool CodiceFiscaleValido(const QString& cf); // 16 characters of a person, or 11 digits of a company

} // namespace ControlloCbi
