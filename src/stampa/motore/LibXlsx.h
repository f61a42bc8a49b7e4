// libxlsxwriter, loaded when the first workbook is written: linked to the program, it and the
// cryptographic library it brings were loaded before every form showed.
#pragma once

#include <QString>
#include <xlsxwriter.h>

struct LibXlsx {
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::lxw_strerror) strerror;

    // The loaded library, or nullptr with the reason in `errore`.
    static const LibXlsx* Carica(QString& errore);
};
