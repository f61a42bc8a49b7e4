/*
 * Loads libxlsxwriter at run time on the first call and keeps one table of the workbook, worksheet
 * and format functions, resolved once for the process under call_once. Every later call returns
 * the same table, or nullptr with the same recorded reason repeated into the caller's errore.
 */
#include "LibXlsx.h"

#include "LibreriaDinamica.h"

#include <QLibrary>
#include <mutex>

const LibXlsx* LibXlsx::Carica(QString& errore)
{
    static std::once_flag una;
    static LibXlsx api {};
    static bool ok = false;
    static QString motivo;
    std::call_once(una, [] {
        using LibreriaDinamica::Risolvi;
        static QLibrary lib(QStringLiteral("xlsxwriter"), 4);
        if (!lib.load()) {
            motivo = lib.errorString();
            return;
        }
        // The chain stops at the first missing symbol and leaves ok false. The reason Risolvi
        // records becomes part of the message given to each caller.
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
    if (!ok)
        errore = QStringLiteral("libreria per i file xlsx (libxlsxwriter) non disponibile: %1").arg(motivo);
    return ok ? &api : nullptr;
}
