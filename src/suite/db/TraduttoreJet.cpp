/*
 * Rewrites Jet-dialect SQL into the target engine's dialect in two passes, and separately splits a
 * SELECT's outermost select list into items. Traduci first runs traduciBase, a single
 * left-to-right scan that copies single-quoted literals verbatim and converts double-quoted
 * strings, #date# literals, bracketed names, "&", True/False and known function calls, translating
 * each call's arguments by calling Traduci again. Then, only when the result seems to hold a date
 * literal, confrontiGiorno turns column-versus-date comparisons into whole-day ranges, limited to
 * the WHERE part of an UPDATE. Shared helpers skip literals and bracketed names so that
 * parentheses, commas or FROM inside them are never taken as structure.
 */
#include "TraduttoreJet.h"

#include <QDate>
#include <QRegularExpression>

namespace TraduttoreJet {
namespace {

    // Word boundaries: a name starts with a letter or underscore and continues with letters,
    // digits or underscores.
    bool inizioNome(QChar c) { return c.isLetter() || c == u'_'; }
    bool partNome(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    // Index just past a quoted literal that starts at i (quote doubled inside = escaped).
    qsizetype fineLetterale(const QString& s, qsizetype i)
    {
        // The opening character is also the closing one. For 'it''s' starting at 0, the doubled
        // quote at 3 and 4 is stepped over and the result is 7, just past the closing quote.
        const QChar q = s[i];
        qsizetype j = i + 1;
        while (j < s.size()) {
            if (s[j] == q) {
                if (j + 1 < s.size() && s[j + 1] == q) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unterminated literal runs to the end of the text.
        return s.size();
    }

    qsizetype saltaSpazi(const QString& s, qsizetype i)
    {
        while (i < s.size() && s[i].isSpace())
            ++i;
        return i;
    }

    // Arguments of the call whose "(" is at aperta; fine gets the index past ")".
    // Returns false when the parentheses do not balance.
    bool argomenti(const QString& s, qsizetype aperta, QStringList& args, qsizetype& fine)
    {
        // The "(" at aperta brings livello to 1, so only commas at level 1 split arguments. For
        // "f(a, g(b, c))" the arguments are "a" and " g(b, c)", with the surrounding blanks kept.
        int livello = 0;
        qsizetype inizio = aperta + 1;
        for (qsizetype j = aperta; j < s.size();) {
            const QChar c = s[j];
            // Literals and bracketed names are skipped whole, so a comma or parenthesis inside
            // them neither splits nor nests.
            if (c == u'\'' || c == u'"') {
                j = fineLetterale(s, j);
                continue;
            }
            if (c == u'[') {
                const qsizetype k = s.indexOf(u']', j);
                j = k < 0 ? s.size() : k + 1;
                continue;
            }
            if (c == u'(') {
                ++livello;
            } else if (c == u')') {
                if (--livello == 0) {
                    args << s.mid(inizio, j - inizio);
                    fine = j + 1;
                    return true;
                }
            } else if (c == u',' && livello == 1) {
                args << s.mid(inizio, j - inizio);
                inizio = j + 1;
            }
            ++j;
        }
        // The text ended before the matching ")".
        return false;
    }

    // Doubles each single quote and wraps the text: O'Hara becomes 'O''Hara'.
    QString virgolette(const QString& testo)
    {
        QString t = testo;
        t.replace(u'\'', QStringLiteral("''"));
        return u'\'' + t + u'\'';
    }

    // #mm/dd/yyyy# or #mm/dd/yyyy hh:mm:ss# -> ISO text literal.
    bool dataJet(const QString& s, qsizetype i, QString& uscita, qsizetype& fine)
    {
        // Anchored at i, month first. For example #3/7/2024 9:05# becomes '2024-03-07 09:05:00',
        // and a missing seconds part is written as 00.
        static const QRegularExpression re(
            QStringLiteral(R"(^#(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?#)"));
        const auto m = re.match(QStringView(s).mid(i));
        if (!m.hasMatch())
            return false;
        QString t = QStringLiteral("%1-%2-%3")
                        .arg(m.captured(3))
                        .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
                        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'));
        if (!m.captured(4).isEmpty())
            t += QStringLiteral(" %1:%2:%3")
                     .arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0'))
                     .arg(m.captured(5))
                     .arg(m.captured(6).isEmpty() ? QStringLiteral("00") : m.captured(6));
        uscita = virgolette(t);
        // The match starts at i, so its length covers the whole literal, both "#" included.
        fine = i + m.capturedLength();
        return true;
    }

    // SQLite's strftime returns text, hence the cast. For example year(x) becomes
    // CAST(strftime('%Y', x) AS INTEGER), and on SQL Server it becomes YEAR(x). Any part other
    // than year or month maps to %d.
    QString parteData(const QString& parte, const QString& arg, DialettoSql d)
    {
        switch (d) {
        case DialettoSql::SQLite: {
            const char* f = parte == u"year" ? "%Y" : parte == u"month" ? "%m" : "%d";
            return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(f), arg);
        }
        case DialettoSql::PostgreSQL:
            return QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS INTEGER)").arg(parte.toUpper(), arg);
        case DialettoSql::SqlServer:
            return QStringLiteral("%1(%2)").arg(parte.toUpper(), arg);
        }
        return arg;
    }

    // A known Jet function call: its translation, or an empty text to leave it as it is.
    QString funzione(const QString& nome, QStringList a, DialettoSql d)
    {
        // Each argument goes through the full Traduci, so nested calls, dates and day comparisons
        // inside it are converted too.
        for (QString& x : a)
            x = Traduci(x, d).trimmed();
        const bool ss = d == DialettoSql::SqlServer;
        // nome arrives in lowercase. A known name with an argument count not listed here falls
        // through to the empty result, so the call is left as written.
        if (nome == u"iif" && a.size() == 3)
            return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(a[0], a[1], a[2]);
        if ((nome == u"year" || nome == u"month" || nome == u"day") && a.size() == 1)
            return parteData(nome, a[0], d);
        if (nome == u"nz" && a.size() == 2)
            return QStringLiteral("COALESCE(%1, %2)").arg(a[0], a[1]);
        if (nome == u"nz" && a.size() == 1)
            return QStringLiteral("COALESCE(%1, '')").arg(a[0]);
        if (nome == u"ucase" && a.size() == 1)
            return QStringLiteral("UPPER(%1)").arg(a[0]);
        if (nome == u"lcase" && a.size() == 1)
            return QStringLiteral("LOWER(%1)").arg(a[0]);
        if (nome == u"len" && a.size() == 1)
            return QStringLiteral("%1(%2)").arg(ss ? QStringLiteral("LEN") : QStringLiteral("LENGTH"), a[0]);
        // SQL Server's SUBSTRING needs a length, so a two-argument Mid passes 2147483647 to take
        // the rest of the string. SUBSTR accepts both forms as they are.
        if (nome == u"mid" && (a.size() == 2 || a.size() == 3)) {
            if (ss)
                return QStringLiteral("SUBSTRING(%1, %2, %3)")
                    .arg(a[0], a[1], a.size() == 3 ? a[2] : QStringLiteral("2147483647"));
            return QStringLiteral("SUBSTR(%1)").arg(a.join(QStringLiteral(", ")));
        }
        // Left and Right are rewritten only for SQLite. On the other dialects the call is kept
        // unchanged.
        if (nome == u"left" && a.size() == 2 && d == DialettoSql::SQLite)
            return QStringLiteral("SUBSTR(%1, 1, %2)").arg(a[0], a[1]);
        if (nome == u"right" && a.size() == 2 && d == DialettoSql::SQLite)
            return QStringLiteral("SUBSTR(%1, -(%2))").arg(a[0], a[1]);
        return {};
    }

} // namespace

namespace {

    // A date literal as a Jet date or ValoreSql wrote it for the engine: 'yyyy-mm-dd',
    // DATE 'yyyy-mm-dd', CONVERT(DATETIME,'yyyymmdd',112).
    const QString letteraleData
        = QStringLiteral(R"((?:(?:DATE\s+)?'\d{4}-\d{2}-\d{2}'|CONVERT\(DATETIME,\s*'\d{8}',\s*112\)))");

    // The same literal for the next day.
    QString giornoDopo(const QString& lett)
    {
        // Only the quoted date is replaced, so a DATE prefix or a CONVERT wrapper around it stays.
        // For example '2024-02-28' becomes '2024-02-29', and '20241231' becomes '20250101'.
        static const QRegularExpression iso(QStringLiteral(R"('(\d{4})-(\d{2})-(\d{2})')"));
        static const QRegularExpression compatta(QStringLiteral(R"('(\d{4})(\d{2})(\d{2})')"));
        QString r = lett;
        if (const auto m = iso.match(lett); m.hasMatch()) {
            const QDate d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).addDays(1);
            r.replace(m.capturedStart(), m.capturedLength(), u'\'' + d.toString(Qt::ISODate) + u'\'');
        } else if (const auto c = compatta.match(lett); c.hasMatch()) {
            const QDate d = QDate(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt()).addDays(1);
            r.replace(c.capturedStart(), c.capturedLength(), u'\'' + d.toString(QStringLiteral("yyyyMMdd")) + u'\'');
        }
        return r;
    }

    // A column compared with a date literal compares days, also when the column holds a time
    // of day: "<= d" becomes "< d+1", "> d" ">= d+1", "= d" the half-open day, Between likewise.
    // The column stays bare, so that an index on it keeps serving the comparison.
    QString confrontiGiorno(const QString& testo)
    {
        // BETWEEN is rewritten first. The range it writes uses only ">=" and "<", which the second
        // pass copies unchanged. A column is a bare identifier with an optional table qualifier.
        static const QRegularExpression tra(
            QStringLiteral(R"(((?:[A-Za-z_]\w*\.)?[A-Za-z_]\w*)\s+BETWEEN\s+(%1)\s+AND\s+(%1))").arg(letteraleData),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression confronto(
            QStringLiteral(R"(((?:[A-Za-z_]\w*\.)?[A-Za-z_]\w*)\s*(<=|>=|<>|=|<|>)\s*(%1))").arg(letteraleData),
            QRegularExpression::CaseInsensitiveOption);
        // Each pass rebuilds the text by copying the gap before each match and then the match's
        // replacement.
        QString r;
        qsizetype da = 0;
        auto it = tra.globalMatch(testo);
        while (it.hasNext()) {
            const auto m = it.next();
            r += QStringView(testo).mid(da, m.capturedStart() - da);
            r += QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(m.captured(1), m.captured(2), giornoDopo(m.captured(3)));
            da = m.capturedEnd();
        }
        r += QStringView(testo).mid(da);
        QString out;
        da = 0;
        it = confronto.globalMatch(r);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString col = m.captured(1), op = m.captured(2), lett = m.captured(3);
            out += QStringView(r).mid(da, m.capturedStart() - da);
            // For example D <= '2024-05-10' becomes D < '2024-05-11', so rows later that day are
            // still included. A ">=" or "<" comparison is left as written.
            if (op == u"<=")
                out += col + QStringLiteral(" < ") + giornoDopo(lett);
            else if (op == u">")
                out += col + QStringLiteral(" >= ") + giornoDopo(lett);
            else if (op == u"=")
                out += QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(col, lett, giornoDopo(lett));
            else if (op == u"<>")
                out += QStringLiteral("(%1 < %2 OR %1 >= %3)").arg(col, lett, giornoDopo(lett));
            else
                out += m.captured(0);
            da = m.capturedEnd();
        }
        out += QStringView(r).mid(da);
        return out;
    }

    // True when a quote opens four digits followed by '-' or a digit: the start of every date
    // literal above. Most statements have none and skip the rewriting.
    bool haLetteraleData(const QString& s)
    {
        // cifra bounds-checks, so a quote near the end of the text is safe. A false positive, such
        // as '12345', costs only the two regex passes, which rewrite nothing that is not a full
        // date literal.
        auto cifra = [&s](qsizetype i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; };
        for (qsizetype i = s.indexOf(u'\''); i >= 0; i = s.indexOf(u'\'', i + 1))
            if (cifra(i + 1) && cifra(i + 2) && cifra(i + 3) && cifra(i + 4)
                && (cifra(i + 5) || (i + 5 < s.size() && s[i + 5] == u'-')))
                return true;
        return false;
    }

    bool eAggiornamento(const QString& s)
    {
        // The leading word must be exactly UPDATE. "UPDATED" fails the test on the character that
        // follows the word.
        const qsizetype i = saltaSpazi(s, 0);
        return QStringView(s).mid(i, 6).compare(QLatin1String("update"), Qt::CaseInsensitive) == 0
            && (i + 6 >= s.size() || !partNome(s[i + 6]));
    }

    QString traduciBase(const QString& sql, DialettoSql d);

} // namespace

QString Traduci(const QString& sql, DialettoSql d)
{
    const QString t = traduciBase(sql, d);
    // Statements without a date-like literal skip both regular-expression passes.
    if (!haLetteraleData(t))
        return t;
    // The assignments of an UPDATE are not comparisons: only its WHERE is rewritten.
    if (eAggiornamento(t)) {
        // The text up to and including the first WHERE is kept as is. An UPDATE without a WHERE
        // gets no comparison rewriting at all.
        static const QRegularExpression dove(QStringLiteral(R"(\bWHERE\b)"), QRegularExpression::CaseInsensitiveOption);
        const auto m = dove.match(t);
        if (!m.hasMatch())
            return t;
        return t.left(m.capturedEnd()) + confrontiGiorno(t.mid(m.capturedEnd()));
    }
    return confrontiGiorno(t);
}

namespace {
    QString traduciBase(const QString& sql, DialettoSql d)
    {
        QString out;
        // The 32 extra characters leave room for translations that are longer than their source.
        out.reserve(sql.size() + 32);
        // precedente tells the word handling whether a name follows ".", as in T.Year(...) or
        // T.True, which must stay untouched. Literals set it to a quote so that they never look
        // like a qualifier.
        QChar precedente; // last non-blank character written
        for (qsizetype i = 0; i < sql.size();) {
            const QChar c = sql[i];
            if (c == u'\'') {
                const qsizetype f = fineLetterale(sql, i);
                out += QStringView(sql).mid(i, f - i);
                precedente = c;
                i = f;
                continue;
            }
            if (c == u'"') { // Jet string literal in double quotes
                const qsizetype f = fineLetterale(sql, i);
                // f - i - 2 drops both quotes. Doubled double quotes are unescaped, then
                // virgolette re-escapes for single quotes: "a""b" becomes 'a"b'.
                QString dentro = sql.mid(i + 1, f - i - 2);
                dentro.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                out += virgolette(dentro);
                precedente = u'\'';
                i = f;
                continue;
            }
            // A "#" that does not open a valid Jet date falls through and is copied as an ordinary
            // character.
            if (c == u'#') {
                QString lett;
                qsizetype f;
                if (dataJet(sql, i, lett, f)) {
                    out += lett;
                    precedente = u'\'';
                    i = f;
                    continue;
                }
            }
            // SQL Server and SQLite keep brackets. For PostgreSQL a simple name loses them and any
            // other name is double-quoted in lowercase: [Data Scadenza] becomes "data scadenza". A
            // missing "]" takes the rest of the text as the name.
            if (c == u'[') {
                const qsizetype k = sql.indexOf(u']', i);
                const QString nome = sql.mid(i + 1, (k < 0 ? sql.size() : k) - i - 1);
                static const QRegularExpression semplice(QStringLiteral(R"(^[A-Za-z_]\w*$)"));
                if (d == DialettoSql::SqlServer || d == DialettoSql::SQLite)
                    out += u'[' + nome + u']';
                else if (semplice.match(nome).hasMatch())
                    out += nome;
                else
                    out += u'"' + nome.toLower() + u'"';
                precedente = u']';
                i = k < 0 ? sql.size() : k + 1;
                continue;
            }
            // Jet's "&" concatenation becomes "+" on SQL Server and "||" elsewhere.
            if (c == u'&') {
                out += d == DialettoSql::SqlServer ? QStringLiteral("+") : QStringLiteral("||");
                precedente = c;
                ++i;
                continue;
            }
            // A letter right after a name character is not a word start. In 1e5, the "e" follows
            // the digit and is copied character by character, so numbers stay intact.
            if (inizioNome(c) && !(i > 0 && partNome(sql[i - 1]))) {
                qsizetype j = i;
                while (j < sql.size() && partNome(sql[j]))
                    ++j;
                const QString parola = sql.mid(i, j - i);
                const QString basso = parola.toLower();
                const bool qualificato = precedente == u'.';
                const qsizetype dopo = saltaSpazi(sql, j);
                // Only an unqualified word followed by "(" is tried as a call. When the
                // parentheses do not balance or the name is unknown, the word is copied and the
                // main loop goes on scanning the arguments itself.
                if (!qualificato && dopo < sql.size() && sql[dopo] == u'(') {
                    QStringList args;
                    qsizetype fine;
                    if (argomenti(sql, dopo, args, fine)) {
                        const QString t = funzione(basso, args, d);
                        if (!t.isEmpty()) {
                            out += t;
                            precedente = u')';
                            i = fine;
                            continue;
                        }
                    }
                }
                // A True or False followed by "." is a table name and stays.
                const bool seguePunto = dopo < sql.size() && sql[dopo] == u'.';
                if (!qualificato && !seguePunto && (basso == u"true" || basso == u"false")) {
                    if (d == DialettoSql::PostgreSQL)
                        out += basso == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    else
                        out += basso == u"true" ? QStringLiteral("1") : QStringLiteral("0");
                } else {
                    out += parola;
                }
                // The last character of the word, never ".", so the next word is not taken as
                // qualified.
                precedente = parola.back();
                i = j;
                continue;
            }
            out += c;
            // Blanks leave precedente alone, so "T . Year(x)" still counts as qualified.
            if (!c.isSpace())
                precedente = c;
            ++i;
        }
        return out;
    }
} // namespace

QList<VoceSelect> VociSelect(const QString& sql)
{
    QList<VoceSelect> voci;
    // Skips SELECT with an optional DISTINCT, DISTINCTROW or ALL and an optional TOP n, so that
    // the first item starts at capturedEnd.
    static const QRegularExpression inizio(
        QStringLiteral(R"(^\s*SELECT\s+(?:DISTINCT\s+|DISTINCTROW\s+|ALL\s+)?(?:TOP\s+\d+\s+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = inizio.match(sql);
    if (!m.hasMatch())
        return voci;
    // Items up to the FROM of the outermost level.
    QStringList testi;
    // Items are split on commas at nesting level 0, up to a whole-word FROM at that level. "SELECT
    // A, Nz(B, 0) AS C FROM T" gives "A" and "Nz(B, 0) AS C".
    int livello = 0;
    qsizetype da = m.capturedEnd();
    qsizetype i = da;
    for (; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            i = fineLetterale(sql, i);
            continue;
        }
        if (c == u'[') {
            const qsizetype k = sql.indexOf(u']', i);
            i = k < 0 ? sql.size() : k + 1;
            continue;
        }
        if (c == u'(')
            ++livello;
        else if (c == u')')
            --livello;
        else if (c == u',' && livello == 0) {
            testi << sql.mid(da, i - da);
            da = i + 1;
        } else if (livello == 0 && (c == u'F' || c == u'f') && (i == 0 || !partNome(sql[i - 1]))
            && QStringView(sql).mid(i, 4).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0
            && (i + 4 >= sql.size() || !partNome(sql[i + 4]))) {
            break;
        }
        ++i;
    }
    // The last item runs up to FROM, or to the end of the text when there is no FROM.
    testi << sql.mid(da, i - da);

    // The greedy ".*" makes the last AS the alias. DotMatchesEverything lets an expression span
    // lines.
    static const QRegularExpression conAlias(QStringLiteral(R"(^(.*\S)\s+AS\s+\[?([A-Za-z_]\w*)\]?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The table qualifier is optional, and brackets on either part are dropped. "S.NumEffetto AS
    // N" gives alias N, table S and column NumEffetto. "T.*" sets stella with table T. An
    // expression item keeps only its text and alias.
    static const QRegularExpression colonna(
        QStringLiteral(R"(^(?:\[?([A-Za-z_]\w*)\]?\s*\.\s*)?\[?([A-Za-z_]\w*|\*)\]?$)"));
    for (const QString& t : std::as_const(testi)) {
        VoceSelect v;
        v.testo = t.trimmed();
        QString espr = v.testo;
        const auto a = conAlias.match(espr);
        if (a.hasMatch()) {
            v.alias = a.captured(2);
            espr = a.captured(1).trimmed();
        }
        const auto c = colonna.match(espr);
        if (c.hasMatch()) {
            v.tabella = c.captured(1);
            if (c.captured(2) == u"*")
                v.stella = true;
            else
                v.colonna = c.captured(2);
        }
        voci << v;
    }
    return voci;
}

} // namespace TraduttoreJet
