// telvar-cbi export: what the bank receipts form does with "Creazione File ASCII" ticked.
#include "ContestoCbi.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "LavoroRiBa.h"
#include "StRiBa.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <csignal>

namespace {

// Written only by the signal handler and read by the progress callback; it goes from 0 to 1 once
// and is never reset.
volatile std::sig_atomic_t fermato = 0;

// The handler only stores the flag, which is all a signal handler may safely do with a
// sig_atomic_t.
extern "C" void chiediFermata(int) { fermato = 1; }

const QString Titolo = DatiFormRiBa::TitoloRiba;

int rifiuta(const QString& testo)
{
    QTextStream(stderr) << "telvar-cbi export: " << testo << "\n";
    return 2;
}

int esporta(const OpzioniGlobali& opz, const QCommandLineParser& p)
{
    ArgomentiRiBa a;
    a.Leggi(p);
    const QString out = p.value(QStringLiteral("out"));
    // Unlike listing, the check is given true and the --out value, so it can judge the output file
    // too.
    if (const QString errore = a.Controlla(opz.workDate, true, out); !errore.isEmpty())
        return rifiuta(errore);

    try {
        ContestoCbi c(opz);
        // A missing batch exits with 3 before any file is named or written.
        const std::optional<DatiFormRiBa::DistintaTrovata> d = CercaDistintaRiBa(c, a);
        if (!d) {
            QTextStream(stderr) << Titolo << ": Distinta inesistente (" << a.batch << ")\n";
            return 3;
        }
        // Adapts c.Ini for DatiFormRiBa; with no --ini every key reads as its default.
        const auto leggi = [&c](const QString& s, const QString& k, const QString& p) { return c.Ini(s, k, p); };
        QString cartella = DatiFormRiBa::DirectoryFile(leggi);
        QString nomeFile = out;
        if (out.isEmpty()) {
            // The default name is built from the company id, the RiBa name, the number and the RID
            // or RiBa type; SDD always uses its own extension, otherwise the extension comes from
            // the initialisation files.
            const QString nome = DatiFormRiBa::NomeFile(c.menu.LeggiValore(QStringLiteral("idazienda")),
                DatiFormRiBa::LeggiNomeRiba(c.db, c.conn), a.numero,
                a.rid ? DatiFormRiBa::TipoRid : DatiFormRiBa::TipoRiba,
                a.sdd ? DatiFormRiBa::EstensioneSdd : DatiFormRiBa::EstensioneFile(leggi, a.rid));
            nomeFile = DatiFormRiBa::PercorsoFile(cartella, nome);
        } else {
            // As the form's choice of a file does, its folder becomes the next default: written
            // whole, since the menu starts the forms in a folder of its own.
            nomeFile = QFileInfo(out).absoluteFilePath();
            cartella = QFileInfo(nomeFile).absolutePath();
        }

        // Ctrl-C or a TERM stop the run as the form's "Interrompi" does: nothing numbered.
        struct sigaction sa { };
        sa.sa_handler = chiediFermata;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        AmbienteRiBa amb = c.Ambiente();
        // The worker asks this callback as it goes; once a signal sets the flag it returns false
        // and the run ends as Fermato.
        amb.avanzamento = [](long) { return fermato == 0; };
        StRiBa w(amb);
        ImpostaLavoroRiBa(w, c, a.Richiesta(nomeFile), *d);
        // These flags pick the file path of the worker; oiFile is cleared again after the run.
        w.oiStampa = 0;
        w.oiFile = 1;
        w.AvviaScarico();
        w.oiFile = 0;

        const StRiBa::Esito esito = w.UltimoEsito();
        if (esito == StRiBa::Esito::Vuoto) {
            QTextStream(stderr) << Titolo << ": nessuna scadenza nella distinta " << a.batch << "\n";
            return 3;
        }
        if (esito == StRiBa::Esito::Fermato)
            return 2;
        // The folder is saved only after a run that wrote records (a "Segnalato" run counts too),
        // and only when --ini was given.
        if (!cartella.trimmed().isEmpty() && !opz.ini.isEmpty())
            AggiornaIni(c.ini, &c.msg, QStringLiteral("Base"), QStringLiteral("DirRiBa"), cartella);
        QTextStream(stdout) << nomeFile << "\n";
        // A "Segnalato" run still prints the path but exits with 1.
        return esito == StRiBa::Esito::Segnalato ? 1 : 0;
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        QTextStream(stderr) << "(" << Titolo << ") Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
        return 2;
    }
}

std::vector<OpzioneComando> opzioni()
{
    std::vector<OpzioneComando> o = OpzioniRiBa();
    o.push_back({ QStringLiteral("out"), QStringLiteral("FILE"),
        QStringLiteral(
            "il file da scrivere (altrimenti nella cartella DirRiBa, con il nome che compone la maschera)") });
    return o;
}

const RegistraComando registra("export",
    "export --batch N [--created GG/MM/AAAA] [--rid [--sepa] [--ref TESTO] | --sdd [--b2b]] [--out FILE]",
    "Crea il file per la banca della distinta, come la maschera con \"Creazione File ASCII\": RiBa o RID a "
    "lunghezza fissa, o SDD XML; numera le ricevute e scrive sullo standard output il percorso del file.",
    opzioni(), esporta);

} // namespace
