#pragma once
#include "TempDir.h"

#include <QString>

// An odbc.ini in the folder with one data source, named nome, for the test script's private
// PostgreSQL (TELVAR_PG_ODBC). Returns its path, or empty when there is no such server.
QString ScriviOdbcIniPg(const TempDir& dir, const QString& nome);
