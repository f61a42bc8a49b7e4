#pragma once
#include <QString>
#include <QTemporaryDir>

// A private folder per test; kept on failure when TELVAR_KEEP_TMP is set.
class TempDir {
public:
    TempDir();
    QString path(const QString& nome = {}) const;
    bool isValid() const { return m_dir.isValid(); }
    // Writes bytes to a file of the folder and returns its path.
    QString scrivi(const QString& nome, const QByteArray& dati) const;

private:
    QTemporaryDir m_dir;
};
