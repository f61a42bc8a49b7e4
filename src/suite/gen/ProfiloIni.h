#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A settings file of the Windows kind ("[Section]", "Key=Value", ";" comments), read and written
// so that a file written on Windows keeps every byte that was not changed: line ends (CR LF or LF),
// Windows-1252 text (UTF-8 or UTF-16 when the file begins with that byte-order mark, as Notepad
// writes them), comments, blank and unknown lines.
// Sections and keys are compared ignoring case; names may contain blanks. Values are read trimmed,
// and a value enclosed in a pair of matching quotes loses them, as the Windows profile functions do.
// With the same section or key twice, the first one counts.
class ProfiloIni {
public:
    // Reads the file; a missing file is an empty profile (created on the first Salva that has
    // something to write). Throws ErroreTelvar when the file exists but cannot be read, or is
    // UTF-16 that does not decode.
    explicit ProfiloIni(const QString& percorso);
    // A file of that path whose bytes were already read.
    ProfiloIni(const QString& percorso, const QByteArray& dati);

    // Whether the file's encoding holds the text as it is (Windows-1252 folds "Ł" into "L").
    bool PuoContenere(const QString& testo) const;
    // The file's encoding, for messages: "Windows-1252", "UTF-8", "UTF-16".
    QString NomeCodifica() const;

    const QString& Percorso() const { return m_percorso; }
    bool Esiste() const { return m_esiste; }

    std::optional<QString> Valore(const QString& sezione, const QString& chiave) const;
    bool EsisteSezione(const QString& sezione) const;

    // Changes in memory; Salva writes them. Line breaks in names and values are written as blanks.
    void Imposta(const QString& sezione, const QString& chiave, const QString& valore);
    void CancellaChiave(const QString& sezione, const QString& chiave);
    void CancellaSezione(const QString& sezione);

    // Writes a temporary file in the same folder and renames it over the file, so a failure never
    // leaves a truncated file. Nothing changed: nothing written, true. False on failure (Errore()).
    bool Salva();
    QString Errore() const { return m_errore; }

    // The file's bytes as Salva would write them.
    QByteArray Dati() const;

private:
    enum class Tipo { Altro, Sezione, Chiave };
    struct Riga {
        QByteArray grezza; // bytes as in the file, line end included
        Tipo tipo = Tipo::Altro;
        QString nome; // section or key name, trimmed
        QString valore; // value as read (trimmed, quotes removed)
        qsizetype uguale = -1; // byte offset of "=" in grezza for a key line
    };

    void Carica(const QByteArray& file);
    Riga Analizza(const QByteArray& grezza) const;
    QString Decodifica(const QByteArray& b) const;
    QByteArray Codifica(const QString& s) const;
    int TrovaSezione(const QString& sezione, int da = 0) const;
    int FineSezione(int inizio) const; // index of the next section line (or size)
    int TrovaChiave(int sezione, const QString& chiave) const;
    void AssicuraACapoFinale();

    QString m_percorso;
    QList<Riga> m_righe;
    QByteArray m_fineRiga = "\r\n";
    bool m_utf8 = false; // lines held as UTF-8 (a UTF-16 file is held so too)
    enum class Utf16 { No, Le, Be } m_utf16 = Utf16::No;
    bool m_esiste = false;
    bool m_modificato = false;
    QString m_errore;
};
