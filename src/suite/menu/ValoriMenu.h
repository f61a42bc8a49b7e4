#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The menu program's named values, kept in a values file:
//   [Valori]
//   NomeDBAzie=/path/demo.db
//   Personal.Riba.§IndirRiba=1
// UTF-8, names compared ignoring case, other sections and comment lines kept on save.
class ValoriMenu {
public:
    // Loads the file; a missing file gives an empty set. Throws ErroreTelvar when unreadable.
    void Carica(const QString& percorso);
    // Writes the values back (temporary file renamed over); throws ErroreTelvar on failure.
    void Salva() const;

    std::optional<QString> Valore(const QString& nome) const;
    void Imposta(const QString& nome, const QString& valore);
    const QString& Percorso() const { return m_percorso; }

private:
    QString m_percorso;
    QStringList m_righe; // the file's lines, as read
    QHash<QString, int> m_indice; // lower-case name -> line in m_righe
    QHash<QString, QString> m_valori; // lower-case name -> value
    int m_fineSezione = -1; // line after the last line of [Valori]
};
