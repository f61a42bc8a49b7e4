#pragma once
#include <QString>
#include <QVariant>
#include <memory>

class Database;

// The query object: runs SQL texts on a Database and reads rows as a forward stream,
// addressed by the key that ApriQuery returns. Failures throw ErroreTelvar.
class Query {
public:
    Query();
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Opens the query on its first row, reading forward: the rows stream, never all in memory.
    QString ApriQuery(Database& db, const QString& connessione, const QString& nome, const QString& sql);
    bool NessunaRiga(const QString& chiave) const;
    void PrimaRiga(const QString& chiave);
    void RigaSuccessiva(const QString& chiave);
    bool FineQuery(const QString& chiave) const;
    // Column by qualified name ("Scadenze.NumEffetto") or alias ("RagRB"); valoreNull for a null column.
    QVariant Campo(const QString& chiave, const QString& campo, const QVariant& valoreNull = {}) const;
    // The same by column number, for a caller reading many rows: Colonna resolves a name once
    // (throwing as Campo does), Serie tells one opening from another so the numbers can be kept.
    int Colonna(const QString& chiave, const QString& campo) const;
    QVariant Valore(const QString& chiave, int colonna, const QVariant& valoreNull = {}) const;
    quint64 Serie(const QString& chiave) const;
    // The values of the current row at the given columns, as Valore gives them, in one call; a null
    // column keeps the engine's typed null (test with isNull).
    void Valori(const QString& chiave, const QList<int>& colonne, QVariantList& valori) const;
    void ChiudiQuery(const QString& chiave);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
