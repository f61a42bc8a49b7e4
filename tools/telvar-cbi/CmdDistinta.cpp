// telvar-cbi distinta: the bills list ("Distinta Effetti") to a PDF, a file, e-mail or a printer
// queue, with the filters and options of the bills list form.
#include "ArgomentiUscita.h"
#include "CollegaIni.h"
#include "ContestoCbi.h"
#include "ContestoStampa.h"
#include "DatiDitta.h"
#include "DestinazioneCbi.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "IniFile.h"
#include "OpzSta.h"
#include "StDistinta.h"
#include "Stampa.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Reports a refused argument or failure on standard error, prefixed with the command name, and
// returns 2, the exit status every refusal and failure of this command uses, so callers can return
// its value directly.
int rifiuta(const QString& testo)
{
    QTextStream(stderr) << "telvar-cbi distinta: " << testo << "\n";
    return 2;
}

// The form's fields and the options that give them.
const std::pair<CampoDistinta, const char*> OpzioneCampo[] = { { CampoDistinta::NumDa, "batch-from" },
    { CampoDistinta::NumA, "batch-to" }, { CampoDistinta::Anno, "year" }, { CampoDistinta::DataDa, "date-from" },
    { CampoDistinta::DataA, "date-to" }, { CampoDistinta::ScadDa, "due-from" }, { CampoDistinta::ScadA, "due-to" },
    { CampoDistinta::BancaDa, "bank-from" }, { CampoDistinta::BancaA, "bank-to" }, { CampoDistinta::Copie, "copies" } };

// Turns a form field into the option that sets it, so the checks can name what the user typed:
// CampoDistinta::Anno gives "--year". A field missing from OpzioneCampo gives an empty string.
QString opzione(CampoDistinta campo)
{
    for (const auto& [c, nome] : OpzioneCampo)
        if (c == campo)
            return QStringLiteral("--") + QLatin1String(nome);
    return {};
}

// Only options actually given overwrite a field, so the rest keep the defaults of CampiDistinta.
// Values are copied as raw text; ControllaCampiDistinta checks them. The five switches become
// booleans.
CampiDistinta leggiCampi(const QCommandLineParser& p)
{
    CampiDistinta c;
    // Each pair points into c, so this table must name the same options as OpzioneCampo and
    // opzioni(); an option missing here is accepted by the parser but never read.
    const std::pair<const char*, QString*> valori[] = { { "year", &c.anno }, { "batch-from", &c.numDa },
        { "batch-to", &c.numA }, { "date-from", &c.dataDa }, { "date-to", &c.dataA }, { "due-from", &c.scadDa },
        { "due-to", &c.scadA }, { "bank-from", &c.bancaDa }, { "bank-to", &c.bancaA }, { "copies", &c.copie } };
    for (const auto& [nome, dest] : valori)
        if (p.isSet(QLatin1String(nome)))
            *dest = p.value(QLatin1String(nome));
    c.indirizzi = p.isSet(QStringLiteral("addresses"));
    c.subtotali = p.isSet(QStringLiteral("subtotals"));
    c.soloTotali = p.isSet(QStringLiteral("totals-only"));
    c.perNome = p.isSet(QStringLiteral("by-name"));
    c.cupCig = p.isSet(QStringLiteral("cup-cig"));
    return c;
}

// The surroundings of the worker, as the form's start-up gives them.
AmbienteDistinta ambiente(ContestoCbi& c)
{
    // The result holds pointers to members of c and a lambda that captures c by reference, so it
    // must not outlive c; stampa uses it only while c exists.
    AmbienteDistinta a;
    a.db = &c.db;
    a.connessione = c.conn;
    a.messaggi = &c.msg;
    a.menu = &c.menu;
    a.leggiPersonal
        = [&c](const QString& g, const QString& k, const QString& d) { return LeggiPersonal(c.menu, g, k, d); };
    // The company defaults are worked out again from the menu, the database and the initialisation
    // files, as the form does at start-up.
    a.ImpostaDaDitta(ImpostaDefaultDitta(c.menu, c.db, c.conn, c.ini, Gen::SeparatoreDecimale()));
    return a;
}

// The job, once the arguments are right: its exit status.
int stampa(ContestoCbi& c, ParametriDistinta par, const DestinazioneCbi& dest, OpzSta& opzSta)
{
    AmbienteDistinta a = ambiente(c);
    // As on the form: the print settings of the initialisation files and the menu's values
    // (caption, personal fonts) reach every output.
    std::unique_ptr<ContestoStampa> contesto = CreaContestoStampa(&c.menu, &c.msg, c.ini, {}, {});
    // Prepara sets up the e-mail, the preview pictures or the printer queue before the worker
    // exists, so a missing queue is refused without printing anything. The three strings are the
    // form, title and description of the job.
    if (const QString errore = dest.Prepara(c, *contesto, opzSta,
            { QStringLiteral("FrmStaDeffet"), QStringLiteral("Stampa Distinta"), QStringLiteral("Distinta Effetti") });
        !errore.isEmpty())
        return rifiuta(errore);
    // The context is owned by the unique_ptr and lives until this function returns, so the
    // worker's pointer stays valid for the whole print.
    a.stampa = contesto.get();
    StDistinta st(a);
    // par is a copy, so setting this after the checks changes only what the worker gets; the
    // caller's parameters stay as ControllaCampiDistinta left them.
    par.obRottDopo10 = RottDopo10(a);
    st.ImpostaParametri(par);
    st.ogOpzSta = &opzSta;
    if (dest.FilePdf())
        st.ImpostaFilePdf(QFileInfo(dest.pdf).absoluteFilePath());
    // Signals are caught just before the run; afterwards FermataChiesta tells a stop from a normal
    // end, and a stop exits with 2 whatever the worker's outcome.
    FermaConSegnali();
    st.AvviaStampa();
    if (Stampa::FermataChiesta()) {
        SegnalaFermata(c.msg, QStringLiteral("Stampa Distinta"));
        return 2;
    }
    // Exit status: 0 printed, 4 printed but the e-mail not sent, 3 nothing to print, 2 anything
    // else.
    switch (st.UltimoEsito()) {
    case StDistinta::Esito::Stampata:
        // With no --pdf name, for instance e-mail only, the name reported is the PdfNomeFile print
        // option; otherwise it is the --pdf path made absolute.
        QTextStream(stdout) << dest.Descrizione(opzSta,
            dest.pdf.trimmed().isEmpty() ? opzSta.ValoreOpz(QStringLiteral("PdfNomeFile")).toString()
                                         : QFileInfo(dest.pdf).absoluteFilePath())
                            << "\n";
        // Printed, but the e-mail did not go out (the reason is on standard error).
        return dest.email.Attivo() && !ArgomentoEmail::Inviata(opzSta) ? 4 : 0;
    case StDistinta::Esito::Vuota:
        return 3;
    default:
        return 2;
    }
}

// Every argument check comes before ContestoCbi is built, so wrong arguments exit with 2 without
// opening a file or the database.
int distinta(const OpzioniGlobali& opz, const QCommandLineParser& p)
{
    DestinazioneCbi dest;
    if (const QString errore = dest.Leggi(p); !errore.isEmpty())
        return rifiuta(errore);
    // The same checks, in the same order, as the form's print button.
    ParametriDistinta par;
    // ControllaCampiDistinta fills par and returns the first error it finds; opzione lets its
    // message name the option, e.g. "--year".
    if (const std::optional<ErroreCampiDistinta> errore = ControllaCampiDistinta(leggiCampi(p), par, opzione))
        return rifiuta(errore->messaggio);
    OpzSta opzSta;
    if (const QString errore = dest.Scegli(opzSta); !errore.isEmpty())
        return rifiuta(errore);
    // Opening the context and printing may throw; the catch takes any exception and reports the
    // number and description ErroreTelvar::Corrente gives.
    try {
        ContestoCbi c(opz);
        return stampa(c, par, dest, opzSta);
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        QTextStream(stderr) << "(Stampa Distinta) Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
        return 2;
    }
}

std::vector<OpzioneComando> opzioni()
{
    std::vector<OpzioneComando> o {
        { QStringLiteral("year"), QStringLiteral("AAAA"),
            QStringLiteral("anno delle distinte (obbligatorio, fino a 4 cifre)") },
        { QStringLiteral("batch-from"), QStringLiteral("N"), QStringLiteral("dal numero di distinta") },
        { QStringLiteral("batch-to"), QStringLiteral("N"), QStringLiteral("al numero di distinta") },
        { QStringLiteral("date-from"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("dalla data di distinta") },
        { QStringLiteral("date-to"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("alla data di distinta") },
        { QStringLiteral("due-from"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("dalla data di scadenza") },
        { QStringLiteral("due-to"), QStringLiteral("GG/MM/AAAA"), QStringLiteral("alla data di scadenza") },
        { QStringLiteral("bank-from"), QStringLiteral("COD"),
            QStringLiteral("dalla banca di presentazione (maiuscole e minuscole indifferenti)") },
        { QStringLiteral("bank-to"), QStringLiteral("COD"), QStringLiteral("alla banca di presentazione") },
        { QStringLiteral("addresses"), {}, QStringLiteral("stampa gli indirizzi dei clienti") },
        { QStringLiteral("subtotals"), {}, QStringLiteral("stampa i totali per cliente o per scadenza") },
        { QStringLiteral("totals-only"), {}, QStringLiteral("stampa solo i totali delle distinte") },
        { QStringLiteral("by-name"), {},
            QStringLiteral("ordina per nome del cliente, poi per conto (altrimenti per scadenza)") },
        { QStringLiteral("cup-cig"), {}, QStringLiteral("stampa i codici CUP e CIG") },
        { QStringLiteral("copies"), QStringLiteral("N"),
            QStringLiteral("numero di copie (predefinito 1, fino a 3 cifre)") },
    };
    // The shared destination options are moved in after the form's own options.
    for (OpzioneComando& d : OpzioniDestinazione())
        o.push_back(std::move(d));
    return o;
}

// The static object registers the command when the program starts, calling opzioni() at that
// point.
const RegistraComando registra("distinta",
    "distinta --year AAAA [--batch-from N] [--batch-to N] [--date-from GG/MM/AAAA] [--date-to GG/MM/AAAA] "
    "[--due-from GG/MM/AAAA] [--due-to GG/MM/AAAA] [--bank-from COD] [--bank-to COD] [--addresses] [--subtotals] "
    "[--totals-only] [--by-name] [--cup-cig] [--copies N] [--pdf FILE] [--email TO] | --printer [CODA] | --out FILE "
    "--format csv|txt|xlsx|fixed [--sep tab|;|,|space] [--qualifier none|'|\"] [--plain-numbers] [--lines N] "
    "[--columns N] [--top N] [--bottom N] [--compress-on SEQ] [--compress-off SEQ] [--queue CODA] | --preview-png DIR "
    "[--factor F]",
    "Stampa la distinta effetti con i filtri e le opzioni della maschera \"Stampa Distinta\". Scrive sullo standard "
    "output dove è andata la stampa.",
    opzioni(), distinta);

} // namespace
