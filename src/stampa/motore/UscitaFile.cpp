#include "UscitaFile.h"

#include "ErroreTelvar.h"
#include "Gen.h"
#include "LibXlsx.h"
#include "OpzSta.h"
#include "Stampa.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSorgente = QStringLiteral("Stampa");
constexpr int kErroreFile = 75; // path/file access error

[[noreturn]] void Errore(const QString& testo) { throw ErroreTelvar(kErroreFile, testo, kSorgente); }

bool StileCorpo(const QString& stile)
{
    return stile.startsWith(QLatin1String("CorpoCampo"), Qt::CaseInsensitive)
        || stile.compare(QLatin1String("LarghezzaFissa"), Qt::CaseInsensitive) == 0;
}

// Sheet columns: the distinct starts of the report's columns, left to right.
std::vector<double> Inizi(const Stampa& job)
{
    std::vector<double> inizi;
    for (int c = 1; c <= job.NumeroColonne(); ++c)
        inizi.push_back(job.InizioColonna(c));
    std::sort(inizi.begin(), inizi.end());
    std::vector<double> distinti;
    for (double x : inizi)
        if (distinti.empty() || x - distinti.back() > 0.5)
            distinti.push_back(x);
    return distinti;
}

int ColonnaFoglio(const std::vector<double>& inizi, double x)
{
    int c = 0;
    for (size_t i = 0; i < inizi.size(); ++i)
        if (inizi[i] <= x + 0.5)
            c = int(i);
    return c;
}

QString ChiaveTestata(const RigaCampi& r)
{
    static const QRegularExpression pagina(QStringLiteral("Pag\\. *\\d+"));
    QString k;
    for (const CampoRiga& c : r.campi)
        k += QString(c.testo).replace(pagina, QStringLiteral("Pag.")) + QChar(0x1f);
    return k;
}

// Atomic replacement of the final name once the workbook is complete.
void Sostituisci(const QString& temporaneo, const QString& finale)
{
    if (std::rename(QFile::encodeName(temporaneo).constData(), QFile::encodeName(finale).constData()) != 0) {
        const QString err = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(temporaneo);
        Errore(QStringLiteral("Impossibile salvare il file %1: %2").arg(finale, err));
    }
}

} // namespace

// ---- rows -----------------------------------------------------------------------------------------

namespace {

bool Cifra(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool SoloCifre(QStringView t) { return !t.isEmpty() && std::all_of(t.begin(), t.end(), Cifra); }

// The integer part of an amount as printed: "0", digits without a leading zero, or groups of
// three after a first group of one to three ("1.234.567").
bool InteroStampato(QStringView t, QChar migliaia)
{
    if (t == u"0")
        return true;
    if (t.isEmpty() || t.front() == u'0' || !Cifra(t.front()))
        return false;
    if (SoloCifre(t))
        return true;
    const qsizetype primo = t.indexOf(migliaia);
    if (primo < 1 || primo > 3 || !SoloCifre(t.left(primo)))
        return false;
    for (qsizetype i = primo; i < t.size(); i += 4)
        if (t.size() - i < 4 || t[i] != migliaia || !SoloCifre(t.mid(i + 1, 3)))
            return false;
    return true;
}

// "dd/mm/yyyy" of a valid date.
bool LeggiData(QStringView t, QDate& data)
{
    if (t.size() != 10 || t[2] != u'/' || t[5] != u'/')
        return false;
    for (qsizetype i : { 0, 1, 3, 4, 6, 7, 8, 9 })
        if (!Cifra(t[i]))
            return false;
    auto n = [&](qsizetype da, qsizetype quanti) {
        int v = 0;
        for (qsizetype i = da; i < da + quanti; ++i)
            v = v * 10 + (t[i].unicode() - '0');
        return v;
    };
    const QDate d(n(6, 4), n(3, 2), n(0, 2));
    if (!d.isValid())
        return false;
    data = d;
    return true;
}

} // namespace

bool RigheFile::LeggiNumero(const QString& testo, bool campoNumerico, CellaFile& cella)
{
    QStringView t = QStringView(testo).trimmed();
    const bool negativo = t.startsWith(u'-');
    if (negativo)
        t = t.mid(1);
    QStringView intero, decimali;
    QChar migliaia;
    if (campoNumerico) {
        // A number field: digits, and "." before the decimals.
        const qsizetype p = t.indexOf(u'.');
        intero = p < 0 ? t : t.left(p);
        decimali = p < 0 ? QStringView() : t.mid(p + 1);
        if (!SoloCifre(intero) || (p >= 0 && !SoloCifre(decimali)))
            return false;
    } else {
        // As the reports print amounts: the Italian way ("1.234,56") unless the text can only be
        // the other one ("1,234.56", "12.5").
        bool letto = false;
        for (const auto& [mig, dec] : { std::pair { u'.', u',' }, std::pair { u',', u'.' } }) {
            const qsizetype p = t.indexOf(QChar(dec));
            intero = p < 0 ? t : t.left(p);
            decimali = p < 0 ? QStringView() : t.mid(p + 1);
            if (InteroStampato(intero, QChar(mig)) && (p < 0 || SoloCifre(decimali))) {
                migliaia = QChar(mig);
                letto = true;
                break;
            }
        }
        if (!letto)
            return false;
    }
    QString semplice;
    semplice.reserve(t.size() + 1);
    if (negativo)
        semplice += u'-';
    for (QChar c : intero)
        if (c != migliaia)
            semplice += c;
    if (!decimali.isEmpty()) {
        semplice += u',';
        semplice += decimali;
    }
    cella.tipo = CellaFile::Tipo::Numero;
    cella.decimali = int(decimali.size());
    cella.raggruppato = !migliaia.isNull() && intero.contains(migliaia);
    const qsizetype cifre = semplice.size() - (negativo ? 1 : 0) - (decimali.isEmpty() ? 0 : 1);
    if (cifre <= 15) {
        // Digits and a power of ten are both exact: one division rounds as reading the text would.
        static constexpr double dieci[]
            = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
        qint64 n = 0;
        for (QChar c : semplice)
            if (Cifra(c))
                n = n * 10 + (c.unicode() - '0');
        const double v = double(n) / dieci[decimali.size()];
        cella.valore = negativo ? -v : v;
    } else {
        cella.valore = QString(semplice).replace(u',', u'.').toDouble();
    }
    cella.semplice = std::move(semplice);
    return true;
}

std::vector<double> RigheFile::Larghezze(const Stampa& job)
{
    const std::vector<double> inizi = Inizi(job);
    std::vector<double> larg(inizi.size(), 0);
    for (int c = 1; c <= job.NumeroColonne(); ++c) {
        const int i = ColonnaFoglio(inizi, job.InizioColonna(c));
        larg[size_t(i)] = std::max(larg[size_t(i)], job.FineColonna(c) - job.InizioColonna(c));
    }
    return larg;
}

std::vector<RigaFile> RigheFile::Pagina(const Stampa& job, const PaginaStampa& pagina)
{
    const std::vector<RigaCampi>& righe = job.Righe();
    // A job that keeps no pages holds only the rows of the page being delivered.
    if (!job.ConservaPagine() || m_prossima > righe.size())
        m_prossima = 0;
    const std::vector<double> inizi = Inizi(job);
    std::vector<RigaFile> out;
    // The header is what comes before the first row of the report's body, or of an amount (a total
    // opening the page is data). A line is left out when the previous page's header had it: one
    // that changes is written, and so is one that comes back after a change. Once a line has
    // changed (a new batch's title), the free texts after it describe the new part and are written
    // even when the same (its bank line); lines laid in columns (the headings) are not repeated.
    QSet<QString> testate;
    bool testata = true, cambiata = false;
    for (; m_prossima < righe.size() && righe[m_prossima].pagina <= pagina.numero; ++m_prossima) {
        const RigaCampi& r = righe[m_prossima];
        if (testata && std::any_of(r.campi.begin(), r.campi.end(), [&r](const CampoRiga& c) {
                CellaFile cella;
                return StileCorpo(c.stile)
                    || (!r.caratteri && (c.numero || c.allineamento == 'D') && LeggiNumero(c.testo, c.numero, cella));
            }))
            testata = false;
        if (testata) {
            QString k = ChiaveTestata(r);
            const bool testoLibero
                = std::all_of(r.campi.begin(), r.campi.end(), [](const CampoRiga& c) { return c.colonna == 0; });
            const bool ripetuta = !m_primaPagina && m_testate.contains(k) && !(cambiata && testoLibero && !r.caratteri);
            cambiata = cambiata || !ripetuta;
            testate.insert(std::move(k));
            if (ripetuta)
                continue;
        }
        RigaFile riga;
        riga.reserve(r.campi.size());
        int ultima = -1;
        for (const CampoRiga& c : r.campi) {
            CellaFile cella;
            cella.testo = c.testo;
            cella.grassetto = c.grassetto;
            // Free texts at the left limit follow one another; one placed further right (a limit
            // moved onto a column) goes under that column.
            const bool libero = r.caratteri || (c.colonna == 0 && c.x <= job.MargineSin() + 0.5);
            // A free text of blanks (the header's hidden version) holds no cell of its own.
            if (libero && !r.caratteri && c.testo.trimmed().isEmpty())
                continue;
            const int col = libero ? ultima + 1 : ColonnaFoglio(inizi, c.x);
            cella.colonna = std::max(col, ultima + 1);
            ultima = cella.colonna;
            if (!r.caratteri && (c.numero || c.allineamento == 'D') && LeggiNumero(c.testo, c.numero, cella)) {
            } else if (LeggiData(QStringView(c.testo).trimmed(), cella.data)) {
                cella.tipo = CellaFile::Tipo::Data;
            }
            riga.push_back(std::move(cella));
        }
        out.push_back(std::move(riga));
    }
    m_testate = std::move(testate);
    m_primaPagina = false;
    return out;
}

// ---- xlsx -----------------------------------------------------------------------------------------

class UscitaFile::Xlsx {
public:
    Xlsx(const QString& finale, const Stampa& job)
        : m_finale(finale)
    {
        // libxlsxwriter writes the name it is given. Where the file system allows, that is a file
        // without a name in the target folder, which goes with the process however it ends and is
        // named only once complete; elsewhere a reserved hidden name beside the final one.
        const QFileInfo fi(finale);
        m_cartella = QFile::encodeName(fi.absolutePath());
        m_fd = ::open(m_cartella.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporaneo = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
        } else {
            QTemporaryFile riserva(
                fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
            riserva.setAutoRemove(false);
            if (!riserva.open())
                Errore(QStringLiteral("Impossibile scrivere il file %1 nella cartella %2: %3")
                           .arg(fi.fileName(), fi.absolutePath(), riserva.errorString()));
            m_temporaneo = riserva.fileName();
            riserva.close();
        }
        QString errore;
        m_x = LibXlsx::Carica(errore);
        if (!m_x) {
            Libera();
            Errore(QStringLiteral("Impossibile creare il file %1: %2").arg(finale, errore));
        }
        lxw_workbook_options o {};
        o.constant_memory = LXW_TRUE; // rows go to disk as they are written
        o.tmpdir = m_cartella.data();
        m_wb = m_x->workbook_new_opt(QFile::encodeName(m_temporaneo).constData(), &o);
        if (!m_wb) {
            Libera();
            Errore(QStringLiteral("Impossibile creare il file %1").arg(finale));
        }
        m_ws = m_x->workbook_add_worksheet(m_wb, "Stampa");
        const std::vector<double> larg = RigheFile::Larghezze(job);
        for (size_t i = 0; i < larg.size(); ++i)
            m_x->worksheet_set_column(m_ws, lxw_col_t(i), lxw_col_t(i), std::max(6.0, larg[i] / 1.6 + 1), nullptr);
    }
    ~Xlsx()
    {
        if (m_wb)
            Scarta();
    }
    void Riga(const RigaFile& riga)
    {
        for (const CellaFile& c : riga) {
            lxw_format* f = Formato(c);
            const auto col = lxw_col_t(c.colonna);
            lxw_error e = LXW_NO_ERROR;
            if (c.tipo == CellaFile::Tipo::Numero)
                e = m_x->worksheet_write_number(m_ws, m_riga, col, c.valore, f);
            else if (c.tipo == CellaFile::Tipo::Data) {
                lxw_datetime dt { c.data.year(), c.data.month(), c.data.day(), 0, 0, 0 };
                e = m_x->worksheet_write_datetime(m_ws, m_riga, col, &dt, f);
            } else if (!c.testo.isEmpty())
                e = m_x->worksheet_write_string(m_ws, m_riga, col, c.testo.toUtf8().constData(), f);
            if (e != LXW_NO_ERROR)
                Errore(QStringLiteral("Impossibile scrivere il file %1: %2")
                           .arg(m_finale, QString::fromUtf8(m_x->strerror(e))));
        }
        ++m_riga;
    }
    void Consegna()
    {
        const lxw_error e = m_x->workbook_close(m_wb);
        m_wb = nullptr;
        if (e != LXW_NO_ERROR) {
            Libera();
            Errore(QStringLiteral("Impossibile salvare il file %1: %2")
                       .arg(m_finale, QString::fromUtf8(m_x->strerror(e))));
        }
        auto fallisce = [this](const QString& err) {
            Libera();
            Errore(QStringLiteral("Impossibile salvare il file %1: %2").arg(m_finale, err));
        };
        // The workbook keeps the rights of the file it replaces, or gets those of a new file, as
        // the other outputs do (a reserved name is private to its owner).
        const mode_t maschera = ::umask(0);
        ::umask(maschera);
        mode_t modo = 0666 & ~maschera;
        struct stat prima { };
        if (::stat(QFile::encodeName(m_finale).constData(), &prima) == 0 && S_ISREG(prima.st_mode))
            modo = prima.st_mode & 07777;
        if (::chmod(QFile::encodeName(m_temporaneo).constData(), modo) != 0)
            fallisce(QString::fromLocal8Bit(strerror(errno)));
        if (m_fd >= 0) {
            // Named beside the final file only now, then renamed over it.
            const QFileInfo fi(m_finale);
            QString nome;
            for (int prova = 0;; ++prova) {
                nome = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.')
                    + QString::number(QRandomGenerator::global()->generate(), 36);
                if (::linkat(AT_FDCWD, QFile::encodeName(m_temporaneo).constData(), AT_FDCWD,
                        QFile::encodeName(nome).constData(), AT_SYMLINK_FOLLOW)
                    == 0)
                    break;
                if (errno != EEXIST || prova == 5)
                    fallisce(QString::fromLocal8Bit(strerror(errno)));
            }
            ::close(m_fd);
            m_fd = -1;
            m_temporaneo = nome;
        }
        Sostituisci(m_temporaneo, m_finale);
    }
    void Scarta()
    {
        if (m_wb)
            m_x->workbook_close(m_wb);
        m_wb = nullptr;
        Libera();
    }

private:
    lxw_format* Formato(const CellaFile& c)
    {
        // A whole number printed without grouping (a receipt or document number) gets none in the
        // sheet either; amounts with decimals are grouped whatever their size.
        const bool senzaGruppi = c.tipo == CellaFile::Tipo::Numero && c.decimali == 0 && !c.raggruppato;
        const int tipo = senzaGruppi            ? 99
            : c.tipo == CellaFile::Tipo::Numero ? 100 + c.decimali
            : c.tipo == CellaFile::Tipo::Data   ? 1
                                                : 0;
        const int chiave = tipo * 2 + (c.grassetto ? 1 : 0);
        auto it = m_formati.find(chiave);
        if (it != m_formati.end())
            return it->second;
        lxw_format* f = nullptr;
        if (c.tipo != CellaFile::Tipo::Testo || c.grassetto) {
            f = m_x->workbook_add_format(m_wb);
            if (c.grassetto)
                m_x->format_set_bold(f);
            if (c.tipo == CellaFile::Tipo::Numero) {
                const QByteArray n = senzaGruppi
                    ? QByteArray("0")
                    : "#,##0" + (c.decimali > 0 ? "." + QByteArray(c.decimali, '0') : QByteArray());
                m_x->format_set_num_format(f, n.constData());
            } else if (c.tipo == CellaFile::Tipo::Data)
                m_x->format_set_num_format(f, "dd/mm/yyyy");
        }
        m_formati[chiave] = f;
        return f;
    }
    // The file without a name goes with its descriptor; a reserved name is removed.
    void Libera()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        } else {
            QFile::remove(m_temporaneo);
        }
    }
    QString m_finale, m_temporaneo;
    QByteArray m_cartella;
    int m_fd = -1;
    const LibXlsx* m_x = nullptr;
    lxw_workbook* m_wb = nullptr;
    lxw_worksheet* m_ws = nullptr;
    lxw_row_t m_riga = 0;
    std::map<int, lxw_format*> m_formati;
};

// ---- "File" ----------------------------------------------------------------------------------------

UscitaFile::Impostazioni UscitaFile::DaOpzioni(const OpzSta& opz)
{
    Impostazioni i;
    i.forma = opz.FileForm >= OpzSta::CompatibileExcel && opz.FileForm <= OpzSta::FormatoExcel
        ? opz.FileForm
        : OpzSta::CompatibileExcel;
    i.percorso = opz.FileName;
    i.separatore = opz.SepCampi.isEmpty() ? QStringLiteral(";") : opz.SepCampi.left(1);
    i.qualificatore = opz.DelimStr.left(1);
    i.numeriSemplici = opz.NumNoForm;
    return i;
}

std::unique_ptr<UscitaStampa> UscitaFile::Fabbrica(Stampa& job)
{
    if (!job.OpzioniStampa())
        return nullptr;
    return std::make_unique<UscitaFile>(DaOpzioni(*job.OpzioniStampa()));
}

UscitaFile::UscitaFile(Impostazioni imp)
    : m_imp(std::move(imp))
{
}

UscitaFile::~UscitaFile()
{
    if (m_file || m_xlsx)
        Chiudi(false);
}

void UscitaFile::Apri(const Stampa& job)
{
    if (m_imp.percorso.trimmed().isEmpty())
        Errore(QStringLiteral("In caso di stampa su file è obbligatorio specificare il nome file."));
    const QFileInfo fi(m_imp.percorso);
    if (!QFileInfo(fi.absolutePath()).isDir())
        Errore(QStringLiteral("La cartella del file %1 non esiste: %2").arg(fi.fileName(), fi.absolutePath()));
    if (fi.isDir())
        Errore(QStringLiteral("Il file di stampa %1 è una cartella").arg(fi.absoluteFilePath()));
    m_job = &job;
    m_righe = RigheFile {};
    if (m_imp.forma == OpzSta::FormatoExcel) {
        m_xlsx = std::make_unique<Xlsx>(fi.absoluteFilePath(), job);
        return;
    }
    m_file = std::make_unique<QSaveFile>(fi.absoluteFilePath());
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString err = m_file->errorString();
        m_file.reset();
        Errore(QStringLiteral("Impossibile scrivere il file %1: %2").arg(fi.absoluteFilePath(), err));
    }
    // Plain text is UTF-8 with its mark, so that any editor tells the encoding.
    if (m_imp.forma == OpzSta::Testo)
        Scrivi(QByteArrayLiteral("\xEF\xBB\xBF"));
}

void UscitaFile::Scrivi(const QByteArray& dati)
{
    if (m_file->write(dati) != dati.size())
        Errore(QStringLiteral("Impossibile scrivere il file %1: %2").arg(m_imp.percorso, m_file->errorString()));
}

namespace {

// A text cell a spreadsheet would run as a formula ("=", "+", "-" or "@" first, after any blanks)
// gets a leading apostrophe: a name or an address is data, never a command. An amount that stays
// text, or a sign alone, runs nothing and is written as it is.
QString TestoSicuro(const QString& t)
{
    const QStringView v = QStringView(t).trimmed();
    if (v.size() < 2 || !QStringView(u"=+-@").contains(v.front()))
        return t;
    CellaFile numero;
    if (RigheFile::LeggiNumero(t, false, numero))
        return t;
    return QLatin1Char('\'') + t;
}

// One line of fields appended to out, without its line end.
void AccodaRiga(QString& out, const RigaFile& riga, const UscitaFile::Impostazioni& imp)
{
    const QString sep = imp.separatore.isEmpty() ? QStringLiteral(";") : imp.separatore;
    const QString& qual = imp.qualificatore;
    // A field that would break the line is always qualified: with the double quote when none is set.
    const QString qVuoto = QStringLiteral("\"");
    auto qualifica = [&](QStringView t, const QString& q) {
        out += q;
        if (t.contains(q)) {
            for (qsizetype i = 0; i < t.size();) {
                const qsizetype j = t.indexOf(q, i);
                if (j < 0) {
                    out += t.mid(i);
                    break;
                }
                out += t.mid(i, j + q.size() - i);
                out += q;
                i = j + q.size();
            }
        } else {
            out += t;
        }
        out += q;
    };
    auto rompe = [&](QStringView t) {
        return t.contains(sep) || t.contains(u'\r') || t.contains(u'\n') || (!qual.isEmpty() && t.contains(qual))
            || (qual.isEmpty() && t.startsWith(qVuoto));
    };
    auto libero = [&](QStringView t) {
        if (rompe(t))
            qualifica(t, qual.isEmpty() ? qVuoto : qual);
        else
            out += t;
    };
    int campo = 0; // the field the line has reached: a cell of column n follows n separators
    for (const CellaFile& c : riga) {
        for (; campo < c.colonna; ++campo)
            out += sep;
        if (c.tipo == CellaFile::Tipo::Numero)
            libero(imp.numeriSemplici ? QStringView(c.semplice) : QStringView(c.testo).trimmed());
        else if (c.tipo == CellaFile::Tipo::Data)
            out += QStringView(c.testo).trimmed();
        else if (!qual.isEmpty())
            qualifica(TestoSicuro(c.testo), qual);
        else
            libero(TestoSicuro(c.testo));
    }
}

} // namespace

QString UscitaFile::RigaTesto(const RigaFile& riga, const Impostazioni& imp)
{
    QString out;
    AccodaRiga(out, riga, imp);
    return out;
}

void UscitaFile::Pagina(const PaginaStampa& pagina)
{
    const std::vector<RigaFile> righe = m_righe.Pagina(*m_job, pagina);
    if (m_xlsx) {
        for (const RigaFile& r : righe)
            m_xlsx->Riga(r);
        return;
    }
    QString testo;
    testo.reserve(qsizetype(righe.size()) * 128);
    for (const RigaFile& r : righe) {
        AccodaRiga(testo, r, m_imp);
        testo += u"\r\n";
    }
    Scrivi(m_imp.forma == OpzSta::Testo ? testo.toUtf8() : Gen::CodificaWindows1252(testo));
}

void UscitaFile::Chiudi(bool consegna)
{
    // A stopped job leaves any earlier file of that name as it was.
    if (m_job && m_job->InterrompiStampa() != 0)
        consegna = false;
    if (m_xlsx) {
        std::unique_ptr<Xlsx> x = std::move(m_xlsx);
        if (consegna)
            x->Consegna();
        else
            x->Scarta();
        return;
    }
    if (!m_file)
        return;
    std::unique_ptr<QSaveFile> f = std::move(m_file);
    if (consegna) {
        if (!f->commit())
            Errore(QStringLiteral("Impossibile salvare il file %1: %2").arg(m_imp.percorso, f->errorString()));
    } else {
        f->cancelWriting();
        f->commit();
    }
}

QString UscitaFile::Descrizione() const
{
    return QStringLiteral("file ") + QFileInfo(m_imp.percorso).absoluteFilePath();
}
