#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>

class Database;
class FileProvvisorio;
class Transazione;
class Istruzione;

// The numbering of one export run as one unit of work. Inizia opens a writing transaction and
// locks the counters of the batch's payment types; Numera gathers each receivable's number and
// stores them a thousand at a time, one statement each, inside it; Conferma, once every file of the run is complete and
// synced under its temporary name, notes the pending run beside the first file, commits, renames the files over their
// final names and drops the note. Anything short of Conferma leaves the database as it was.
//
// A run killed between the commit and the renames leaves its note: the next run on that folder
// (Riprendi, under the same lock) finds the numbering committed and renames the files, or finds it
// not committed and removes them. Failures throw ErroreTelvar; 3260 when the counters are locked.
class NumerazioneRiBa {
public:
    static constexpr int AttesaBlocco = 5000; // ms a second run waits for the counters

    NumerazioneRiBa(Database& db, QString connessione, int attesaBlocco = AttesaBlocco);
    ~NumerazioneRiBa(); // rolls back when Conferma was not reached
    NumerazioneRiBa(const NumerazioneRiBa&) = delete;
    NumerazioneRiBa& operator=(const NumerazioneRiBa&) = delete;

    // Batch by number and year of its date, as the run's selection takes it; dataEffetto is the
    // date stored on the numbered receivables.
    void Inizia(long numDist, int annoDist, const QDate& dataEffetto);
    // The number the run counts on from, read under the lock: the highest counter among the batch's
    // payment types (pagTipo's own included; 0 when null or missing), so that a batch mixing types
    // gives no type a number that type has given before.
    long Partenza(const QString& pagTipo);
    // contatore: where pagTipo's counter stands after this receivable. A counter never goes down.
    void Numera(
        const QString& anno, const QString& numProg, qlonglong numero, const QString& pagTipo, qlonglong contatore);
    void Conferma(const QList<FileProvvisorio*>& file);
    void Annulla();
    long Numerate() const { return m_numerate; }
    // True once the commit is through (the files may still lack their names).
    bool Confermata() const { return m_confermata; }

    // Who holds the counters, when the engine can tell (after a refused Inizia); else empty.
    const QString& Detentore() const { return m_detentore; }

    // Finishes or clears the runs left pending in a folder; returns what the operator should know.
    static QStringList Riprendi(Database& db, const QString& connessione, const QString& cartella);

private:
    struct Numero {
        qlonglong anno;
        qlonglong numProg;
        qlonglong numero;
    };
    static constexpr int Serie = 1000; // receivables stored by one statement

    QString Condizione() const;
    void Scarica(); // stores the gathered numbers
    void ScaricaUnoAUno();
    [[noreturn]] void Fallito(const QString& cosa, const QSqlError& e) const;

    Database& m_db;
    QString m_conn;
    int m_attesa;
    std::unique_ptr<Transazione> m_trans;
    long m_numDist = 0;
    int m_anno = 0;
    QDate m_data;
    QVariant m_dataLegata; // m_data as the engine takes it
    std::unique_ptr<Istruzione> m_aggiorna; // one receivable at a time, where sets are not used
    bool m_insieme = false; // numbers stored in sets (PostgreSQL)
    QString m_dataSql; // m_data as a literal of the engine
    QList<Numero> m_pendenti;
    QHash<QString, qlonglong> m_contatori; // payment type -> its counter after the run
    QHash<QString, qlonglong> m_iniziali; // payment type -> its counter under the lock
    long m_numerate = 0;
    qlonglong m_sommaNumeri = 0;
    QString m_detentore;
    bool m_confermata = false;
};
