/*
 * Reads a Windows-style settings file into a list of raw lines, each tagged as section, key or
 * other line, and edits that list so that every unchanged byte is written back as it was. Carica
 * splits the bytes at each LF, and Analizza classifies each line after decoding it as UTF-8 or
 * Windows-1252; a UTF-16 file is first turned into UTF-8 and turned back in Dati. Lookups walk the
 * list: TrovaSezione finds the first matching header, FineSezione finds the next header, and
 * TrovaChiave finds the first key between them. Imposta, CancellaChiave and CancellaSezione edit
 * the list and set the flag that Salva checks. ProfiloInCache keeps one parsed profile per path,
 * and LeggiProfilo and LeggiProfiloDoppio read values through it, falling back to a default.
 */
#include "ProfiloIni.h"

#include "ErroreTelvar.h"
#include "Gen.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <ctime>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {
const QByteArray bomUtf8("\xEF\xBB\xBF");
const QByteArray bomUtf16Le("\xFF\xFE");
const QByteArray bomUtf16Be("\xFE\xFF");

// Case-insensitive comparison used for section, key and file names, so "[Menu]" matches a lookup
// of "menu".
bool Uguali(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// A line break inside a name or value would write extra lines (new keys or sections): blanks instead.
QString UnaRiga(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}
} // namespace

ProfiloIni::ProfiloIni(const QString& percorso)
    : m_percorso(percorso)
{
    // A missing file leaves m_righe empty and m_esiste false, so every lookup misses until
    // something is set and saved.
    QFile f(percorso);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreTelvar(75,
            QStringLiteral("File di inizializzazione non leggibile: %1 (%2)").arg(percorso, f.errorString()),
            QStringLiteral("ProfiloIni"));
    Carica(f.readAll());
}

ProfiloIni::ProfiloIni(const QString& percorso, const QByteArray& dati)
    : m_percorso(percorso)
{
    Carica(dati);
}

void ProfiloIni::Carica(const QByteArray& file)
{
    // dati is what gets split into lines; for a UTF-16 file it is replaced by the same text as
    // UTF-8.
    QByteArray dati = file;
    // A UTF-16 file is held as UTF-8 lines and turned back into UTF-16 when written; it is read
    // only when that gives back the same text, so that no character is lost on the way.
    if (file.startsWith(bomUtf16Le) || file.startsWith(bomUtf16Be)) {
        const bool le = file.startsWith(bomUtf16Le);
        QStringDecoder dec(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        // mid(2) skips the two-byte mark before decoding.
        const QString testo = dec.decode(file.mid(2));
        dati = testo.toUtf8();
        // An odd total size leaves half a code unit at the end, and comparing fromUtf8(dati) with
        // testo catches characters that did not survive the conversion to UTF-8.
        if (dec.hasError() || file.size() % 2 != 0 || QString::fromUtf8(dati) != testo)
            throw ErroreTelvar(75,
                QStringLiteral("File di inizializzazione non leggibile: %1 (testo UTF-16 non valido)").arg(m_percorso),
                QStringLiteral("ProfiloIni"));
        m_utf16 = le ? Utf16::Le : Utf16::Be;
    }
    m_esiste = true;
    // A UTF-16 file is held as UTF-8, so its lines decode as UTF-8; otherwise only a leading UTF-8
    // mark selects UTF-8, and anything else is Windows-1252.
    m_utf8 = m_utf16 != Utf16::No || dati.startsWith(bomUtf8);
    qsizetype inizio = 0;
    bool primaFine = true;
    while (inizio < dati.size()) {
        const qsizetype lf = dati.indexOf('\n', inizio);
        // Each piece keeps its LF and any CR before it, and only the last piece may have no LF:
        // "a\r\nb" gives "a\r\n" and "b".
        const qsizetype fine = lf < 0 ? dati.size() : lf + 1;
        const QByteArray grezza = dati.mid(inizio, fine - inizio);
        // The first line that ends in LF decides the line end for lines added later; a file with
        // no LF keeps the CR LF default.
        if (primaFine && lf >= 0) {
            m_fineRiga = grezza.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
            primaFine = false;
        }
        // Analizza sees m_righe before this append, and an empty list is how it knows it is
        // looking at the first line, the only one that can carry the UTF-8 mark.
        m_righe.append(Analizza(grezza));
        inizio = fine;
    }
}

QString ProfiloIni::Decodifica(const QByteArray& b) const
{
    // Decodifica and Codifica pick the encoding from the same m_utf8, so text from one is turned
    // back into bytes by the other for the same profile.
    return m_utf8 ? QString::fromUtf8(b) : Gen::DecodificaWindows1252(b);
}

QByteArray ProfiloIni::Codifica(const QString& s) const { return m_utf8 ? s.toUtf8() : Gen::CodificaWindows1252(s); }

bool ProfiloIni::PuoContenere(const QString& testo) const
{
    // UTF-8 holds any text; for Windows-1252 the text must survive encoding and decoding, and "Ł"
    // fails because it is written as 'L'.
    return m_utf8 || Gen::DecodificaWindows1252(Gen::CodificaWindows1252(testo)) == testo;
}

QString ProfiloIni::NomeCodifica() const
{
    if (m_utf16 != Utf16::No)
        return QStringLiteral("UTF-16");
    return m_utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

ProfiloIni::Riga ProfiloIni::Analizza(const QByteArray& grezza) const
{
    Riga r;
    r.grezza = grezza;
    QByteArray corpo = grezza;
    qsizetype prefisso = 0;
    // The mark is cut only for parsing and stays in grezza; prefisso moves the '=' offset past it.
    if (m_righe.isEmpty() && corpo.startsWith(bomUtf8)) {
        prefisso = bomUtf8.size();
        corpo = corpo.mid(prefisso);
    }
    // The line end is removed before decoding, so it never becomes part of a name or value.
    while (corpo.endsWith('\n') || corpo.endsWith('\r'))
        corpo.chop(1);
    const QString testo = Decodifica(corpo);
    const QString t = testo.trimmed();
    // A header's name runs to the first ']', or to the end when there is none, and text after ']'
    // is ignored: "[ Menu ] x" gives "Menu".
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype chiusa = t.indexOf(QLatin1Char(']'));
        r.tipo = Tipo::Sezione;
        r.nome = (chiusa < 0 ? t.mid(1) : t.mid(1, chiusa - 1)).trimmed();
        return r;
    }
    if (t.startsWith(QLatin1Char(';')))
        return r;
    const qsizetype uguale = testo.indexOf(QLatin1Char('='));
    // A line with no '=', or with only blanks before it, stays Altro and is kept byte for byte.
    if (uguale <= 0 || testo.left(uguale).trimmed().isEmpty())
        return r;
    r.tipo = Tipo::Chiave;
    r.nome = testo.left(uguale).trimmed();
    QString v = testo.mid(uguale + 1).trimmed();
    // Only a matching pair of quotes around the whole trimmed value is removed: "\"a b\"" gives a
    // b, while a value made of one quote character is kept.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    r.valore = v;
    // The offset is the length of the re-encoded text before '=' plus the cut mark; Imposta keeps
    // grezza up to and including '=' from it.
    r.uguale = prefisso + Codifica(testo.left(uguale)).size();
    return r;
}

int ProfiloIni::TrovaSezione(const QString& sezione, int da) const
{
    const QString s = sezione.trimmed();
    // da lets CancellaSezione resume after a removed section to find the next header with the same
    // name.
    for (int i = da; i < m_righe.size(); ++i)
        if (m_righe[i].tipo == Tipo::Sezione && Uguali(m_righe[i].nome, s))
            return i;
    return -1;
}

int ProfiloIni::FineSezione(int inizio) const
{
    // The section line itself is skipped; for the last section the result is m_righe.size().
    int i = inizio + 1;
    while (i < m_righe.size() && m_righe[i].tipo != Tipo::Sezione)
        ++i;
    return i;
}

int ProfiloIni::TrovaChiave(int sezione, const QString& chiave) const
{
    // A missing section (-1) gives -1, so TrovaChiave(TrovaSezione(...)) can be chained without a
    // check.
    if (sezione < 0)
        return -1;
    const QString k = chiave.trimmed();
    const int fine = FineSezione(sezione);
    // Only the first matching key of the first matching section is found, so a later duplicate is
    // never read.
    for (int i = sezione + 1; i < fine; ++i)
        if (m_righe[i].tipo == Tipo::Chiave && Uguali(m_righe[i].nome, k))
            return i;
    return -1;
}

std::optional<QString> ProfiloIni::Valore(const QString& sezione, const QString& chiave) const
{
    const int i = TrovaChiave(TrovaSezione(sezione), chiave);
    if (i < 0)
        return std::nullopt;
    return m_righe[i].valore;
}

bool ProfiloIni::EsisteSezione(const QString& sezione) const { return TrovaSezione(sezione) >= 0; }

void ProfiloIni::AssicuraACapoFinale()
{
    // Appending after a line that has no line end would join the new line onto it.
    if (!m_righe.isEmpty() && !m_righe.last().grezza.endsWith('\n'))
        m_righe.last().grezza += m_fineRiga;
}

void ProfiloIni::Imposta(const QString& sezione, const QString& chiave, const QString& valoreDato)
{
    // Names are flattened and trimmed just as the lookups trim them; the value is only flattened,
    // because Analizza trims it when the line is parsed again.
    const QString s = UnaRiga(sezione).trimmed();
    const QString k = UnaRiga(chiave).trimmed();
    const QString valore = UnaRiga(valoreDato);
    const int sez = TrovaSezione(s);
    const int riga = TrovaChiave(sez, k);
    if (riga >= 0) {
        Riga& r = m_righe[riga];
        // Keep the key as written up to "=", and the line's own end.
        QByteArray fine;
        if (r.grezza.endsWith("\r\n"))
            fine = "\r\n";
        else if (r.grezza.endsWith('\n'))
            fine = "\n";
        // The line is rebuilt from its bytes up to '=' plus the new value and its own line end,
        // then parsed again so nome and valore match grezza: "Key = old\r\n" set to new becomes
        // "Key =new\r\n".
        m_righe[riga] = Analizza(r.grezza.left(r.uguale + 1) + Codifica(valore) + fine);
        m_modificato = true;
        return;
    }
    const Riga nuova = Analizza(Codifica(k + QLatin1Char('=') + valore) + m_fineRiga);
    if (sez >= 0) {
        // After the last line of the section that is not blank.
        int dopo = sez;
        const int fine = FineSezione(sez);
        // Comment lines count as not blank, so blank lines at the section's end stay after the new
        // key and keep the gap before the next header.
        for (int i = sez + 1; i < fine; ++i)
            if (!Decodifica(m_righe[i].grezza).trimmed().isEmpty())
                dopo = i;
        // When the section's last non-blank line is the file's last line, that line may have no
        // line end.
        if (dopo == m_righe.size() - 1)
            AssicuraACapoFinale();
        m_righe.insert(dopo + 1, nuova);
    } else {
        AssicuraACapoFinale();
        // A blank line separates the new section from any text before it, unless the file already
        // ends in a blank line.
        if (!m_righe.isEmpty() && !Decodifica(m_righe.last().grezza).trimmed().isEmpty())
            m_righe.append(Analizza(m_fineRiga));
        m_righe.append(Analizza(Codifica(QLatin1Char('[') + s + QLatin1Char(']')) + m_fineRiga));
        m_righe.append(nuova);
    }
    m_modificato = true;
}

void ProfiloIni::CancellaChiave(const QString& sezione, const QString& chiave)
{
    const int riga = TrovaChiave(TrovaSezione(sezione), chiave);
    if (riga < 0)
        return;
    // Only the first matching key goes, so a duplicate further down becomes the one that is read.
    m_righe.removeAt(riga);
    m_modificato = true;
}

void ProfiloIni::CancellaSezione(const QString& sezione)
{
    // Each pass removes one header with its lines up to the next header; the search resumes at
    // sez, where the following lines now sit, so every duplicate section goes.
    for (int sez = TrovaSezione(sezione); sez >= 0; sez = TrovaSezione(sezione, sez)) {
        m_righe.remove(sez, FineSezione(sez) - sez);
        m_modificato = true;
    }
}

QByteArray ProfiloIni::Dati() const
{
    QByteArray r;
    for (const Riga& riga : m_righe)
        r += riga.grezza;
    if (m_utf16 == Utf16::No)
        return r;
    const bool le = m_utf16 == Utf16::Le;
    QStringEncoder enc(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    // The lines are held as UTF-8, so they are decoded and encoded again in the file's byte order
    // with its mark in front.
    return (le ? bomUtf16Le : bomUtf16Be) + QByteArray(enc.encode(QString::fromUtf8(r)));
}

bool ProfiloIni::Salva()
{
    m_errore.clear();
    // Nothing modified means nothing written, so a missing file is not created and the file on
    // disk is not touched.
    if (!m_modificato)
        return true;
    // QSaveFile writes to a temporary file, and only commit replaces the real one.
    QSaveFile f(m_percorso);
    if (!f.open(QIODevice::WriteOnly)) {
        m_errore = f.errorString();
        return false;
    }
    const QByteArray dati = Dati();
    // A short write or a failed commit leaves the old file in place; cancelWriting drops the
    // temporary file.
    if (f.write(dati) != dati.size() || !f.commit()) {
        m_errore = f.errorString();
        f.cancelWriting();
        return false;
    }
    // After a save the profile counts as existing and unmodified, so a second Salva writes
    // nothing.
    m_esiste = true;
    m_modificato = false;
    return true;
}

// ---- The general functions over profile files ----------------------------------------------------

namespace {
// A form load reads about a hundred keys: a file is parsed again only when it changed on disk.
// Its identity, size and times say so cheaply, except for a change made in the same clock tick as
// the last look (times are coarse, and an inode freed by a rename can be reused): until the file's
// change time is safely in the past, its bytes are read again and compared with the ones parsed.
struct ProfiloLetto {
    std::shared_ptr<const ProfiloIni> profilo;
    // The bytes that were parsed, compared with a fresh read while the file is not yet stable.
    QByteArray dati;
    struct stat st { };
    // True once the change time was more than two seconds old at the last look; only then does an
    // equal stat alone prove the file is unchanged.
    bool stabile = false;
};

bool StessoStato(const struct stat& a, const struct stat& b)
{
    // Device, inode, size, and modification and change times to the nanosecond must all match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::shared_ptr<const ProfiloIni> ProfiloInCache(const QString& file)
{
    // One table for the whole process; the mutex serialises every lookup and update of it.
    static std::mutex guardia;
    static QHash<QString, ProfiloLetto> letti;
    timespec adesso {};
    ::clock_gettime(CLOCK_REALTIME, &adesso);
    struct stat st { };
    // A missing path or a non-regular file is not cached: a fresh profile is built each time, with
    // its own handling of that path.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::make_shared<const ProfiloIni>(file);
    const std::lock_guard<std::mutex> lock(guardia);
    ProfiloLetto& l = letti[file];
    if (l.profilo && l.stabile && StessoStato(l.st, st))
        return l.profilo;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::make_shared<const ProfiloIni>(file); // reports why it cannot be read
    const QByteArray dati = f.readAll();
    // The profile is parsed again only when the bytes differ, so a file touched without change
    // keeps the same shared profile.
    if (!l.profilo || dati != l.dati) {
        l.profilo = std::make_shared<const ProfiloIni>(file, dati);
        l.dati = dati;
    }
    // With a change time of 100 s, the file counts as stable only from a look at 103 s on.
    l.st = st;
    // Two seconds cover the coarsest file times of the file systems met here.
    l.stabile = st.st_ctim.tv_sec + 2 < adesso.tv_sec;
    return l.profilo;
}
} // namespace

namespace Gen {

int LeggiProfilo(
    const QString& sezione, const QString& chiave, const QString& predefinito, QString& buffer, const QString& file)
{
    // buffer is set to the default first, so each return of 0 leaves it holding the default.
    buffer = predefinito;
    if (file.trimmed().isEmpty())
        return 0;
    try {
        const auto ini = ProfiloInCache(file);
        const auto v = ini->Valore(sezione, chiave);
        // An empty value counts as missing, just like an absent key, and the default stays.
        if (!v || v->isEmpty())
            return 0;
        buffer = *v;
        // The count is in UTF-16 code units of the value.
        return static_cast<int>(v->size());
    } catch (const ErroreTelvar&) {
        return 0; // an unreadable file reads as one without the key
    }
}

int LeggiProfiloDoppio(const QString& sezione, const QString& chiave, const QString& predefinito, QString& buffer,
    const QString& filePrincipale, const QString& fileDatabase)
{
    // The main file wins whenever it has a non-empty value.
    const int n = LeggiProfilo(sezione, chiave, predefinito, buffer, filePrincipale);
    if (n > 0)
        return n;
    // The second file is read only when it is named and is not the main file under another case or
    // blanks; on a miss buffer again holds the default.
    if (fileDatabase.trimmed().isEmpty() || Uguali(fileDatabase.trimmed(), filePrincipale.trimmed()))
        return 0;
    return LeggiProfilo(sezione, chiave, predefinito, buffer, fileDatabase);
}

} // namespace Gen
