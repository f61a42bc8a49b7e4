// libcups, loaded on first use. Linked to the program it is loaded, with its TLS, Kerberos and
// service-discovery libraries, before every form shows, though most runs print nothing.
#pragma once

#include <QString>
#include <cups/cups.h>
// The description-file functions are deprecated, but still the only way to a queue's trays.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

struct LibCups {
    decltype(&::cupsGetDests2) GetDests2;
    decltype(&::cupsGetNamedDest) GetNamedDest;
    decltype(&::cupsFreeDests) FreeDests;
    decltype(&::cupsGetOption) GetOption;
    decltype(&::cupsCopyDestInfo) CopyDestInfo;
    decltype(&::cupsFreeDestInfo) FreeDestInfo;
    decltype(&::cupsFindDestSupported) FindDestSupported;
    decltype(&::cupsFindDestDefault) FindDestDefault;
    decltype(&::cupsGetPPD2) GetPPD2;
    decltype(&::cupsLastError) LastError;
    decltype(&::cupsLastErrorString) LastErrorString;
    decltype(&::cupsServer) Server;
    decltype(&::cupsCreateJob) CreateJob;
    decltype(&::cupsCancelJob2) CancelJob2;
    decltype(&::cupsStartDocument) StartDocument;
    decltype(&::cupsWriteRequestData) WriteRequestData;
    decltype(&::cupsFinishDocument) FinishDocument;
    decltype(&::cupsPrintFile) PrintFile;
    decltype(&::ippGetCount) GetCount;
    decltype(&::ippGetString) GetString;
    decltype(&::ppdOpenFile) PpdOpenFile;
    decltype(&::ppdClose) PpdClose;
    decltype(&::ppdFindOption) PpdFindOption;

    // The library's functions; when it cannot be loaded, stand-ins that answer as a print
    // system with no printers, whose last error names the missing library.
    static const LibCups& Api();
    // Empty when the library is loaded, otherwise why not.
    static QString ErroreCaricamento();
};
#pragma GCC diagnostic pop
