/*
 * Gives the print code one table of libcups function pointers, filled on first use by loading the
 * library at run time. When the library does not load, or any one of the listed symbols cannot be
 * resolved, the table is filled with local functions instead. These report no destinations, no
 * options and failed jobs, and their error text carries the load failure. Api fills the table once
 * for the whole process, and ErroreCaricamento reads the reason recorded during that single load.
 */
#include "LibCups.h"

#include "LibreriaDinamica.h"

#include <QLibrary>
#include <mutex>

namespace {
using LibreriaDinamica::Risolvi;

// Why loading failed. It is written only during the one-time load in Api, and stays empty when the
// library and every symbol resolved.
QString g_errore;
// UTF-8 copy of g_errore, kept here so the pointer handed out by TestoErrore stays valid for the
// whole run.
QByteArray g_erroreUtf8;

// Stand-ins: "nothing there" for lookups, a failure for jobs.
template <typename R, typename... A> R Niente(A...) { return R {}; }
template <typename... A> void Nulla(A...) { }
// Job calls answer with a service-unavailable IPP status or an HTTP error, so callers take their
// normal failure path. LastErrorString returns the load failure message.
ipp_status_t Fallito() { return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE; }
const char* TestoErrore() { return g_erroreUtf8.constData(); }
const char* NessunServer() { return "localhost"; }
ipp_status_t AnnullaFallito(http_t*, const char*, int, int) { return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE; }
ipp_status_t FineFallita(http_t*, const char*) { return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE; }
http_status_t HttpFallito(http_t*, const char*, size_t) { return HTTP_STATUS_ERROR; }
http_status_t AvvioFallito(http_t*, const char*, int, const char*, const char*, int) { return HTTP_STATUS_ERROR; }

// Builds the no-library table. Every entry points at a local function with the exact signature of
// the libcups one, so callers never meet a null pointer. Lookups give 0 or null, so the print
// system looks empty.
LibCups Sostituti()
{
    LibCups c {};
    c.GetDests2 = Niente<int, http_t*, cups_dest_t**>;
    c.GetNamedDest = Niente<cups_dest_t*, http_t*, const char*, const char*>;
    c.FreeDests = Nulla<int, cups_dest_t*>;
    c.GetOption = Niente<const char*, const char*, int, cups_option_t*>;
    c.CopyDestInfo = Niente<cups_dinfo_t*, http_t*, cups_dest_t*>;
    c.FreeDestInfo = Nulla<cups_dinfo_t*>;
    c.FindDestSupported = Niente<ipp_attribute_t*, http_t*, cups_dest_t*, cups_dinfo_t*, const char*>;
    c.FindDestDefault = Niente<ipp_attribute_t*, http_t*, cups_dest_t*, cups_dinfo_t*, const char*>;
    c.GetPPD2 = Niente<const char*, http_t*, const char*>;
    c.LastError = Fallito;
    c.LastErrorString = TestoErrore;
    c.Server = NessunServer;
    c.CreateJob = Niente<int, http_t*, const char*, const char*, int, cups_option_t*>;
    c.CancelJob2 = AnnullaFallito;
    c.StartDocument = AvvioFallito;
    c.WriteRequestData = HttpFallito;
    c.FinishDocument = FineFallita;
    c.PrintFile = Niente<int, const char*, const char*, const char*, int, cups_option_t*>;
    c.GetCount = Niente<int, ipp_attribute_t*>;
    c.GetString = Niente<const char*, ipp_attribute_t*, int, const char**>;
    c.PpdOpenFile = Niente<ppd_file_t*, const char*>;
    c.PpdClose = Nulla<ppd_file_t*>;
    c.PpdFindOption = Niente<ppd_option_t*, ppd_file_t*, const char*>;
    return c;
}

LibCups Carica()
{
    // Static so the library stays loaded after Carica returns. The version argument asks QLibrary
    // for major version 2 of libcups.
    static QLibrary lib(QStringLiteral("cups"), 2);
    if (!lib.load()) {
        g_errore = lib.errorString();
        return Sostituti();
    }
    LibCups c {};
    // The && chain stops at the first symbol that cannot be resolved; Risolvi is given g_errore to
    // record why.
    const bool ok = Risolvi(lib, c.GetDests2, "cupsGetDests2", g_errore)
        && Risolvi(lib, c.GetNamedDest, "cupsGetNamedDest", g_errore)
        && Risolvi(lib, c.FreeDests, "cupsFreeDests", g_errore) && Risolvi(lib, c.GetOption, "cupsGetOption", g_errore)
        && Risolvi(lib, c.CopyDestInfo, "cupsCopyDestInfo", g_errore)
        && Risolvi(lib, c.FreeDestInfo, "cupsFreeDestInfo", g_errore)
        && Risolvi(lib, c.FindDestSupported, "cupsFindDestSupported", g_errore)
        && Risolvi(lib, c.FindDestDefault, "cupsFindDestDefault", g_errore)
        && Risolvi(lib, c.GetPPD2, "cupsGetPPD2", g_errore) && Risolvi(lib, c.LastError, "cupsLastError", g_errore)
        && Risolvi(lib, c.LastErrorString, "cupsLastErrorString", g_errore)
        && Risolvi(lib, c.Server, "cupsServer", g_errore) && Risolvi(lib, c.CreateJob, "cupsCreateJob", g_errore)
        && Risolvi(lib, c.CancelJob2, "cupsCancelJob2", g_errore)
        && Risolvi(lib, c.StartDocument, "cupsStartDocument", g_errore)
        && Risolvi(lib, c.WriteRequestData, "cupsWriteRequestData", g_errore)
        && Risolvi(lib, c.FinishDocument, "cupsFinishDocument", g_errore)
        && Risolvi(lib, c.PrintFile, "cupsPrintFile", g_errore) && Risolvi(lib, c.GetCount, "ippGetCount", g_errore)
        && Risolvi(lib, c.GetString, "ippGetString", g_errore) && Risolvi(lib, c.PpdOpenFile, "ppdOpenFile", g_errore)
        && Risolvi(lib, c.PpdClose, "ppdClose", g_errore) && Risolvi(lib, c.PpdFindOption, "ppdFindOption", g_errore);
    // A partly resolved table is never returned: one missing symbol switches every entry to the
    // no-library functions.
    return ok ? c : Sostituti();
}
} // namespace

const LibCups& LibCups::Api()
{
    // call_once makes concurrent first callers wait for a single load; later calls return the same
    // table without locking.
    static std::once_flag una;
    static LibCups api;
    std::call_once(una, [] {
        api = Carica();
        // The message is worded once here and copied to UTF-8 for TestoErrore, so the two always
        // match.
        if (!g_errore.isEmpty()) {
            g_errore = QStringLiteral("Libreria di stampa CUPS non disponibile (%1)").arg(g_errore);
            g_erroreUtf8 = g_errore.toUtf8();
        }
    });
    return api;
}

QString LibCups::ErroreCaricamento()
{
    // Forces the load, so the reason is filled in even if no print call has been made yet.
    Api();
    return g_errore;
}
