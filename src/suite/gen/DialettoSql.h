#pragma once

// SQL dialect of a connected database; decides literals and the translation of Jet texts.
enum class DialettoSql { SQLite, PostgreSQL, SqlServer };
