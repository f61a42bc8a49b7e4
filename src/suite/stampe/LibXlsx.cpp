/*
 * Resolves the libxlsxwriter functions used for xlsx output into one process-wide table, loaded on
 * first request. The first call loads the library and resolves the names under std::call_once.
 * Every later call returns the same table, or fails with the same reason.
 */
#include "LibXlsx.h"

#include <QLibrary>
#include <mutex>

namespace {
template <typename F> bool Risolvi(QLibrary& lib, F& f, const char* nome, QString& errore)
{
    f = reinterpret_cast<F>(lib.resolve(nome));
    if (!f)
        errore = QStringLiteral("%1: funzione %2 mancante").arg(lib.fileName(), QLatin1String(nome));
    return f != nullptr;
}
} // namespace

const LibXlsx* LibXlsx::Carica(QString& errore)
{
    static std::once_flag una;
    static LibXlsx api {};
    static bool ok = false;
    static QString motivo;
    std::call_once(una, [] {
        // Version 4 is the major version QLibrary adds to the library's file name. The QLibrary is
        // static and never unloaded, so the resolved pointers stay valid.
        static QLibrary lib(QStringLiteral("xlsxwriter"), 4);
        if (!lib.load()) {
            motivo = lib.errorString();
            return;
        }
        // The chain stops at the first missing function, and motivo keeps that function's name.
        ok = Risolvi(lib, api.workbook_new_opt, "workbook_new_opt", motivo)
            && Risolvi(lib, api.workbook_add_worksheet, "workbook_add_worksheet", motivo)
            && Risolvi(lib, api.workbook_add_format, "workbook_add_format", motivo)
            && Risolvi(lib, api.workbook_close, "workbook_close", motivo)
            && Risolvi(lib, api.worksheet_set_column, "worksheet_set_column", motivo)
            && Risolvi(lib, api.worksheet_write_number, "worksheet_write_number", motivo)
            && Risolvi(lib, api.worksheet_write_datetime, "worksheet_write_datetime", motivo)
            && Risolvi(lib, api.worksheet_write_string, "worksheet_write_string", motivo)
            && Risolvi(lib, api.format_set_bold, "format_set_bold", motivo)
            && Risolvi(lib, api.format_set_num_format, "format_set_num_format", motivo)
            && Risolvi(lib, api.strerror, "lxw_strerror", motivo);
    });
    // errore is written on each failing call and left untouched on success.
    if (!ok)
        errore = QStringLiteral("libreria per i file xlsx (libxlsxwriter) non disponibile: %1").arg(motivo);
    return ok ? &api : nullptr;
}
