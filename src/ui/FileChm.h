#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct chmFile;

// One entry of a help file's table of contents or index (the .hhc / .hhk sitemaps):
// its name, the topics it points to ("/page.htm") and its depth (0 at the top).
struct VoceGuida {
    QString nome;
    QStringList argomenti;
    int livello = 0;
};

// Reads a sitemap (.hhc or .hhk) into a flat list in document order.
QList<VoceGuida> LeggiMappaSito(const QByteArray& html);

// A compiled HTML help file (.chm) read with chmlib: its files, title and default topic, its
// table of contents and index, and the map of context numbers to topics that the help
// compiler builds from the project's [MAP] and [ALIAS] sections (stored in "/#IVB" as pairs of
// number and offset into "/#STRINGS").
class FileChm {
public:
    explicit FileChm(const QString& percorso);
    ~FileChm();
    FileChm(const FileChm&) = delete;
    FileChm& operator=(const FileChm&) = delete;

    bool Aperto() const { return m_chm != nullptr; }
    QString Percorso() const { return m_percorso; }

    // A file of the help ("/page.htm"); none when it is not there.
    std::optional<QByteArray> Leggi(const QString& interno) const;
    bool Esiste(const QString& interno) const;

    QString Titolo() const { return m_titolo; }
    QString ArgomentoIniziale() const { return m_iniziale; }
    const QList<VoceGuida>& Sommario() const { return m_sommario; }
    const QList<VoceGuida>& Indice() const { return m_indice; }
    // The topic of a context number, empty when the map has none.
    QString Argomento(quint32 contesto) const { return m_contesti.value(contesto); }
    const QHash<quint32, QString>& Contesti() const { return m_contesti; }

private:
    void LeggiSistema();
    void LeggiContesti();
    QString FileInterno(QString nome) const;

    QString m_percorso;
    chmFile* m_chm = nullptr;
    QString m_titolo, m_iniziale, m_fileSommario, m_fileIndice;
    QList<VoceGuida> m_sommario, m_indice;
    QHash<quint32, QString> m_contesti;
};
