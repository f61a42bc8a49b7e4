/*
 * Loads libcurl at run time on the first call and keeps the table of its functions for the
 * process. curl_global_init runs once, right after every symbol resolves. Later calls return the
 * same table, or the same failure with its reason written into the caller's errore each time.
 */
#include "LibCurl.h"

#include "LibreriaDinamica.h"

#include <QLibrary>
#include <mutex>

const LibCurl* LibCurl::Carica(QString& errore)
{
    static std::once_flag una;
    static LibCurl api {};
    static bool ok = false;
    static QString motivo;
    std::call_once(una, [] {
        using LibreriaDinamica::Risolvi;
        // Static so the library stays loaded after the one-time lambda returns.
        static QLibrary lib(QStringLiteral("curl"), 4);
        if (!lib.load()) {
            motivo = lib.errorString();
            return;
        }
        ok = Risolvi(lib, api.global_init, "curl_global_init", motivo)
            && Risolvi(lib, api.easy_init, "curl_easy_init", motivo)
            && Risolvi(lib, api.easy_setopt, "curl_easy_setopt", motivo)
            && Risolvi(lib, api.easy_perform, "curl_easy_perform", motivo)
            && Risolvi(lib, api.easy_cleanup, "curl_easy_cleanup", motivo)
            && Risolvi(lib, api.easy_strerror, "curl_easy_strerror", motivo)
            && Risolvi(lib, api.slist_append, "curl_slist_append", motivo)
            && Risolvi(lib, api.slist_free_all, "curl_slist_free_all", motivo);
        if (ok && api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            ok = false;
            motivo = QStringLiteral("curl_global_init non riuscita");
        }
    });
    // errore is written only on failure; on success the caller's value is left as it was.
    if (!ok)
        errore = QStringLiteral("libreria per la posta (libcurl) non disponibile: %1").arg(motivo);
    return ok ? &api : nullptr;
}
