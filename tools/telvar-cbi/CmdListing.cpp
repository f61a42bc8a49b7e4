// telvar-cbi listing: the record layout listing ("Stampa Tracciato") of a batch, to a PDF file.
#include "AnteprimaPng.h"
#include "ArgomentiUscita.h"
#include "CollegaIni.h"
#include "ContestoCbi.h"
#include "ContestoStampa.h"
#include "DestinazioneCbi.h"
#include "EmailCbi.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "LavoroRiBa.h"
#include "OpzSta.h"
#include "StRiBa.h"
#include "Stampa.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QString Titolo = DatiFormRiBa::TitoloRiba;

int rifiuta(const QString& testo)
{
    QTextStream(stderr) << "telvar-cbi listing: " << testo << "\n";
    return 2;
}

// Arguments and destination are checked before anything is opened; the check here gets false and
// no output file, since no bank file is written.
int tracciato(const OpzioniGlobali& opz, const QCommandLineParser& p)
{
    ArgomentiRiBa a;
    a.Leggi(p);
    DestinazioneCbi dest;
    if (const QString errore = dest.Leggi(p); !errore.isEmpty())
        return rifiuta(errore);
    if (const QString errore = a.Controlla(opz.workDate, false); !errore.isEmpty())
        return rifiuta(errore);
    OpzSta opzSta;
    // Preset to the printer: Scegli leaves it unchanged for --pdf and --email, so those runs keep
    // this value.
    opzSta.StaVid = OpzSta::Stampante;
    if (const QString errore = dest.Scegli(opzSta); !errore.isEmpty())
        return rifiuta(errore);
    const QString& pdf = dest.pdf;
    // The PDF folder is checked first: --pdf /tmp/x/out.pdf with no /tmp/x exits with 2 and names
    // /tmp/x.
    if (!pdf.trimmed().isEmpty() && !QFileInfo(QFileInfo(pdf).absolutePath()).isDir())
        return rifiuta(QStringLiteral("la cartella del file PDF non esiste: ") + QFileInfo(pdf).absolutePath());

    try {
        ContestoCbi c(opz);
        // The listing alone numbers nothing.
        const std::optional<DatiFormRiBa::DistintaTrovata> d = CercaDistintaRiBa(c, a);
        if (!d) {
            QTextStream(stderr) << Titolo << ": Distinta inesistente (" << a.batch << ")\n";
            return 3;
        }

        // Built on the stack and wired to the initialisation files and menu by hand; it lives to
        // the end of the try, so the worker's pointer stays valid.
        ContestoStampa stampa;
        CollegaIni(stampa, c.ini, &c.menu);
        stampa.messaggi = &c.msg;
        stampa.prefissoLavoro = Gen::PrefissoLavoro();
        if (const QString errore = dest.Prepara(c, stampa, opzSta,
                { QStringLiteral("FrmStaRiBa"),
                    a.rid ? QStringLiteral("Preparazione file RID") : QStringLiteral("Preparazione file RiBa"),
                    QStringLiteral("Stampa Tracciato") });
            !errore.isEmpty())
            return rifiuta(errore);

        AmbienteRiBa amb = c.Ambiente();
        amb.stampa = &stampa;
        StRiBa w(amb);
        // An empty file name in the request, since the listing writes no bank file.
        ImpostaLavoroRiBa(w, c, a.Richiesta({}), *d);
        w.ogOpzSta = &opzSta;
        if (dest.FilePdf())
            w.ImpostaFilePdfTracciato(QFileInfo(pdf).absoluteFilePath());
        // These flags pick the print path of the worker; oiStampa is cleared again after the run.
        w.oiFile = 0;
        w.oiStampa = 1;
        FermaConSegnali();
        w.AvviaStampa();
        w.oiStampa = 0;
        if (Stampa::FermataChiesta()) {
            SegnalaFermata(c.msg, Titolo);
            return 2;
        }
        // Exit status: 0 printed, 4 printed but the e-mail not sent, 3 nothing to list, 2 anything
        // else.
        switch (w.UltimoEsitoTracciato()) {
        case StRiBa::EsitoTracciato::Stampato:
            QTextStream(stdout) << dest.Descrizione(opzSta, w.FilePdfTracciato()) << "\n";
            return dest.email.Attivo() && !ArgomentoEmail::Inviata(opzSta) ? 4 : 0;
        case StRiBa::EsitoTracciato::Vuoto:
            return 3;
        default:
            return 2;
        }
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        QTextStream(stderr) << "(" << Titolo << ") Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
        return 2;
    }
}

std::vector<OpzioneComando> opzioni()
{
    std::vector<OpzioneComando> o = OpzioniRiBa();
    for (OpzioneComando& d : OpzioniDestinazione())
        o.push_back(std::move(d));
    return o;
}

const RegistraComando registra("listing",
    "listing --batch N [--created GG/MM/AAAA] [--rid [--sepa] [--ref TESTO]] [--pdf FILE] [--email TO] | --printer "
    "[CODA] | --out FILE --format csv|txt|xlsx|fixed [--sep tab|;|,|space] [--qualifier none|'|\"] [--plain-numbers] "
    "[--lines N] [--columns N] [--top N] [--bottom N] [--compress-on SEQ] [--compress-off SEQ] [--queue CODA] | "
    "--preview-png DIR [--factor F]",
    "Stampa il tracciato record della distinta (\"Stampa Tracciato\"); non numera nulla. Scrive sullo standard "
    "output dove è andata la stampa.",
    opzioni(), tracciato);

} // namespace
