/*
 * Turns the BeepCome setting into a sound. InterpretaBeepCome parses it; Segnale then writes a
 * synthesised tone to a temporary WAV or plays the named file through aplay, with the standard
 * beep whenever nothing was played.
 */
#include "Segnale.h"

#include "Gen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

ComandoSuono InterpretaBeepCome(const QString& beepCome)
{
    ComandoSuono c;
    if (beepCome.trimmed().isEmpty())
        return c;
    // Only the first semicolon splits: "800;150" gives frequency 800 and 150 ms, while "800" alone
    // gets the 20 ms default.
    const qsizetype pv = beepCome.indexOf(QLatin1Char(';'));
    const QString primo = (pv < 0 ? beepCome : beepCome.left(pv)).trimmed();
    QString durata = pv < 0 ? QString() : beepCome.mid(pv + 1).trimmed();
    bool numero = false;
    const double f = primo.toDouble(&numero);
    if (numero) {
        if (durata.isEmpty())
            durata = QStringLiteral("20");
        c.tipo = ComandoSuono::Tipo::Tono;
        c.frequenza = f;
        c.durataMs = Gen::ConvertiReale(durata);
        return c;
    }
    // A first part that is not a number is taken as a file path.
    c.tipo = ComandoSuono::Tipo::File;
    c.file = primo;
    return c;
}

namespace {
bool Suona(const QString& file)
{
    const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (aplay.isEmpty() || !Gen::EsisteFile(file))
        return false;
    return QProcess::startDetached(aplay, { QStringLiteral("-q"), QStringLiteral("--"), file });
}
} // namespace

void Segnale(const QString& beepCome)
{
    const ComandoSuono c = InterpretaBeepCome(beepCome);
    bool suonato = false;
    if (c.tipo == ComandoSuono::Tipo::Tono) {
        const QString file
            = QDir(QDir::tempPath())
                  .filePath(QStringLiteral("telvar-tono-%1.wav").arg(QCoreApplication::applicationPid()));
        QSaveFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(Gen::SintetizzaTono(c.frequenza, c.durataMs));
            // QSaveFile replaces the target only on commit, so aplay is never given a half-written
            // file.
            suonato = f.commit() && Suona(file);
        }
    } else if (c.tipo == ComandoSuono::Tipo::File) {
        suonato = Suona(c.file);
    }
    if (!suonato)
        QApplication::beep();
}
