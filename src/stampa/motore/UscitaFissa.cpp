/*
 * Writes a job's rows as fixed-width character lines, either into a file or as one raw job to a
 * CUPS queue. Apri decodes the compressed-print codes, checks the layout, checks or resolves the
 * queue (or opens a QSaveFile for the path) and emits the composition's opening bytes. Each Pagina
 * turns the rows recorded up to that page into lines and appends their bytes. Chiudi adds the
 * closing bytes and commits the file or sends everything to the queue, or discards it all. For a
 * queue every byte waits in m_dati until delivery, so a stopped or failed job sends nothing.
 */
#include "UscitaFissa.h"

#include "ErroreTelvar.h"
#include "LibCups.h"
#include "OpzSta.h"
#include "Stampa.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

const QString kSorgente = QStringLiteral("Stampa");
constexpr int kErroreFile = 75; // path/file access error

// Every failure in this file leaves through here, as an ErroreTelvar with code 75 and source
// "Stampa"; it never returns.
[[noreturn]] void Errore(const QString& testo) { throw ErroreTelvar(kErroreFile, testo, kSorgente); }

} // namespace

UscitaFissa::Impostazioni UscitaFissa::DaOpzioni(const OpzSta& opz)
{
    Impostazioni i;
    i.testo.righe = opz.FisRighe;
    i.testo.colonne = opz.FisColonne;
    i.testo.mrAlt = opz.FisMrAlt;
    i.testo.mrBas = opz.FisMrBas;
    i.testo.compresso = opz.FisUtilComp;
    i.codiceInizio = opz.FisCodIniComp;
    i.codiceFine = opz.FisCodFinComp;
    i.stampante = opz.FisStampante;
    i.destinazione = opz.FisFileName;
    // With no file name in the options the printer name from the options is taken; if that is
    // blank too, Apri falls back to the CUPS default queue.
    if (i.stampante && i.destinazione.trimmed().isEmpty())
        i.destinazione = opz.NomeStampante;
    return i;
}

std::unique_ptr<UscitaStampa> UscitaFissa::Fabbrica(Stampa& job)
{
    // A job without print options gets no output object.
    if (!job.OpzioniStampa())
        return nullptr;
    return std::make_unique<UscitaFissa>(DaOpzioni(*job.OpzioniStampa()));
}

UscitaFissa::UscitaFissa(Impostazioni imp)
    : m_imp(std::move(imp))
{
}

UscitaFissa::~UscitaFissa()
{
    // An output still open when destroyed is discarded, never delivered.
    if (m_aperta)
        Chiudi(false);
}

void UscitaFissa::Apri(const Stampa& job)
{
    QString errore;
    // The end code is decoded only if the start code decoded, and the layout is checked only if
    // both did; the first error aborts Apri before any destination is touched.
    if (m_imp.testo.compresso) {
        m_imp.testo.inizioCompresso = TestoFisso::Sequenza(m_imp.codiceInizio, &errore);
        if (errore.isEmpty())
            m_imp.testo.fineCompresso = TestoFisso::Sequenza(m_imp.codiceFine, &errore);
    }
    if (errore.isEmpty())
        errore = TestoFisso::Composizione::Controlla(m_imp.testo);
    if (!errore.isEmpty())
        Errore(QStringLiteral("Stampa a larghezza fissa: ") + errore);
    m_job = &job;
    m_prossima = 0;
    m_titolo = job.LeggiParametro(QStringLiteral("TitoloLavoro")).toString();
    if (m_titolo.isEmpty())
        m_titolo = QStringLiteral("Telvar Effetti");
    if (m_imp.stampante) {
        // An empty name is replaced by the default destination's name, so Descrizione and
        // InviaCoda use the real queue. A named queue is only looked up here and its record freed
        // at once; the job itself is created at delivery.
        if (m_imp.destinazione.trimmed().isEmpty()) {
            cups_dest_t* d = LibCups::Api().GetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
            if (!d)
                Errore(QStringLiteral("Nessuna coda di stampa predefinita per la stampa a larghezza fissa (%1)")
                           .arg(QString::fromUtf8(LibCups::Api().LastErrorString())));
            m_imp.destinazione = QString::fromUtf8(d->name);
            LibCups::Api().FreeDests(1, d);
        } else {
            cups_dest_t* d
                = LibCups::Api().GetNamedDest(CUPS_HTTP_DEFAULT, m_imp.destinazione.toUtf8().constData(), nullptr);
            if (!d)
                Errore(QStringLiteral("Coda di stampa inesistente o non raggiungibile: %1").arg(m_imp.destinazione));
            LibCups::Api().FreeDests(1, d);
        }
        // The buffer may still hold bytes of an earlier job that failed to send.
        m_dati.clear();
    } else {
        if (m_imp.destinazione.trimmed().isEmpty())
            Errore(QStringLiteral("In caso di stampa su file è obbligatorio specificare il nome file."));
        const QFileInfo fi(m_imp.destinazione);
        // The folder must already exist; QSaveFile writes aside and replaces the target only on
        // commit.
        if (!QFileInfo(fi.absolutePath()).isDir())
            Errore(QStringLiteral("La cartella del file %1 non esiste: %2").arg(fi.fileName(), fi.absolutePath()));
        m_file = std::make_unique<QSaveFile>(fi.absoluteFilePath());
        if (!m_file->open(QIODevice::WriteOnly)) {
            const QString err = m_file->errorString();
            m_file.reset();
            Errore(QStringLiteral("Impossibile scrivere il file %1: %2").arg(fi.absoluteFilePath(), err));
        }
    }
    // Set only once the destination is ready, so a failed Apri gives the destructor nothing to
    // close.
    m_aperta = true;
    m_comp = std::make_unique<TestoFisso::Composizione>(m_imp.testo);
    const QByteArray inizio = m_comp->Inizio();
    if (m_file) {
        if (m_file->write(inizio) != inizio.size())
            Errore(
                QStringLiteral("Impossibile scrivere il file %1: %2").arg(m_imp.destinazione, m_file->errorString()));
    } else {
        m_dati += inizio;
    }
}

void UscitaFissa::Pagina(const PaginaStampa& pagina)
{
    const std::vector<RigaCampi>& righe = m_job->Righe();
    // A job that keeps no pages holds only the rows of the page being delivered.
    if (!m_job->ConservaPagine() || m_prossima > righe.size())
        m_prossima = 0;
    // Graphic rows are laid on the line by their position across the printable width.
    const double sin = m_job->MargineSin();
    const double larg = m_job->LarghezzaPagina() - m_job->MargineSin() - m_job->MargineDes();
    std::vector<QString> linee;
    // Rows are taken in order while their page is not after the delivered one. Example: rows on
    // pages 1, 1, 2 with page 1 delivered yield two lines and leave the cursor at 2 for the next
    // call.
    for (; m_prossima < righe.size() && righe[m_prossima].pagina <= pagina.numero; ++m_prossima) {
        const RigaCampi& r = righe[m_prossima];
        // A character row is already a whole line, held in its first field; a row without fields
        // becomes a blank line.
        if (r.caratteri) {
            linee.push_back(r.campi.empty() ? QString() : r.campi.front().testo);
            continue;
        }
        std::vector<TestoFisso::CampoFisso> campi;
        for (const CampoRiga& c : r.campi)
            campi.push_back({ TestoFisso::Colonna(c.x - sin, larg, m_imp.testo.colonne),
                TestoFisso::Colonna(c.x + c.larghezza - sin, larg, m_imp.testo.colonne), c.testo, c.allineamento,
                c.numero });
        linee.push_back(TestoFisso::ComponiRiga({}, std::move(campi), m_imp.testo.colonne));
    }
    const QByteArray dati = m_comp->Pagina(linee);
    if (m_file) {
        if (m_file->write(dati) != dati.size())
            Errore(
                QStringLiteral("Impossibile scrivere il file %1: %2").arg(m_imp.destinazione, m_file->errorString()));
    } else {
        m_dati += dati;
    }
}

void UscitaFissa::InviaCoda()
{
    const QByteArray coda = m_imp.destinazione.toUtf8();
    const QByteArray titolo = m_titolo.toUtf8();
    const int id = LibCups::Api().CreateJob(CUPS_HTTP_DEFAULT, coda.constData(), titolo.constData(), 0, nullptr);
    // Zero means CUPS created no job.
    if (id == 0)
        Errore(QStringLiteral("Impossibile inviare la stampa alla coda %1: %2")
                   .arg(m_imp.destinazione, QString::fromUtf8(LibCups::Api().LastErrorString())));
    // Reads the error text before the cancel request, then cancels the job so no half-sent job is
    // left, and throws naming the failed step.
    auto fallisce = [&](const char* passo) {
        const QString err = QString::fromUtf8(LibCups::Api().LastErrorString());
        LibCups::Api().CancelJob2(CUPS_HTTP_DEFAULT, coda.constData(), id, 0);
        Errore(QStringLiteral("Impossibile inviare la stampa alla coda %1 (%2): %3")
                   .arg(m_imp.destinazione, QLatin1String(passo), err));
    };
    if (LibCups::Api().StartDocument(CUPS_HTTP_DEFAULT, coda.constData(), id, titolo.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        fallisce("apertura");
    // The buffer goes out in 64 KiB pieces: 150000 bytes are written as 65536, 65536 and 18928.
    constexpr qsizetype kBlocco = 64 * 1024;
    for (qsizetype i = 0; i < m_dati.size(); i += kBlocco)
        if (LibCups::Api().WriteRequestData(
                CUPS_HTTP_DEFAULT, m_dati.constData() + i, size_t(std::min(kBlocco, m_dati.size() - i)))
            != HTTP_STATUS_CONTINUE)
            fallisce("invio");
    if (LibCups::Api().FinishDocument(CUPS_HTTP_DEFAULT, coda.constData()) != IPP_STATUS_OK)
        fallisce("chiusura");
}

void UscitaFissa::Chiudi(bool consegna)
{
    if (!m_aperta)
        return;
    // A job that was stopped is never delivered, whatever the caller asks.
    if (m_job && m_job->InterrompiStampa() != 0)
        consegna = false;
    // State is cleared and the file taken out before any write, so a throw below cannot make the
    // destructor close a second time.
    m_aperta = false;
    std::unique_ptr<QSaveFile> f = std::move(m_file);
    if (!consegna) {
        if (f) {
            // Cancelling then committing removes the temporary file and leaves any existing target
            // as it was.
            f->cancelWriting();
            f->commit();
        }
        m_dati.clear();
        return;
    }
    const QByteArray fine = m_comp->Fine(m_imp.stampante);
    if (f) {
        // A failed closing write or commit discards the temporary file before throwing, so the
        // target keeps its old content.
        if (f->write(fine) != fine.size() || !f->commit()) {
            const QString err = f->errorString();
            f->cancelWriting();
            f->commit();
            Errore(QStringLiteral("Impossibile salvare il file %1: %2").arg(m_imp.destinazione, err));
        }
        return;
    }
    // For a queue the closing bytes complete the buffer, which is sent whole and cleared only
    // after InviaCoda succeeds.
    m_dati += fine;
    InviaCoda();
    m_dati.clear();
}

QString UscitaFissa::Descrizione() const
{
    // A file is shown by its absolute path, a queue by the name resolved in Apri.
    return m_imp.stampante ? QStringLiteral("coda di stampa ") + m_imp.destinazione
                           : QStringLiteral("file ") + QFileInfo(m_imp.destinazione).absoluteFilePath();
}
