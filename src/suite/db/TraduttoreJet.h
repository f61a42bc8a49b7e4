#pragma once
#include "DialettoSql.h"

#include <QString>
#include <QStringList>

// Turns the Jet-dialect SQL texts of the suite into the target engine's own:
// IIf -> CASE, year()/month()/day(), Nz, UCase/LCase/Mid/Len, "&" concatenation,
// True/False, #mm/dd/yyyy# dates and [bracketed] names. String literals are never touched.
// Everything else (parenthesised LEFT JOINs, Is Null, positional ORDER BY) is valid on
// every engine we support and passes through unchanged.
namespace TraduttoreJet {

QString Traduci(const QString& sql, DialettoSql dialetto);

// One item of the select list of a SELECT text: the text of the item, its alias (empty
// when none), and for a plain column its table and column name. "*" / "T.*" items have
// stella set.
struct VoceSelect {
    QString testo;
    QString alias;
    QString tabella;
    QString colonna;
    bool stella = false;
};

// The items of the outermost select list, in order; empty when the text is not a SELECT.
QList<VoceSelect> VociSelect(const QString& sql);

} // namespace TraduttoreJet
