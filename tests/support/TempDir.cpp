/*
 * Wraps a QTemporaryDir so tests can build paths inside it and write files there.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDir::TempDir()
{
    if (qEnvironmentVariableIsSet("TELVAR_KEEP_TMP"))
        m_dir.setAutoRemove(false);
}

QString TempDir::path(const QString& nome) const
{
    return nome.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(nome);
}

QString TempDir::scrivi(const QString& nome, const QByteArray& dati) const
{
    const QString p = path(nome);
    // Creates any subfolders in the name, such as "pagine/campo.htm", first. A failed open or a
    // short write returns an empty path.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size())
        return {};
    return p;
}
