/*
 * Opens a compiled HTML help file through chmlib, loaded at run time, and reads its internal
 * objects by path. The constructor reads "/#SYSTEM" for the contents file, the index file, the
 * default topic and the title. It then reads "/#IVB" with "/#STRINGS" for context numbers, and
 * parses the contents and index sitemaps into entries with nesting levels. Every internal name
 * goes through Normalizza; names taken from the file also go through FileInterno, which keeps only
 * paths that resolve in the file. A file chmlib cannot open leaves the object empty, and each
 * reader then returns nothing.
 */
#include "FileChm.h"

#include "Gen.h"
#include "LibreriaDinamica.h"

#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>
#include <chm_lib.h>

namespace {

// chmlib, loaded when a help file is first opened: most runs never open one.
struct LibChm {
    decltype(&::chm_open) open = nullptr;
    decltype(&::chm_close) close = nullptr;
    decltype(&::chm_resolve_object) resolve_object = nullptr;
    decltype(&::chm_retrieve_object) retrieve_object = nullptr;
};

const LibChm* Chm()
{
    // Runs once, on the first call. A library that fails to load or lacks a function gives nullptr
    // for the rest of the run.
    static const LibChm* api = []() -> const LibChm* {
        static QLibrary lib(QStringLiteral("chm"), 1);
        static LibChm c;
        if (!lib.load())
            return nullptr;
        QString errore;
        using LibreriaDinamica::Risolvi;
        return Risolvi(lib, c.open, "chm_open", errore) && Risolvi(lib, c.close, "chm_close", errore)
                && Risolvi(lib, c.resolve_object, "chm_resolve_object", errore)
                && Risolvi(lib, c.retrieve_object, "chm_retrieve_object", errore)
            ? &c
            : nullptr;
    }();
    return api;
}
// UTF-8 when the bytes are valid UTF-8, else Windows-1252 (the help compiler's usual code page).
QString Testo(const QByteArray& b)
{
    // Stateless: the decoder carries nothing over from one call to the next, and hasError reports
    // any invalid sequence in b.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString t = utf8.decode(b);
    return utf8.hasError() ? Gen::DecodificaWindows1252(b) : t;
}

QString Entita(QString s)
{
    static const QRegularExpression numero(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString r;
    qsizetype da = 0;
    for (auto it = numero.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        r += s.mid(da, m.capturedStart() - da);
        bool ok = false;
        // Example: "&#233;" is decimal 233, "é", and "&#x41;" is hex 41, "A". A number that does
        // not parse keeps the entity text as it was.
        const uint c = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        r += ok ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1) : m.captured(0);
        da = m.capturedEnd();
    }
    r += s.mid(da);
    r.replace(QLatin1String("&quot;"), QLatin1String("\""));
    r.replace(QLatin1String("&lt;"), QLatin1String("<"));
    r.replace(QLatin1String("&gt;"), QLatin1String(">"));
    r.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // "&amp;" is replaced last, so "&amp;lt;" becomes the literal text "&lt;" and not "<".
    r.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return r;
}

QString Attributo(const QString& tag, const QString& nome)
{
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(nome),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tag);
    if (!m.hasMatch())
        return {};
    // Groups 2, 3 and 4 hold the double-quoted, single-quoted and bare forms of the value; the
    // first one that matched is returned.
    for (int i = 2; i <= 4; ++i)
        if (m.capturedStart(i) >= 0)
            return Entita(m.captured(i));
    return {};
}

// A topic as a path of the help file: "/" in front, no "ms-its:...::" prefix, no anchor kept apart.
QString Normalizza(QString locale)
{
    locale = locale.trimmed();
    const qsizetype doppi = locale.indexOf(QLatin1String("::"));
    // Example: "ms-its:guida.chm::\pagine\a.htm" becomes "/pagine/a.htm".
    if (doppi >= 0)
        locale = locale.mid(doppi + 2);
    locale.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!locale.startsWith(QLatin1Char('/')))
        locale.prepend(QLatin1Char('/'));
    return locale;
}
} // namespace

QList<VoceGuida> LeggiMappaSito(const QByteArray& html)
{
    static const QRegularExpression tag(
        QStringLiteral("<\\s*(/?)\\s*(ul|object|param)\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    const QString testo = Testo(html);
    QList<VoceGuida> voci;
    // Starts at -1 so that the outermost <ul> is level 0; std::max also puts entries outside any
    // list at level 0.
    int livello = -1;
    std::optional<VoceGuida> corrente;
    for (auto it = tag.globalMatch(testo); it.hasNext();) {
        const auto m = it.next();
        const bool chiude = !m.captured(1).isEmpty();
        const QString nome = m.captured(2).toLower();
        if (nome == QLatin1String("ul")) {
            livello += chiude ? -1 : 1;
        } else if (nome == QLatin1String("object")) {
            if (!chiude
                && Attributo(m.captured(3), QStringLiteral("type"))
                        .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive)
                    == 0) {
                corrente = VoceGuida {};
                corrente->livello = std::max(0, livello);
            } else if (chiude && corrente) {
                // An entry with no name is dropped when its object closes.
                if (!corrente->nome.isEmpty())
                    voci << *corrente;
                corrente.reset();
            }
        } else if (corrente) {
            const QString p = Attributo(m.captured(3), QStringLiteral("name"));
            const QString v = Attributo(m.captured(3), QStringLiteral("value"));
            // Only the first Name param is kept, while every nonempty Local adds a topic.
            if (p.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && corrente->nome.isEmpty())
                corrente->nome = v.trimmed();
            else if (p.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 && !v.trimmed().isEmpty())
                corrente->argomenti << Normalizza(v);
        }
    }
    return voci;
}

FileChm::FileChm(const QString& percorso)
    : m_percorso(percorso)
{
    // Without chmlib the file reads as unreadable, as a damaged one does.
    const LibChm* chm = Chm();
    m_chm = chm ? chm->open(QFile::encodeName(percorso).constData()) : nullptr;
    if (!m_chm)
        return;
    // The order matters. LeggiSistema sets the names of the contents and index files read next.
    // m_iniziale is taken from the contents only when "/#SYSTEM" gave no default topic.
    LeggiSistema();
    LeggiContesti();
    if (!m_fileSommario.isEmpty())
        if (const auto b = Leggi(m_fileSommario))
            m_sommario = LeggiMappaSito(*b);
    if (!m_fileIndice.isEmpty())
        if (const auto b = Leggi(m_fileIndice))
            m_indice = LeggiMappaSito(*b);
    if (m_iniziale.isEmpty() && !m_sommario.isEmpty() && !m_sommario.first().argomenti.isEmpty())
        m_iniziale = m_sommario.first().argomenti.first();
}

FileChm::~FileChm()
{
    if (m_chm)
        Chm()->close(m_chm);
}

std::optional<QByteArray> FileChm::Leggi(const QString& interno) const
{
    if (!m_chm)
        return std::nullopt;
    chmUnitInfo ui {};
    const QByteArray nome = Normalizza(interno).toUtf8();
    if (Chm()->resolve_object(m_chm, nome.constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // An object over 64 MiB is refused rather than allocated.
    if (ui.length > 64u * 1024 * 1024)
        return std::nullopt;
    QByteArray dati(static_cast<qsizetype>(ui.length), Qt::Uninitialized);
    const LONGINT64 letti = Chm()->retrieve_object(
        m_chm, &ui, reinterpret_cast<unsigned char*>(dati.data()), 0, static_cast<LONGINT64>(ui.length));
    if (letti < 0)
        return std::nullopt;
    // The buffer shrinks to the byte count that retrieve_object reported.
    dati.truncate(static_cast<qsizetype>(letti));
    return dati;
}

bool FileChm::Esiste(const QString& interno) const
{
    if (!m_chm)
        return false;
    chmUnitInfo ui {};
    return Chm()->resolve_object(m_chm, Normalizza(interno).toUtf8().constData(), &ui) == CHM_RESOLVE_SUCCESS;
}

// "/#SYSTEM": a version, then records of a 16-bit code, a 16-bit length and the data:
// 0 contents file, 1 index file, 2 default topic, 3 title.
void FileChm::LeggiSistema()
{
    const auto b = Leggi(QStringLiteral("/#SYSTEM"));
    if (!b || b->size() < 4)
        return;
    const auto* p = reinterpret_cast<const uchar*>(b->constData());
    // The 4-byte version is skipped. Example: the bytes 02 00 0A 00 at i give code 2 and length
    // 10, and 10 data bytes follow them.
    qsizetype i = 4;
    while (i + 4 <= b->size()) {
        const quint16 codice = qFromLittleEndian<quint16>(p + i);
        const quint16 lunghezza = qFromLittleEndian<quint16>(p + i + 2);
        i += 4;
        // A record that reaches past the buffer ends the reading; the records before it are kept.
        if (i + lunghezza > b->size())
            break;
        QByteArray dati = b->mid(i, lunghezza);
        // Each value is cut at its first NUL byte.
        const qsizetype zero = dati.indexOf('\0');
        if (zero >= 0)
            dati.truncate(zero);
        const QString valore = Testo(dati);
        switch (codice) {
        case 0:
            m_fileSommario = FileInterno(valore);
            break;
        case 1:
            m_fileIndice = FileInterno(valore);
            break;
        case 2:
            m_iniziale = FileInterno(valore);
            break;
        case 3:
            m_titolo = valore;
            break;
        default:
            break;
        }
        i += lunghezza;
    }
}

// "/#IVB": a 32-bit length, then pairs of 32-bit context number and offset into "/#STRINGS".
void FileChm::LeggiContesti()
{
    const auto ivb = Leggi(QStringLiteral("/#IVB"));
    const auto stringhe = Leggi(QStringLiteral("/#STRINGS"));
    if (!ivb || !stringhe || ivb->size() < 4)
        return;
    const auto* p = reinterpret_cast<const uchar*>(ivb->constData());
    // The declared length bounds the pairs, and the buffer size bounds the length. With a 100-byte
    // buffer that declares 200, pairs are read up to byte 100.
    const qsizetype fine = std::min<qsizetype>(ivb->size(), 4 + qFromLittleEndian<quint32>(p));
    for (qsizetype i = 4; i + 8 <= fine; i += 8) {
        const quint32 contesto = qFromLittleEndian<quint32>(p + i);
        const quint32 posizione = qFromLittleEndian<quint32>(p + i + 4);
        // An offset outside "/#STRINGS" skips the pair; a string with no NUL runs to the end of
        // the data.
        if (posizione >= static_cast<quint32>(stringhe->size()))
            continue;
        const qsizetype zero = stringhe->indexOf('\0', posizione);
        const QString nome = Testo(stringhe->mid(posizione, zero < 0 ? -1 : zero - posizione));
        const QString argomento = FileInterno(nome);
        // The first topic found for a context number is kept, and names that resolve to no file
        // are skipped.
        if (!argomento.isEmpty() && !m_contesti.contains(contesto))
            m_contesti.insert(contesto, argomento);
    }
}

// The file of the help a name stands for. Some compilers store the page's path on the disk of
// the machine that compiled it ("/home/x/progetto/pagina.htm"): the longest tail that names a
// file of the help is taken.
QString FileChm::FileInterno(QString nome) const
{
    nome = nome.trimmed();
    if (nome.isEmpty())
        return {};
    QString ancora;
    // A "#" at position 0 is not taken as an anchor. Otherwise the anchor is set aside and added
    // back to the path that is found.
    if (const qsizetype h = nome.indexOf(QLatin1Char('#')); h > 0) {
        ancora = nome.mid(h);
        nome.truncate(h);
    }
    QString percorso = Normalizza(nome);
    while (!percorso.isEmpty()) {
        if (Esiste(percorso))
            return percorso + ancora;
        // Example: "/home/x/pagina.htm" is tried as it is, then "/x/pagina.htm", then
        // "/pagina.htm". Once no slash follows the first character, the search ends with an empty
        // result.
        const qsizetype barra = percorso.indexOf(QLatin1Char('/'), 1);
        if (barra < 0)
            break;
        percorso = percorso.mid(barra);
    }
    return {};
}
