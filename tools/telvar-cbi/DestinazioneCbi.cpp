/*
 * Reads, checks and applies the output destination options that the bills list and the layout
 * listing share, keeping the parsed values in a DestinazioneCbi. Leggi takes the raw values from
 * the parsed line, Scegli refuses conflicting destinations and writes the choice into OpzSta, and
 * Prepara, once a ContestoCbi and print context exist, sets up the e-mail, registers the preview
 * and resolves the printer queue. After the print, Descrizione names where the output went, for
 * standard output. Callers run them in that order.
 */
#include "DestinazioneCbi.h"

#include "Comandi.h"
#include "ContestoCbi.h"
#include "ContestoStampa.h"
#include "OpzSta.h"
#include "Stampanti.h"

#include <QCommandLineParser>
#include <QFileInfo>

// Only --printer has an optional value, so "--printer" alone means the default queue.
std::vector<OpzioneComando> OpzioniDestinazione()
{
    return {
        { QStringLiteral("pdf"), QStringLiteral("FILE"), QStringLiteral("scrive il PDF") },
        { QStringLiteral("email"), QStringLiteral("TO"),
            QStringLiteral(
                "scrive il PDF automatico e lo invia a TO con i parametri PDF ed e-mail del file dei valori") },
        { QStringLiteral("printer"), QStringLiteral("CODA"),
            QStringLiteral("stampa sulla coda CUPS indicata, sulla coda predefinita se non indicata"), true },
        { QStringLiteral("out"), QStringLiteral("FILE"),
            QStringLiteral("scrive il file di uscita nel formato di --format") },
        { QStringLiteral("format"), QStringLiteral("csv|txt|xlsx|fixed"),
            QStringLiteral("formato del file di uscita (fixed: larghezza fissa)") },
        { QStringLiteral("sep"), QStringLiteral("tab|;|,|space"), QStringLiteral("separatore dei campi (csv, txt)") },
        { QStringLiteral("qualifier"), QStringLiteral("none|'|\""),
            QStringLiteral("delimitatore dei testi (csv, txt)") },
        { QStringLiteral("plain-numbers"), {}, QStringLiteral("importi senza separatore delle migliaia") },
        { QStringLiteral("lines"), QStringLiteral("N"), QStringLiteral("larghezza fissa: righe per pagina") },
        { QStringLiteral("columns"), QStringLiteral("N"), QStringLiteral("larghezza fissa: colonne per riga") },
        { QStringLiteral("top"), QStringLiteral("N"), QStringLiteral("larghezza fissa: righe di margine in alto") },
        { QStringLiteral("bottom"), QStringLiteral("N"), QStringLiteral("larghezza fissa: righe di margine in basso") },
        { QStringLiteral("compress-on"), QStringLiteral("SEQ"),
            QStringLiteral(
                "larghezza fissa: sequenza di inizio (codici decimali \"27,15\" o testo con \\xHH, \\e...)") },
        { QStringLiteral("compress-off"), QStringLiteral("SEQ"), QStringLiteral("larghezza fissa: sequenza di fine") },
        { QStringLiteral("queue"), QStringLiteral("CODA"),
            QStringLiteral("larghezza fissa: lavoro grezzo sulla coda CUPS invece del file") },
        { QStringLiteral("preview-png"), QStringLiteral("CARTELLA"),
            QStringLiteral("le pagine dell'anteprima a video, come file PNG nella cartella") },
        { QStringLiteral("factor"), QStringLiteral("F"),
            QStringLiteral("fattore di visualizzazione dell'anteprima (da 0.2 a 3)") },
    };
}

// Errors in the preview options are returned first; nothing else read here can fail.
QString DestinazioneCbi::Leggi(const QCommandLineParser& p)
{
    if (const QString errore = png.Leggi(p); !errore.isEmpty())
        return errore;
    uscita.Leggi(p);
    email.to = p.value(QStringLiteral("email"));
    pdf = p.value(QStringLiteral("pdf"));
    // Whether --printer was given is taken from isSet, since its value may be empty; the queue
    // name is trimmed, so a queue of only spaces also means the default.
    stampante = p.isSet(QStringLiteral("printer"));
    coda = p.value(QStringLiteral("printer")).trimmed();
    return {};
}

QString DestinazioneCbi::Scegli(OpzSta& opzSta) const
{
    // Precedence: --printer and --preview-png each stand alone, --out excludes --pdf and --email,
    // while --pdf and --email may go together. E.g. --pdf a.pdf --email TO passes and leaves
    // StaVid as the caller set it.
    if (stampante && (png.Attiva() || uscita.usata || !pdf.isEmpty() || email.Attivo()))
        return QStringLiteral("--printer non va insieme a --preview-png, --pdf, --email o --out: indicare una sola "
                              "destinazione");
    if (png.Attiva()) {
        if (!pdf.isEmpty() || email.Attivo() || uscita.usata)
            return QStringLiteral("--preview-png non va insieme a --pdf, --email o --out");
        opzSta.StaVid = OpzSta::Video;
        opzSta.Fatt = float(png.fattore);
        return {};
    }
    if (uscita.usata) {
        if (!pdf.isEmpty() || email.Attivo())
            return QStringLiteral("--out non va insieme a --pdf o --email: indicare una sola destinazione");
        // The file-output settings may still refuse a value and return their message.
        return uscita.Applica(opzSta);
    }
    if (stampante) {
        opzSta.StaVid = OpzSta::Stampante;
        return {};
    }
    // A --pdf of only spaces counts as missing, so "--pdf ' '" without --email is refused.
    if (pdf.trimmed().isEmpty() && !email.Attivo())
        return QStringLiteral("manca il file PDF da scrivere (--pdf FILE), l'indirizzo (--email TO), il file di "
                              "uscita (--out FILE) o la stampante (--printer)");
    return {};
}

QString DestinazioneCbi::Prepara(ContestoCbi& c, ContestoStampa& stampa, OpzSta& opzSta, const Lavoro& lavoro) const
{
    // The e-mail is prepared before the queue is resolved, so it is already set up even when the
    // queue is then refused.
    if (email.Attivo())
        email.Prepara(c, stampa, opzSta, lavoro.form, lavoro.titolo, lavoro.descrizione);
    if (png.Attiva())
        png.Registra();
    if (!stampante)
        return {};
    // With no queue named, the default printer is used; if there is none the run is refused.
    QString nome = coda;
    if (nome.isEmpty()) {
        QString nonElencata, porta;
        Stampanti::StampantePredefinita(stampa, nome, nonElencata, porta);
        if (nome.isEmpty())
            return QStringLiteral("nessuna stampante predefinita: indicare la coda (--printer CODA)");
    }
    // The match ignores case but stores the listed spelling: "--printer laser" finds "Laser" and
    // OpzSta gets "Laser" and its port.
    for (const Stampanti::InfoStampante& s : Stampanti::Elenco(stampa))
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            opzSta.NomeStampante = s.nome;
            opzSta.NomePorta = s.porta;
            return {};
        }
    return QStringLiteral("coda di stampa inesistente: ") + nome;
}

// Follows the same precedence as Scegli; for PDF and e-mail output the caller passes the path of
// the PDF it wrote.
QString DestinazioneCbi::Descrizione(const OpzSta& opzSta, const QString& pdfScritto) const
{
    if (png.Attiva())
        return png.cartella;
    if (uscita.usata)
        return uscita.Destinazione();
    if (stampante)
        return QStringLiteral("stampante ") + opzSta.NomeStampante;
    return pdfScritto;
}
