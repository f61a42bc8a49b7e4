// The screen preview on a 1,000-page report: page 1 shown against page 1 composed alone,
// the next page at factor 1 against one page drawn into an image, and memory while paging
// with page memory off and on. Prints one line per figure.
#include "FinestreStampa.h"
#include "FrmVStampa.h"
#include "Gen.h"
#include "OpzSta.h"
#include "PaginaStampa.h"
#include "Stampa.h"
#include "UscitaStampa.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

// Gives the current, not peak, resident size from the VmRSS line. For example, "VmRSS:   12345 kB"
// drops its label, is trimmed and split, and gives 12345. Returns 0 when the file cannot be read
// or has no such line.
long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Keeps nothing: what a job costs without any output.
class UscitaNulla : public UscitaStampa {
public:
    // Every hook is empty, so a job with this output pays only for composing.
    void Apri(const Stampa&) override { }
    void Pagina(const PaginaStampa&) override { }
    void Chiudi(bool) override { }
    QString Descrizione() const override { return {}; }
};

// A bills-list-like page: a title, a rule, 40 rows of six columns.
void componi(Stampa& job, int pagine, const std::function<void(int)>& dopoPagina = {})
{
    // Composes pagine pages. It defines two styles and six columns sized by the length of their
    // sample texts, then puts a title, a rule and 40 rows on each page. It stops as soon as the
    // job reports that it is stopped.
    bool annulla = false;
    job.ApriStampa(2, annulla);
    FontStampa t;
    t.Size = 12;
    t.Bold = true;
    job.DefinisciStile(QStringLiteral("Titolo"), t);
    job.DefinisciStile(QStringLiteral("Corpo"), FontStampa {});
    job.IniziaDocumento();
    job.Stile(QStringLiteral("Corpo"));
    job.AzzeraColonne();
    for (const char* c : { "000000", "00/00/0000", "000.000,00", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "00000", "00000" })
        job.AggiungiColonna(QString::fromLatin1(c), int(strlen(c)));
    for (int p = 1; p <= pagine && !job.StampaFermata(); ++p) {
        if (p > 1) {
            // NuovaPagina comes only before pages 2 onward, and the stop is checked again after
            // it, since the job can be stopped while it runs.
            job.NuovaPagina();
            if (job.StampaFermata())
                break;
            if (dopoPagina)
                dopoPagina(p - 1);
        }
        job.Stile(QStringLiteral("Titolo"));
        job.StampaTesto(0, QStringLiteral("Distinta Effetti Nr. 100 del 10/03/2025"));
        job.NuovaRiga();
        job.Linea(0, 1, 2);
        job.Stile(QStringLiteral("Corpo"));
        for (int r = 0; r < 40 && !job.StampaInterrotta(); ++r) {
            // The first field differs on each row: page 1 prints 40 to 79, and page 2 prints 80 to
            // 119.
            job.StampaCampo(1, r + p * 40);
            job.StampaCampo(2, QStringLiteral("30/04/2025"));
            job.StampaCampo(3, QStringLiteral("1.530,00"));
            job.StampaCampo(4, QStringLiteral("AUTOTRASPORTI ESPOSITO S.R.L."));
            job.StampaCampo(5, QStringLiteral("03069"));
            job.StampaCampo(6, QStringLiteral("01612"));
            job.NuovaRiga();
        }
    }
    job.ChiudiStampa();
}

struct Paginazione {
    double primaMs = 0, successivaMs = 0;
    long rssInizio = 0, rssFine = 0;
    qint64 discoKiB = 0;
};

// Runs a preview job at factor 1 with page memory off or on. A zero-interval timer plays the
// operator. Its ticks can only run inside an event loop, so they fall within componi. On each tick
// where the preview is waiting, it records a time and clicks on to the next page.
Paginazione sfoglia(int pagine, bool memoria)
{
    OpzSta opz;
    opz.StaVid = OpzSta::Video;
    opz.Fatt = 1;
    opz.MemVid = memoria ? 1 : 0;
    Stampa job;
    job.setOpzioniStampa(&opz);
    job.setPrefissoLavoro(Gen::PrefissoLavoro());
    job.setConservaPagine(false);
    Paginazione r;
    QElapsedTimer t;
    int mostrate = 0;
    QElapsedTimer passo;
    qint64 totale = 0;
    QTimer operatore;
    operatore.setInterval(0);
    QObject::connect(&operatore, &QTimer::timeout, [&] {
        FrmVStampa* w = AnteprimaCorrente();
        // Ticks are ignored while no preview is shown or while it is not waiting.
        if (!w || !w->InAttesa())
            return;
        if (mostrate == 0) {
            r.primaMs = t.nsecsElapsed() / 1e6;
            r.rssInizio = rssKiB();
        } else {
            // passo starts just before each click, so each step is the time from a click until the
            // preview waits again.
            totale += passo.nsecsElapsed();
        }
        ++mostrate;
        // When pagine - 1 pages have been shown, the code takes the resident size and the sizes of
        // the files named after BaseFile with any suffix.
        if (mostrate == pagine - 1) {
            r.rssFine = rssKiB();
            const QFileInfo fi(w->BaseFile());
            for (const QFileInfo& f : fi.absoluteDir().entryInfoList({ fi.fileName() + QStringLiteral(".*") }))
                r.discoKiB += f.size() / 1024;
        }
        passo.start();
        w->imaMuovi_Click(3);
    });
    operatore.start();
    t.start();
    componi(job, pagine);
    // Averages over the timed steps: mostrate ticks give mostrate - 1 steps, so 999 ticks give
    // 998, and fewer than two ticks give 0.
    r.successivaMs = mostrate > 1 ? totale / 1e6 / (mostrate - 1) : 0;
    if (FrmVStampa* w = AnteprimaCorrente())
        w->close();
    // Lets the closing be handled before the next run or the return.
    QCoreApplication::processEvents();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegistraFinestreStampa();
    const int pagine = argc > 1 ? atoi(argv[1]) : 1000;

    // Raw: page 1 composed alone, and one page drawn into a screen image.
    QElapsedTimer t;
    {
        Stampa job;
        job.setUscita(std::make_unique<UscitaNulla>());
        job.setConservaPagine(false);
        t.start();
        componi(job, 1);
    }
    // Read after the block, so the time includes destroying the job.
    const double composta = t.nsecsElapsed() / 1e6;
    PaginaStampa campione;
    {
        Stampa job;
        job.setUscita(std::make_unique<UscitaNulla>());
        componi(job, 1);
        campione = job.Pagine().front();
    }
    t.start();
    for (int i = 0; i < 20; ++i)
        ImmaginePagina(campione, 1, 96);
    const double disegnata = t.nsecsElapsed() / 1e6 / 20;

    const Paginazione senza = sfoglia(pagine, false);
    const Paginazione con = sfoglia(pagine, true);
    std::printf("pagina 1: composta da sola %8.1f ms   mostrata nell'anteprima %8.1f ms   (%.2fx)\n", composta,
        senza.primaMs, senza.primaMs / composta);
    std::printf("pagina successiva, fattore 1: %6.1f ms   (una pagina disegnata in un'immagine: %.1f ms)\n",
        senza.successivaMs, disegnata);
    std::printf("%d pagine, memoria pagine spenta: RSS %ld -> %ld KiB, su disco 0 KiB\n", pagine, senza.rssInizio,
        senza.rssFine);
    std::printf("%d pagine, memoria pagine accesa: RSS %ld -> %ld KiB, su disco %lld KiB (pagina successiva %.1f ms)\n",
        pagine, con.rssInizio, con.rssFine, static_cast<long long>(con.discoKiB), con.successivaMs);
    return 0;
}
