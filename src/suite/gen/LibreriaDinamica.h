// A library loaded on first use: its functions resolved by name into typed pointers.
#pragma once

#include <QLibrary>
#include <QString>

namespace LibreriaDinamica {

// Resolves one function into f; when the library lacks it, says so in errore.
template <typename F> bool Risolvi(QLibrary& lib, F& f, const char* nome, QString& errore)
{
    f = reinterpret_cast<F>(lib.resolve(nome));
    if (!f)
        errore = QStringLiteral("%1: funzione %2 mancante").arg(lib.fileName(), QLatin1String(nome));
    return f != nullptr;
}

} // namespace LibreriaDinamica
