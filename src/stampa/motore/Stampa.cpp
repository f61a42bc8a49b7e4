/*
 * Records a print job and hands its pages to an output. ApriStampa resets the job, chooses the
 * output and works out the printable area, and IniziaDocumento starts page 1 at the top margin.
 * Texts, fields, filler and rules are added at the current row position m_posY; NuovaRiga aligns
 * baselines, moves down and closes the row of fields; NuovaPagina delivers the page and starts the
 * next. ChiudiStampa ends the job and delivers only when nothing failed or asked to stop. Style
 * fonts go through two caches, and a flag of the type a signal handler may set carries stop
 * requests.
 */
#include "Stampa.h"

#include "Caratteri.h"
#include "CartaStampa.h"
#include "ErroreTelvar.h"
#include "FinestraStampaInCorso.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "TestoFisso.h"
#include "UscitaFile.h"
#include "UscitaFissa.h"
#include "UscitaPdf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <map>

namespace {
// Function-local static, so the map exists before any registration made during start-up. Its keys
// are OpzSta::Destinazione values.
std::map<int, Stampa::FabbricaUscita>& fabbriche()
{
    // Files and fixed width are the component's own; the program may register others.
    static std::map<int, Stampa::FabbricaUscita> f { { OpzSta::File, UscitaFile::Fabbrica },
        { OpzSta::Fissa, UscitaFissa::Fabbrica } };
    return f;
}
const QString kSorgente = QStringLiteral("Stampa");
constexpr double kSpazioColonne = 2.0; // mm between two columns
} // namespace

Stampa::Stampa() = default;

Stampa::~Stampa()
{
    // A job opened but never closed is ended without delivering. Exceptions are swallowed because
    // a destructor must not throw.
    if (!m_chiusa && m_aperta) {
        try {
            FineLavoro(false);
        } catch (...) {
        }
    }
}

// A second registration for the same destination replaces the first.
void Stampa::RegistraUscita(int staVid, FabbricaUscita fabbrica) { fabbriche()[staVid] = std::move(fabbrica); }

void Stampa::ImpostaOpzioneStampante(const QString& nome, const QString& valore)
{
    // Names match ignoring case; the first spelling is kept, and options stay in the order they
    // were first set.
    for (auto& [n, v] : m_opzStampante)
        if (n.compare(nome, Qt::CaseInsensitive) == 0) {
            v = valore;
            return;
        }
    m_opzStampante.emplace_back(nome, valore);
}

void Stampa::setUscita(std::unique_ptr<UscitaStampa> u) { m_uscita = std::move(u); }

// The type code is ignored: the value is stored as given, under the lower-cased name.
void Stampa::ImpostaParametro(const QString& nome, int, const QVariant& valore)
{
    m_parametri.insert(nome.toLower(), valore);
}

QVariant Stampa::LeggiParametro(const QString& nome) const { return m_parametri.value(nome.toLower()); }

void Stampa::setScalaMisura(int s)
{
    // Only millimetres (6) are handled; any other scale throws before m_scala changes.
    if (s != 6)
        throw ErroreTelvar(
            380, QStringLiteral("Unità di misura di stampa non gestita: %1 (solo 6, millimetri)").arg(s), kSorgente);
    m_scala = s;
}

namespace {
// volatile sig_atomic_t so a signal handler may set it. It is shared by every job in the process
// and nothing in this file clears it.
volatile std::sig_atomic_t fermataChiesta = 0;
}

void Stampa::ChiediFermata() { fermataChiesta = 1; }

bool Stampa::FermataChiesta() { return fermataChiesta != 0; }

bool Stampa::StampaInterrotta()
{
    // Pending events are handled before the flags are read. The process-wide request is then
    // copied into this job's m_interrompi.
    LasciaPassareEventi();
    if (fermataChiesta != 0 && m_interrompi == 0)
        m_interrompi = 1;
    return m_interrompi != 0;
}

void Stampa::LasciaPassareEventi()
{
    // The progress window's button is a window event: with the window, let events through at
    // every row. A job without it (command line) looks a few times a second: each look at the
    // event queue is a system call, and a list of 10,000 bills would make as many.
    constexpr qint64 kIntervalloMs = 20;
    // Without the window, a call less than 20 ms after the last look returns at once. A timer
    // never started is not valid, so the very first call always looks.
    if (!m_finestra && m_eventi.isValid() && m_eventi.elapsed() < kIntervalloMs)
        return;
    QCoreApplication::processEvents();
    m_eventi.start();
}

void Stampa::Avviso(const QString& testo)
{
    // Messages are dropped when display is off or no message object is set.
    if (m_mostraMessaggi && m_messaggi)
        m_messaggi->msgCom(testo, QStringLiteral("&Ok"), {}, {}, QStringLiteral("Stampa"));
}

void Stampa::ScegliUscita()
{
    // Order of choice: an output already set, then an explicit PDF file, then the factory
    // registered for StaVid, and last a PDF file in a folder found below.
    if (m_uscita)
        return;
    if (!m_filePdf.isEmpty()) {
        m_uscita = std::make_unique<UscitaPdf>(m_filePdf);
        return;
    }
    const OpzSta::Destinazione staVid = m_opzioni ? m_opzioni->StaVid : OpzSta::Stampante;
    // The printer too comes from its registration (RegistraStampante): a program without it
    // has no printer.
    auto it = fabbriche().find(staVid);
    // A factory may return null: the assignment inside the condition then leaves m_uscita empty
    // and the PDF path below is taken.
    if (it != fabbriche().end() && (m_uscita = it->second(*this)))
        return;
    // No printer (no print server, or no queue) or a destination not available here:
    // the job is kept as a PDF file the operator can find (never the current folder).
    const QString file = FilePdfSostitutivo();
    m_filePdf = file;
    m_uscita = std::make_unique<UscitaPdf>(file);
    if (staVid == OpzSta::Stampante)
        Avviso(QStringLiteral("Nessuna stampante disponibile (servizio di stampa CUPS non raggiungibile o senza code)."
                              "\r\nLa stampa viene salvata nel file PDF:\r\n")
            + file);
    else
        Avviso(QStringLiteral("Destinazione di stampa non disponibile.\r\nLa stampa viene salvata nel file PDF:\r\n")
            + file);
}

QString Stampa::FilePdfSostitutivo() const
{
    // The form's default folder when it exists, else the user's documents folder.
    QString cartella = m_opzioni ? m_opzioni->PathDefault.trimmed() : QString();
    // PathDefault is used only when it names an existing folder; only the documents fallback is
    // created with mkpath.
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) {
        cartella = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (cartella.isEmpty())
            cartella = QDir::homePath();
        QDir().mkpath(cartella);
    }
    QString titolo = LeggiParametro(QStringLiteral("TitoloLavoro")).toString().simplified();
    // Characters not allowed in file names, and control codes, become "-": the title "Bolle:
    // marzo" gives "Bolle- marzo". An empty title, or one starting with a dot, becomes "Stampa".
    static const QRegularExpression vietati(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    titolo.replace(vietati, QStringLiteral("-"));
    if (titolo.isEmpty() || titolo.startsWith(QLatin1Char('.')))
        titolo = QStringLiteral("Stampa");
    const QString base = QDir(cartella).filePath(
        titolo + QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    QString file = base + QStringLiteral(".pdf");
    // An existing file is never overwritten: the name gets " (2)", " (3)" and so on until it is
    // free.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = base + QStringLiteral(" (%1).pdf").arg(n);
    return file;
}

void Stampa::ApriStampa(int orientamento, bool& annulla)
{
    // Every per-job counter and flag below is reset here, so one Stampa can run several jobs in
    // turn. annulla is always left false.
    annulla = false;
    m_interrompi = 0;
    m_fermata = false;
    m_guasto = false;
    m_chiusa = false;
    m_consegnate = 0;
    m_stampate = 0;
    m_pagine.clear();
    m_righe.clear();
    // A page bound that is not a positive whole number becomes 0, meaning no bound: "3" gives 3,
    // while "", "abc" and "-2" give 0.
    auto pagina = [this](const QString& nome) {
        bool ok = false;
        const int n = m_opzioni ? m_opzioni->ValoreOpz(nome).toString().trimmed().toInt(&ok) : 0;
        return ok && n > 0 ? n : 0;
    };
    m_paginaDa = pagina(QStringLiteral("PaginaDa"));
    m_paginaA = pagina(QStringLiteral("PaginaA"));
    m_inIntervallo = false;
    const int carta = m_opzioni ? m_opzioni->ValoreOpz(QStringLiteral("NumTipoCarta"), 2).toInt() : 0;
    const QSizeF mm = QPageSize(CartaStampa::Formato(carta)).size(QPageSize::Millimeter);
    // Landscape (orientamento 2) swaps the paper's sides unless m_forzaVert is -1, so A4 becomes
    // 297 mm wide and 210 mm tall.
    const bool orizzontale = orientamento == 2 && m_forzaVert != -1;
    m_cartaLarg = orizzontale ? mm.height() : mm.width();
    m_cartaAlt = orizzontale ? mm.width() : mm.height();
    // The output must be chosen first because its unprintable border decides the usable area: 297
    // mm paper with 5 mm borders on both sides leaves 287 mm.
    ScegliUscita();
    const QMarginsF bordo = m_uscita->BordoNonStampabile(QSizeF(m_cartaLarg, m_cartaAlt));
    m_bordoSin = bordo.left();
    m_bordoAlt = bordo.top();
    m_larghezza = m_cartaLarg - bordo.left() - bordo.right();
    m_altezza = m_cartaAlt - bordo.top() - bordo.bottom();
    m_aperta = true;
}

void Stampa::DefinisciStile(const QString& stile, const FontStampa& font)
{
    // Stored under the lower-cased name. Redefining a named font turns it back into a drawn style,
    // and the resolution cache is emptied because its entries describe the old holders.
    auto f = std::make_shared<FontStampa>(font);
    f->Esiste = true;
    m_stili.insert(stile.toLower(), f);
    m_fontNominati.remove(stile.toLower());
    m_risolti.clear();
    // m_ultimoRisolto points into m_risolti, so it must be cleared with it.
    m_ultimoRisolto = nullptr;
}

FontStampaPtr Stampa::StileFont(const QString& stile)
{
    auto it = m_stili.find(stile.toLower());
    if (it != m_stili.end())
        return *it;
    // An unknown style gets a fresh holder with Esiste false that is not stored, so later
    // definitions are not affected by it.
    auto nessuno = std::make_shared<FontStampa>();
    nessuno->Esiste = false;
    return nessuno;
}

void Stampa::FontAdd(const QString& nome, const FontStampa& font)
{
    DefinisciStile(nome, font);
    // Marked after DefinisciStile, which unmarks, so IniziaDocumento skips it when checking fonts.
    m_fontNominati.insert(nome.toLower());
}

const QFont& Stampa::FontStile(const QString& stile) { return Risolto(stile).font; }

const Stampa::FontRisolto& Stampa::Risolto(const QString& stile)
{
    // Called for every text and line: the last resolution of a style is kept while its holder
    // still says the same.
    const QString& nome = stile.isEmpty() ? m_stileCampi : stile;
    // An empty style means the fields' style m_stileCampi. The fast path reuses the last
    // resolution when the name repeats; otherwise the hash is searched.
    const FontRisolto* r = nullptr;
    if (m_ultimoRisolto && nome == m_ultimoStile) {
        r = m_ultimoRisolto;
    } else if (auto it = m_risolti.constFind(nome); it != m_risolti.cend()) {
        r = &*it;
        m_ultimoStile = nome;
        m_ultimoRisolto = r;
    }
    // A cached resolution counts only while the holder's name, size, bold, italic, strikethrough
    // and underline still equal the copy taken when it was resolved. A style changed in place
    // through its shared holder is resolved again.
    if (r) {
        const FontStampa& h = *r->holder;
        const FontStampa& c = r->copia;
        if (h.Name == c.Name && h.Size == c.Size && h.Bold == c.Bold && h.Italic == c.Italic
            && h.Strikethrough == c.Strikethrough && h.Underline == c.Underline)
            return *r;
    }
    const QFont& font = RisolviFont(nome);
    FontRisolto nuovo { StileFont(nome), {}, font };
    nuovo.copia.CopiaDa(*nuovo.holder);
    m_ultimoRisolto = nullptr; // an insertion may move the others
    // insert replaces any stale entry of the same name. The reference returned is good until the
    // next insertion.
    return *m_risolti.insert(nome, std::move(nuovo));
}

const Stampa::FontRisolto& Stampa::FontRisolto::Misurato() const
{
    // A negative height marks an entry not yet measured, so height and ascent are measured once
    // per resolution.
    if (altezza < 0) {
        altezza = Caratteri::AltezzaRigaMm(font);
        ascent = Caratteri::AscentMm(font);
    }
    return *this;
}

const QFont& Stampa::RisolviFont(const QString& stile)
{
    const FontStampaPtr f = StileFont(stile);
    const FontStampa def;
    // A missing style falls back to a default FontStampa instead of failing.
    const FontStampa& fs = f->Esiste ? *f : def;
    // Styles change in place through their holders: the cache key is the description.
    const QString chiave = QStringLiteral("%1|%2|%3%4%5%6")
                               .arg(fs.Name.toLower())
                               .arg(fs.Size)
                               .arg(int(fs.Bold))
                               .arg(int(fs.Italic))
                               .arg(int(fs.Strikethrough))
                               .arg(int(fs.Underline));
    // Example key: name "Times", size 12, italic only gives "times|12|0100". Styles with the same
    // description share one QFont.
    auto it = m_fontCache.find(chiave);
    if (it == m_fontCache.end())
        it = m_fontCache.insert(chiave, Caratteri::FontDa(fs));
    return *it;
}

void Stampa::IniziaDocumento()
{
    // Requires ApriStampa; once the document has begun, further calls return at once.
    if (!m_aperta)
        throw ErroreTelvar(482, QStringLiteral("Documento iniziato senza aprire la stampa"), kSorgente);
    if (m_iniziato)
        return;
    // Every style must resolve to an installed font before anything is drawn. A named font is
    // not drawn with: it counts once a style has copied it.
    for (auto it = m_stili.cbegin(); it != m_stili.cend(); ++it)
        if (!m_fontNominati.contains(it.key()))
            FontStile(it.key());
    // Named fonts were skipped above; only styles were resolved.
    m_iniziato = true;
    m_numeroPagina = 1;
    m_pagina = PaginaStampa {};
    m_pagina.numero = 1;
    m_pagina.larghezza = m_cartaLarg;
    m_pagina.altezza = m_cartaAlt;
    // Each page carries the printer shift plus the left and top unprintable border, applied when
    // it is painted.
    m_pagina.spostX = m_spostX + m_bordoSin;
    m_pagina.spostY = m_spostY + m_bordoAlt;
    m_posY = m_mrAlt;
    m_inizioRiga = 0;
    m_altezzaRigaCorr = 0;
    m_paginaCorrente = 1;
}

void Stampa::Stile(const QString& stile) { m_stile = stile; }

void Stampa::Allineamento(const QString& a)
{
    // The reports pass one letter, a dozen times a line: read it without an upper-case copy.
    const QStringView v = QStringView(a).trimmed();
    // Fast path for one ASCII letter, raised to upper case: " d " gives 'D'. Anything else takes
    // its first upper-case letter, so "Centro" gives 'C' and an empty text 'S'. A letter other
    // than S, C, D or F throws.
    if (v.size() == 1 && v.front().unicode() < 0x80) {
        const char c = char(v.front().unicode());
        m_allineamento = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    } else {
        const QString s = a.trimmed().toUpper();
        m_allineamento = s.isEmpty() ? 'S' : s.at(0).toLatin1();
    }
    if (m_allineamento != 'S' && m_allineamento != 'C' && m_allineamento != 'D' && m_allineamento != 'F')
        throw ErroreTelvar(5, QStringLiteral("Allineamento non valido: \"%1\" (S, C, D o F)").arg(a), kSorgente);
}

// A limit of 0 or less is unset and the margin is used instead. On the right that means
// m_larghezza minus the right margin, e.g. 287 − 10 = 277 mm.
double Stampa::LimiteSinistro() const { return m_limSin > 0 ? m_limSin : m_mrSin; }

double Stampa::LimiteDestro() const { return m_limDes > 0 ? m_limDes : m_larghezza - m_mrDes; }

void Stampa::AggiungiTesto(double x, double larghezza, const QString& testo, char allin)
{
    if (!m_iniziato)
        throw ErroreTelvar(482, QStringLiteral("Testo stampato prima dell'inizio del documento"), kSorgente);
    // Resolved and measured before the early return below, so outputs without pages still get a
    // line height.
    const FontRisolto& risolto = Risolto(m_stile).Misurato();
    const QFont& font = risolto.font;
    // Remembered for AggiungiCampoRiga, which each caller runs right after this to mark the field
    // bold.
    m_grassetto = font.bold();
    if (m_uscita && !m_uscita->UsaPagine()) {
        // Only the rows of fields are written: no text is measured or placed.
        m_altezzaRigaCorr = std::max(m_altezzaRigaCorr, risolto.altezza);
        return;
    }
    const double largTesto = Caratteri::LarghezzaMm(font, testo);
    double sx = x;
    // Example: x 20, width 50 and a 12 mm text start at 58 with 'D', at 39 with 'C' and at 20
    // otherwise. Under 'D' a text wider than its box starts left of x.
    if (allin == 'D')
        sx = x + larghezza - largTesto;
    else if (allin == 'C')
        sx = x + (larghezza - largTesto) / 2;
    ElementoPagina e;
    e.tipo = TipoElemento::Testo;
    e.font = font;
    e.stile = m_stile;
    e.testo = testo;
    e.allineamento = allin;
    const double h = risolto.altezza;
    // The box is as tall as the style's line, and its top is the current row position.
    e.box = QRectF(sx, m_posY, largTesto, h);
    e.ascent = risolto.ascent;
    m_pagina.elementi.push_back(std::move(e));
    m_altezzaRigaCorr = std::max(m_altezzaRigaCorr, h);
}

void Stampa::AggiungiCampoRiga(int colonna, const QString& testo, bool numero, double x, double larghezza, char allin)
{
    // Each field records the page it was printed on, the current style and the boldness of the
    // last text.
    m_riga.pagina = m_numeroPagina;
    m_riga.campi.push_back(CampoRiga { colonna, testo, numero, x, larghezza, allin, m_stile, m_grassetto });
}

void Stampa::ChiudiRigaCaratteri()
{
    m_riga.pagina = m_numeroPagina;
    m_riga.caratteri = true;
    CampoRiga c;
    // FisColonne when positive, else 80 character columns.
    const int colonne = m_opzioni && m_opzioni->FisColonne > 0 ? m_opzioni->FisColonne : 80;
    // Without positioned fields the line is the plain accumulated text; otherwise TestoFisso lays
    // the fields into the columns of the line.
    c.testo = m_campiCaratteri.empty() ? m_rigaCaratteri
                                       : TestoFisso::ComponiRiga(m_rigaCaratteri, m_campiCaratteri, colonne);
    m_campiCaratteri.clear();
    m_riga.campi.push_back(std::move(c));
    m_rigaCaratteri.clear();
}

void Stampa::StampaTesto(int lunghezza, const QString& testo, bool)
{
    // A lunghezza of 0 or less keeps the whole text; the trailing bool is ignored.
    QString t = lunghezza > 0 ? testo.left(lunghezza) : testo;
    if (m_modoTesto == 1) {
        // Character columns: the text takes lunghezza characters, aligned in them.
        if (lunghezza > 0) {
            // Example: lunghezza 10 and "abc" leave resto 7. 'D' gives 7 spaces then abc; 'C'
            // gives 3 spaces, abc, 4 spaces; 'S' and 'F' pad on the right.
            const int resto = lunghezza - int(t.size());
            if (m_allineamento == 'D')
                t = QString(resto, QLatin1Char(' ')) + t;
            else if (m_allineamento == 'C')
                t = QString(resto / 2, QLatin1Char(' ')) + t + QString(resto - resto / 2, QLatin1Char(' '));
            else
                t = t.leftJustified(lunghezza, QLatin1Char(' '));
        }
        if (m_limSin > 0) {
            // A text moved onto the columns goes where its left limit falls on the line.
            const int colonne = m_opzioni && m_opzioni->FisColonne > 0 ? m_opzioni->FisColonne : 80;
            const double sin = m_mrSin, larg = m_larghezza - m_mrSin - m_mrDes;
            m_campiCaratteri.push_back({ TestoFisso::Colonna(LimiteSinistro() - sin, larg, colonne),
                TestoFisso::Colonna(LimiteDestro() - sin, larg, colonne), t, m_allineamento, false });
            return;
        }
        m_rigaCaratteri += t;
        return;
    }
    const double x = LimiteSinistro();
    // On pages, fixed width 'F' is drawn left-aligned. The row of fields gets the same position
    // and width as the text.
    const char allin = m_allineamento == 'F' ? 'S' : m_allineamento;
    AggiungiTesto(x, LimiteDestro() - x, t, allin);
    AggiungiCampoRiga(0, t, false, x, LimiteDestro() - x, allin);
}

double Stampa::LarghezzaTesto(const QString& testo) { return Caratteri::LarghezzaMm(FontStile(m_stile), testo); }

int Stampa::AggiungiColonna(const QString& campione, int lunghezza, const QString& primo, const QString&)
{
    const QFont& font = FontStile(m_stile);
    // The sample's width is stretched to lunghezza characters: a 4-character sample measuring 8 mm
    // with lunghezza 10 gives 20 mm. A smaller lunghezza never narrows it.
    double larg = Caratteri::LarghezzaMm(font, campione);
    if (lunghezza > campione.size() && !campione.isEmpty())
        larg = larg * lunghezza / campione.size();
    Colonna c;
    c.lunghezza = lunghezza;
    // Column "P", or the first column, starts at the left limit; any other starts 2 mm after the
    // previous one ends.
    c.inizio = (primo.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0 || m_colonne.empty())
        ? LimiteSinistro()
        : m_colonne.back().fine + kSpazioColonne;
    c.fine = c.inizio + larg;
    m_colonne.push_back(c);
    // Returns the new column's number, counted from 1.
    return int(m_colonne.size());
}

double Stampa::InizioColonna(int colonna) const
{
    // Columns are numbered from 1, and 0 or a number past the last throws. The setters and
    // FineColonna call this only for that check.
    if (colonna < 1 || colonna > int(m_colonne.size()))
        throw ErroreTelvar(9, QStringLiteral("Colonna di stampa inesistente: %1").arg(colonna), kSorgente);
    return m_colonne[colonna - 1].inizio;
}

void Stampa::setInizioColonna(int colonna, double x)
{
    InizioColonna(colonna);
    m_colonne[colonna - 1].inizio = x;
}

double Stampa::FineColonna(int colonna) const
{
    InizioColonna(colonna);
    return m_colonne[colonna - 1].fine;
}

void Stampa::setFineColonna(int colonna, double x)
{
    InizioColonna(colonna);
    m_colonne[colonna - 1].fine = x;
}

void Stampa::StampaCampo(int colonna, const QVariant& valore, bool, bool, const QString&, const QString&)
{
    // The comma expression runs the range check before indexing.
    const Colonna& c = m_colonne.at(size_t((InizioColonna(colonna), colonna - 1)));
    const int tipo = valore.typeId();
    // Only these numeric types count as numbers; a number held as a string stays text.
    const bool numero = tipo == QMetaType::Int || tipo == QMetaType::Double || tipo == QMetaType::LongLong
        || tipo == QMetaType::Short || tipo == QMetaType::Float || tipo == QMetaType::UInt;
    QString t = valore.toString();
    if (c.lunghezza > 0)
        t = t.left(c.lunghezza);
    // 'F' becomes 'S' first, then a left-aligned number becomes 'D'. A number given 'F' therefore
    // stays left-aligned.
    const char allin = m_allineamento == 'F' ? 'S' : (numero && m_allineamento == 'S' ? 'D' : m_allineamento);
    if (m_modoTesto == 1) {
        // Character columns: the field goes where its column falls on a line of FisColonne.
        const int colonne = m_opzioni && m_opzioni->FisColonne > 0 ? m_opzioni->FisColonne : 80;
        const double sin = m_mrSin, larg = m_larghezza - m_mrSin - m_mrDes;
        // Column ends are taken relative to the left margin, over the width between the margins,
        // and turned into character columns by TestoFisso::Colonna.
        m_campiCaratteri.push_back({ TestoFisso::Colonna(c.inizio - sin, larg, colonne),
            TestoFisso::Colonna(c.fine - sin, larg, colonne), t, allin, numero });
        return;
    }
    AggiungiTesto(c.inizio, c.fine - c.inizio, t, allin);
    AggiungiCampoRiga(colonna, t, numero, c.inizio, c.fine - c.inizio, allin);
}

void Stampa::StampaRiempimento(int quanti, const QString& riempimento, const QString& separatore, bool)
{
    // All three empty marks the end of a line. In character mode NuovaRiga closes the character
    // line itself, so the line is closed once either way.
    if (quanti == 0 && riempimento.isEmpty() && separatore.isEmpty()) {
        // End of a character line: it becomes a row of one field.
        if (m_modoTesto != 1)
            ChiudiRigaCaratteri();
        NuovaRiga();
        return;
    }
    // Otherwise filler is appended: 3, "-", "|" adds "---|", and a quanti of 0 or less adds only
    // the separator.
    for (int i = 0; i < quanti; ++i)
        m_rigaCaratteri += riempimento;
    m_rigaCaratteri += separatore;
}

void Stampa::Linea(int, int spessore, int posizione, int, int)
{
    if (!m_iniziato)
        throw ErroreTelvar(482, QStringLiteral("Linea stampata prima dell'inizio del documento"), kSorgente);
    const double h = AltezzaRiga();
    // posizione 1 puts the rule halfway down the current line, 2 at its bottom and any other value
    // at its top. The rule runs between the left and right limits and does not move the row.
    const double y = m_posY + (posizione == 1 ? h / 2 : posizione == 2 ? h : 0);
    ElementoPagina e;
    e.tipo = TipoElemento::Linea;
    e.box = QRectF(QPointF(LimiteSinistro(), y), QPointF(LimiteDestro(), y));
    // 0.2 mm per unit, with at least one unit: 3 gives 0.6 mm, and 0 or a negative value gives 0.2
    // mm.
    e.spessore = 0.2 * std::max(1, spessore);
    m_pagina.elementi.push_back(std::move(e));
}

double Stampa::AltezzaRiga() const
{
    // const_cast because resolving updates the style caches.
    return const_cast<Stampa*>(this)->Risolto(m_stile).Misurato().altezza + m_interlinea;
}

void Stampa::NuovaRiga()
{
    // In character mode every line is kept, a blank one too: the fixed width is made of lines.
    if (m_modoTesto == 1)
        ChiudiRigaCaratteri();
    // Texts of one line share the baseline of the tallest of them.
    double ascent = 0;
    // Only items added since m_inizioRiga belong to this line: ascents of 3.5 and 2.8 mm both
    // become 3.5.
    for (size_t i = m_inizioRiga; i < m_pagina.elementi.size(); ++i)
        if (m_pagina.elementi[i].tipo == TipoElemento::Testo)
            ascent = std::max(ascent, m_pagina.elementi[i].ascent);
    for (size_t i = m_inizioRiga; i < m_pagina.elementi.size(); ++i)
        if (m_pagina.elementi[i].tipo == TipoElemento::Testo)
            m_pagina.elementi[i].ascent = ascent;
    // A line with text advances by its tallest text plus the spacing. A line without text (rules
    // only, or blank) advances by the current style's line height.
    const double h = m_altezzaRigaCorr > 0 ? m_altezzaRigaCorr + m_interlinea : AltezzaRiga();
    m_posY += h;
    m_inizioRiga = m_pagina.elementi.size();
    m_altezzaRigaCorr = 0;
    if (!m_riga.campi.empty()) {
        m_righe.push_back(std::move(m_riga));
        m_riga = RigaCampi {};
        // The next row reserves room for as many fields as this one had.
        m_riga.campi.reserve(m_righe.back().campi.size());
    }
}

void Stampa::ControllaSpazio(int righe, const QString&, int, bool& nonCi) const
{
    // Example: altezza 277 and a bottom margin of 10 give a limit of 267. At m_posY 260, two 4 mm
    // lines reach 268, so nonCi is true. The 1e-9 lets an exact fit count as fitting.
    nonCi = m_posY + righe * AltezzaRiga() > m_altezza - m_mrBas + 1e-9;
}

void Stampa::TrattieniPagina()
{
    // Counts every finished page, in range or not, while m_stampate counts only pages delivered.
    // The window shows the count three digits wide: page 7 is "007".
    ++m_consegnate;
    // The progress window counts the pages done.
    if (m_finestra)
        m_finestra->ImpostaPagina(QStringLiteral("%1").arg(m_consegnate, 3, 10, QLatin1Char('0')));
    // With m_conserva the page is kept in m_pagine; otherwise its items and the rows of fields are
    // dropped once delivered.
    if (m_conserva) {
        m_pagine.push_back(std::move(m_pagina));
        return;
    }
    m_pagina.elementi.clear();
    m_righe.clear();
}

void Stampa::ConsegnaPagina()
{
    // Without an output nothing is delivered. Only outputs that take a page range skip pages:
    // PaginaDa 3 and PaginaA 5 skip pages 1, 2 and 6 onwards, and a bound of 0 leaves that side
    // open.
    if (!m_uscita)
        return;
    // Pages outside the operator's range are composed (numbering and totals run on) but not printed.
    if (m_uscita->IntervalloPagine()
        && ((m_paginaDa > 0 && m_numeroPagina < m_paginaDa) || (m_paginaA > 0 && m_numeroPagina > m_paginaA)))
        return;
    // Reached only by a page in range; m_inIntervallo tells FineLavoro that at least one page was.
    m_inIntervallo = true;
    ++m_stampate;
    // The output is opened by the first page actually delivered, so a job whose pages all fall
    // outside the range never opens it.
    if (!m_uscitaAperta) {
        m_uscita->Apri(*this);
        m_uscitaAperta = true;
    }
    m_uscita->Pagina(m_pagina);
}

void Stampa::NuovaPagina()
{
    if (!m_iniziato)
        throw ErroreTelvar(482, QStringLiteral("Nuova pagina prima dell'inizio del documento"), kSorgente);
    // A line still being built is closed first, so its baselines and row of fields belong to this
    // page.
    if (m_inizioRiga < m_pagina.elementi.size() || !m_riga.campi.empty() || !m_rigaCaratteri.isEmpty()
        || !m_campiCaratteri.empty())
        NuovaRiga();
    // If delivery throws, the job is marked stopped and failed so ChiudiStampa delivers nothing,
    // and the error goes on to the caller.
    try {
        ConsegnaPagina();
    } catch (...) {
        m_fermata = true;
        m_guasto = true;
        throw;
    }
    TrattieniPagina();
    // The new page repeats the set-up of IniziaDocumento with the next number.
    ++m_numeroPagina;
    m_pagina = PaginaStampa {};
    m_pagina.numero = m_numeroPagina;
    m_pagina.larghezza = m_cartaLarg;
    m_pagina.altezza = m_cartaAlt;
    m_pagina.spostX = m_spostX + m_bordoSin;
    m_pagina.spostY = m_spostY + m_bordoAlt;
    m_inizioRiga = 0;
    m_altezzaRigaCorr = 0;
    m_posY = m_mrAlt;
    m_paginaCorrente = m_numeroPagina;
    LasciaPassareEventi();
}

void Stampa::FineLavoro(bool consegna)
{
    // Set first, so the destructor and ChiudiStampa do not end the job again.
    m_chiusa = true;
    std::exception_ptr errore;
    try {
        // Only a delivered job flushes its last line and page; on a stop they are dropped.
        if (m_iniziato && consegna) {
            if (m_inizioRiga < m_pagina.elementi.size() || !m_riga.campi.empty() || !m_rigaCaratteri.isEmpty()
                || !m_campiCaratteri.empty())
                NuovaRiga();
            ConsegnaPagina();
            TrattieniPagina();
            m_pagina = PaginaStampa {};
        }
        if (m_uscita && m_uscitaAperta) {
            m_uscita->Chiudi(consegna);
            if (consegna)
                ConsegnaPdfAutom();
            // "Mess.Numero pagine" of the destination: how many pages went to the printer or file.
            if (consegna && m_uscita->IntervalloPagine() && m_opzioni
                && m_opzioni->BoolOpz(QStringLiteral("MostraNumPag")))
                Avviso(m_stampate == 1 ? QStringLiteral("Stampa terminata: 1 pagina stampata")
                                       : QStringLiteral("Stampa terminata: %1 pagine stampate").arg(m_stampate));
        } else if (m_iniziato && consegna && m_uscita && m_uscita->IntervalloPagine() && !m_inIntervallo) {
            // Example: pages 8 to 9 asked of a 5-page job. m_numeroPagina is the last page's
            // number and so the page count. With PaginaA 0 the text reads "da 8".
            const QString richieste = m_paginaA > 0
                ? QStringLiteral("da %1 a %2").arg(std::max(m_paginaDa, 1)).arg(m_paginaA)
                : QStringLiteral("da %1").arg(m_paginaDa);
            Avviso(
                QStringLiteral("Nessuna pagina stampata: le pagine richieste (%1) non sono nella stampa, che ne ha %2.")
                    .arg(richieste)
                    .arg(m_numeroPagina));
        }
    } catch (...) {
        // The error is held while the output is closed without delivery and the state below is
        // reset. It is rethrown at the end, so the window and the owner are always told.
        errore = std::current_exception();
        try {
            if (m_uscita && m_uscitaAperta)
                m_uscita->Chiudi(false);
        } catch (...) {
        }
    }
    m_uscitaAperta = false;
    m_terminata = true;
    m_aperta = false;
    if (m_finestra) {
        m_finestra->ImpostaStampa(nullptr);
        m_finestra->Chiudi();
    }
    // The job is over, delivered or not: the owner's print-running value goes back to 0.
    if (m_proprietario)
        m_proprietario(0);
    if (errore)
        std::rethrow_exception(errore);
}

void Stampa::ChiudiStampa()
{
    if (m_chiusa)
        return;
    // A job stopped by the operator delivers nothing.
    const bool consegna = !m_guasto && m_interrompi == 0 && fermataChiesta == 0;
    // stampante is read before FineLavoro for the warning below. Delivery requires no failed
    // delivery, no stop of this job and no process-wide stop request.
    const bool stampante = m_iniziato && m_uscita && m_uscita->VersoStampante();
    FineLavoro(consegna);
    // Once the progress window is gone: the queue got nothing, not even the pages made before the stop.
    if (!consegna && stampante)
        Avviso(QStringLiteral("Stampa interrotta: nulla è stato consegnato alla stampante."));
}
