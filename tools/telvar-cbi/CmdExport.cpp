// telvar-cbi export: what the bank receipts form does with "Creazione File ASCII" ticked.
#include "ContestoCbi.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "LavoroRiBa.h"
#include "StRiBa.h"

#include <QFileInfo>
#include <QTextStream>

#include <csignal>

namespace {

volatile std::sig_atomic_t fermato = 0;

extern "C" void chiediFermata(int) { fermato = 1; }

const QString Titolo = DatiFormRiBa::TitoloRiba;

int rifiuta(const QString& testo)
{
    QTextStream(stderr) << "telvar-cbi export: " << testo << "\n";
    return 2;
}

int esporta(const OpzioniGlobali& opz, const QStringList& args)
{
    ArgomentiRiBa a;
    QString out;
    for (int i = 0; i < args.size(); ++i) {
        QString errore;
        if (a.Leggi(args, i, errore)) {
            if (!errore.isEmpty())
                return rifiuta(errore);
        } else if (args[i] == QLatin1String("--out")) {
            if (i + 1 >= args.size())
                return rifiuta(QStringLiteral("manca il file dopo --out"));
            out = args[++i];
        } else {
            return rifiuta(QStringLiteral("argomento sconosciuto: ") + args[i]);
        }
    }
    if (const QString errore = a.Controlla(opz.workDate); !errore.isEmpty())
        return rifiuta(errore);

    try {
        ContestoCbi c(opz);
        const std::optional<DistintaRiBa> d = CercaDistintaRiBa(c, a, true);
        if (!d) {
            QTextStream(stderr) << Titolo << ": Distinta inesistente (" << a.batch << ")\n";
            return 3;
        }
        const auto leggi = [&c](const QString& s, const QString& k, const QString& p) { return c.Ini(s, k, p); };
        QString cartella = DatiFormRiBa::DirectoryFile(leggi);
        QString nomeFile = out;
        if (out.isEmpty()) {
            const QString nome = DatiFormRiBa::NomeFile(c.menu.LeggiValore(QStringLiteral("idazienda")),
                DatiFormRiBa::LeggiNomeRiba(c.db, c.conn), a.batch,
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
        amb.avanzamento = [](long) { return fermato == 0; };
        StRiBa w(amb);
        ImpostaLavoroRiBa(w, c, a, *d);
        w.osNomeFile = nomeFile;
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
        if (!cartella.trimmed().isEmpty() && !opz.ini.isEmpty())
            AggiornaIni(c.ini, &c.msg, QStringLiteral("Base"), QStringLiteral("DirRiBa"), cartella);
        QTextStream(stdout) << nomeFile << "\n";
        return esito == StRiBa::Esito::Segnalato ? 1 : 0;
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        QTextStream(stderr) << "(" << Titolo << ") Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
        return 2;
    }
}

const RegistraComando registra("export",
    "export --batch N [--created GG/MM/AAAA] [--rid [--sepa] [--ref TESTO] | --sdd [--b2b]] [--out FILE]", esporta);

} // namespace
