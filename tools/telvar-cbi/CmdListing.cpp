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

#include <QFileInfo>
#include <QTextStream>

namespace {

const QString Titolo = DatiFormRiBa::TitoloRiba;

int rifiuta(const QString& testo)
{
    QTextStream(stderr) << "telvar-cbi listing: " << testo << "\n";
    return 2;
}

int tracciato(const OpzioniGlobali& opz, const QStringList& argomenti)
{
    ArgomentiRiBa a;
    QString pdf;
    QStringList args = argomenti;
    AnteprimaPng png;
    if (const QString errore = png.Leggi(args); !errore.isEmpty())
        return rifiuta(errore);
    ArgomentoEmail email;
    ArgomentiUscita uscita;
    for (int i = 0; i < args.size(); ++i) {
        QString errore;
        if (a.Leggi(args, i, errore) || email.Leggi(args, i, errore) || uscita.Leggi(args, i, errore)) {
            if (!errore.isEmpty())
                return rifiuta(errore);
        } else if (args[i] == QLatin1String("--pdf")) {
            if (i + 1 >= args.size())
                return rifiuta(QStringLiteral("manca il file dopo --pdf"));
            pdf = args[++i];
        } else {
            return rifiuta(QStringLiteral("argomento sconosciuto: ") + args[i]);
        }
    }
    if (const QString errore = a.Controlla(opz.workDate); !errore.isEmpty())
        return rifiuta(errore);
    OpzSta opzSta;
    opzSta.StaVid = OpzSta::Stampante;
    if (const QString errore = ScegliDestinazione(png, email, uscita, pdf, opzSta); !errore.isEmpty())
        return rifiuta(errore);
    if (!pdf.trimmed().isEmpty() && !QFileInfo(QFileInfo(pdf).absolutePath()).isDir())
        return rifiuta(QStringLiteral("la cartella del file PDF non esiste: ") + QFileInfo(pdf).absolutePath());

    try {
        ContestoCbi c(opz);
        // The listing alone numbers nothing.
        const std::optional<DistintaRiBa> d = CercaDistintaRiBa(c, a, false);
        if (!d) {
            QTextStream(stderr) << Titolo << ": Distinta inesistente (" << a.batch << ")\n";
            return 3;
        }

        ContestoStampa stampa;
        CollegaIni(stampa, c.ini, &c.menu);
        stampa.messaggi = &c.msg;
        stampa.prefissoLavoro = Gen::PrefissoLavoro();
        if (email.Attivo())
            email.Prepara(c, stampa, opzSta, QStringLiteral("FrmStaRiBa"),
                a.rid ? QStringLiteral("Preparazione file RID") : QStringLiteral("Preparazione file RiBa"),
                QStringLiteral("Stampa Tracciato"));
        if (png.Attiva())
            png.Registra();

        AmbienteRiBa amb = c.Ambiente();
        amb.stampa = &stampa;
        StRiBa w(amb);
        ImpostaLavoroRiBa(w, c, a, *d);
        w.ogOpzSta = &opzSta;
        if (!png.Attiva() && !uscita.usata && !pdf.trimmed().isEmpty())
            w.ImpostaFilePdfTracciato(QFileInfo(pdf).absoluteFilePath());
        w.oiFile = 0;
        w.oiStampa = 1;
        FermaConSegnali();
        w.AvviaStampa();
        w.oiStampa = 0;
        if (Stampa::FermataChiesta()) {
            QTextStream(stderr) << Titolo << ": stampa interrotta, nulla è stato consegnato\n";
            return 2;
        }
        switch (w.UltimoEsitoTracciato()) {
        case StRiBa::EsitoTracciato::Stampato:
            QTextStream(stdout) << (png.Attiva() ? png.cartella
                    : uscita.usata               ? uscita.Destinazione()
                                                 : w.FilePdfTracciato())
                                << "\n";
            return email.Attivo() && !ArgomentoEmail::Inviata(opzSta) ? 4 : 0;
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

const RegistraComando registra("listing",
    "listing --batch N [--created GG/MM/AAAA] [--rid [--sepa] [--ref TESTO]] [--pdf FILE] [--email TO] | --out FILE "
    "--format csv|txt|xlsx|fixed [--sep tab|;|,|space] [--qualifier none|'|\"] [--plain-numbers] [--lines N] "
    "[--columns N] [--top N] [--bottom N] [--compress-on SEQ] [--compress-off SEQ] [--queue CODA] | --preview-png DIR "
    "[--factor F]",
    tracciato);

} // namespace
