#pragma once
// Validation of an SDD file against the published CBI schemas with xmllint, as a bank's gateway
// would: the schemas live beside the project (TELVAR_SOURCE_DIR/../shared/standards/cbi-sdd), or
// in the folder TELVAR_XSD_SDD names (a checkout elsewhere).
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

inline QString cartellaSchemiSdd()
{
    if (const QString cartella = qEnvironmentVariable("TELVAR_XSD_SDD"); !cartella.isEmpty())
        return QDir::cleanPath(cartella);
    return QDir::cleanPath(qEnvironmentVariable("TELVAR_SOURCE_DIR") + QStringLiteral("/../shared/standards/cbi-sdd"));
}

// Empty when the schemas or xmllint are there; else why the validation cannot run.
inline QString mancaSchemaSdd()
{
    if (!QFileInfo::exists(cartellaSchemiSdd() + QStringLiteral("/CBIBdySDDReq.00.01.01.xsd")))
        return QStringLiteral("schemi CBI SDD assenti (%1): validazione saltata").arg(cartellaSchemiSdd());
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        return QStringLiteral("xmllint assente (pacchetto libxml2-utils): validazione saltata");
    return {};
}

// xmllint's complaints; empty when the file validates.
inline QString validaSdd(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"),
        { QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
            cartellaSchemiSdd() + QStringLiteral("/CBIBdySDDReq.00.01.01.xsd"), file });
    if (!p.waitForFinished(300000))
        return QStringLiteral("xmllint non terminato");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError()).left(2000);
}

#define VALIDA_SDD(file)                                                                                               \
    do {                                                                                                               \
        if (const QString manca_ = mancaSchemaSdd(); !manca_.isEmpty())                                                \
            qInfo("%s", qPrintable(manca_));                                                                           \
        else {                                                                                                         \
            const QString errori_ = validaSdd(file);                                                                   \
            QVERIFY2(errori_.isEmpty(), qPrintable(errori_));                                                          \
        }                                                                                                              \
    } while (false)
