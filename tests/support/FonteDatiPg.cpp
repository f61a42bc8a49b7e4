/*
 * Turns the TELVAR_PG_ODBC connect string into a one-entry odbc.ini file in the given folder.
 */
#include "FonteDatiPg.h"

QString ScriviOdbcIniPg(const TempDir& dir, const QString& nome)
{
    const QString odbc = qEnvironmentVariable("TELVAR_PG_ODBC");
    if (odbc.isEmpty())
        return {};
    QString server, porta, database;
    // mid(5) drops the "ODBC;" prefix; keys match in any case, so "server=db;Port=5432" gives
    // server db and port 5432.
    for (const QString& a : odbc.mid(5).split(u';', Qt::SkipEmptyParts)) {
        const QString k = a.section(u'=', 0, 0).toUpper(), v = a.section(u'=', 1);
        if (k == u"SERVER")
            server = v;
        else if (k == u"PORT")
            porta = v;
        else if (k == u"DATABASE")
            database = v;
    }
    return dir.scrivi(QStringLiteral("odbc.ini"),
        QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n")
            .arg(nome, server, porta, database)
            .toUtf8());
}
