#pragma once
#include <QByteArray>
#include <QString>
#include <QTest>

// An output against its reference file, a path under the source tree (TELVAR_SOURCE_DIR), byte
// for byte. With TELVAR_RIGENERA set the reference is first written from the output: review the
// change with git diff before committing it. Returns the first difference (line number, expected
// and found), empty when they are equal.
QString confrontaGolden(const QString& relativo, const QByteArray& ottenuto);

#define VERIFICA_GOLDEN(relativo, ottenuto)                                                                            \
    do {                                                                                                               \
        const QString differenza_ = confrontaGolden(relativo, ottenuto);                                               \
        QVERIFY2(differenza_.isEmpty(), qPrintable(differenza_));                                                      \
    } while (false)
