/*
 * Answers printer questions through the print system (CUPS via LibCups): which queues exist, which
 * is the default, where a job will print, and which trays and paper sizes a queue offers. Elenco
 * is the base list that the other lookups search, always case-insensitively. It hides instances
 * and the queues of other sessions, which are recognised by the session name pattern in ctx. The
 * program switches printers only inside ctx: stampanteCorrente and stampanteCambiata are set by
 * ImpostaStampante and reset by RipristinaStampantePredefinita. StampanteDelLavoro reads both.
 * Tray and paper data come from the queue's description file when it has one, and otherwise from
 * its IPP attributes.
 */
#include "Stampanti.h"

#include "CartaStampa.h"
#include "ContestoStampa.h"
#include "LibCups.h"
#include "Messaggi.h"
#include "OpzSta.h"

#include <QFile>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

QString daUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The printer's description file, parsed; nullptr when the queue has none.
struct Ppd {
    // Null when the queue has no description file or the file cannot be parsed; callers then fall
    // back to the IPP attributes.
    ppd_file_t* ppd = nullptr;
    explicit Ppd(const QString& stampante)
    {
        const char* file = LibCups::Api().GetPPD2(CUPS_HTTP_DEFAULT, stampante.toUtf8().constData());
        if (!file)
            return;
        ppd = LibCups::Api().PpdOpenFile(file);
        // The downloaded file is deleted as soon as it has been parsed; only the parsed copy in
        // memory is used.
        QFile::remove(QString::fromLocal8Bit(file));
    }
    ~Ppd()
    {
        if (ppd)
            LibCups::Api().PpdClose(ppd);
    }
    // Copying is disabled so that only one object ever closes the parsed file.
    Ppd(const Ppd&) = delete;
    Ppd& operator=(const Ppd&) = delete;
};

// Values a queue supports for an IPP attribute (printers without a description file).
QStringList Supportati(const QString& stampante, const char* attributo)
{
    QStringList r;
    // Every step frees what it obtained: the info object inside, then the destination. A queue
    // that is not found gives an empty list.
    cups_dest_t* dest = LibCups::Api().GetNamedDest(CUPS_HTTP_DEFAULT, stampante.toUtf8().constData(), nullptr);
    if (!dest)
        return r;
    if (cups_dinfo_t* info = LibCups::Api().CopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* a = LibCups::Api().FindDestSupported(CUPS_HTTP_DEFAULT, dest, info, attributo))
            for (int i = 0; i < LibCups::Api().GetCount(a); ++i)
                r << daUtf8(LibCups::Api().GetString(a, i, nullptr));
        LibCups::Api().FreeDestInfo(info);
    }
    LibCups::Api().FreeDests(1, dest);
    return r;
}

bool contieneCi(const QString& testo, const QString& parte) { return testo.contains(parte, Qt::CaseInsensitive); }

} // namespace

namespace Stampanti {

QList<InfoStampante> Elenco(const ContestoStampa& ctx)
{
    QList<InfoStampante> r;
    cups_dest_t* dests = nullptr;
    const int n = LibCups::Api().GetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        const cups_dest_t& d = dests[i];
        // Instances are skipped so each queue appears once, under its own name.
        if (d.instance)
            continue;
        InfoStampante s;
        s.nome = daUtf8(d.name);
        s.porta = daUtf8(LibCups::Api().GetOption("device-uri", d.num_options, d.options));
        s.driver = daUtf8(LibCups::Api().GetOption("printer-make-and-model", d.num_options, d.options));
        s.predefinita = d.is_default;
        // Queues that belong to another session are left out, so every lookup based on this list
        // ignores them.
        if (StampanteAltraSessione(ctx, s.nome, ctx.sessione))
            continue;
        r << s;
    }
    LibCups::Api().FreeDests(n, dests);
    return r;
}

void ElencoStampanti(const ContestoStampa& ctx, QStringList& nomi, QStringList& porte)
{
    nomi.clear();
    porte.clear();
    for (const InfoStampante& s : Elenco(ctx)) {
        nomi << s.nome;
        porte << s.porta;
    }
}

QString PortaStampante(const ContestoStampa& ctx, const QString& nome, QString& driver)
{
    for (const InfoStampante& s : Elenco(ctx))
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            driver = s.driver;
            return s.porta;
        }
    driver.clear();
    return {};
}

bool StampantePredefinita(const ContestoStampa& ctx, QString& nome, QString& nonElencata, QString& porta)
{
    nome.clear();
    nonElencata.clear();
    porta.clear();
    cups_dest_t* d = LibCups::Api().GetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    // With no default queue, all three outputs stay empty.
    if (!d)
        return false;
    const QString predefinita = daUtf8(d->name);
    porta = daUtf8(LibCups::Api().GetOption("device-uri", d->num_options, d->options));
    LibCups::Api().FreeDests(1, d);
    for (const InfoStampante& s : Elenco(ctx))
        if (s.nome.compare(predefinita, Qt::CaseInsensitive) == 0) {
            nome = s.nome;
            return true;
        }
    // The default exists but is hidden from Elenco (another session's queue). It is still reported
    // here, and porta is already filled in.
    nonElencata = predefinita;
    return false;
}

QString StampanteDelLavoro(const ContestoStampa& ctx, const OpzSta& opz, QString* nonDisponibile)
{
    if (nonDisponibile)
        nonDisponibile->clear();
    const QList<InfoStampante> elenco = Elenco(ctx);
    auto elencata = [&elenco](const QString& nome) {
        for (const InfoStampante& s : elenco)
            if (s.nome.compare(nome, Qt::CaseInsensitive) == 0)
                return s.nome;
        return QString();
    };
    // As the job set-up switches the printer: an options' printer that is not there leaves the current one.
    const QString richiesta = opz.NomeStampante.trimmed();
    // A printer named in the options is used only if it is listed. Otherwise its name goes to
    // nonDisponibile and the lookup continues.
    if (!richiesta.isEmpty()) {
        if (const QString n = elencata(richiesta); !n.isEmpty())
            return n;
        if (nonDisponibile)
            *nonDisponibile = richiesta;
    }
    if (!ctx.stampanteCorrente.isEmpty())
        return elencata(ctx.stampanteCorrente);
    // The system's default queue, as the printer output takes it (even one of another session).
    cups_dest_t* d = LibCups::Api().GetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!d)
        return {};
    const QString predefinita = daUtf8(d->name);
    LibCups::Api().FreeDests(1, d);
    return predefinita;
}

QString DescrStampanteAttuale(const ContestoStampa& ctx, const OpzSta& opz)
{
    // Destinations other than the printer describe themselves.
    if (opz.StaVid != OpzSta::Stampante)
        return opz.DescrDestinazione();
    QString nonDisponibile;
    const QString stampante = StampanteDelLavoro(ctx, opz, &nonDisponibile);
    QString s;
    if (opz.BoolOpz(QStringLiteral("PdfAutomAbil")))
        // The job becomes the PDF file only: nothing goes to the printer.
        s = stampante.isEmpty() ? QStringLiteral("Pdf automatico")
                                : QStringLiteral("Pdf automatico (al posto di %1)").arg(stampante);
    else if (Elenco(ctx).isEmpty())
        s = QStringLiteral("nessuna stampante disponibile: la stampa va in un file PDF");
    else if (stampante.isEmpty())
        s = QStringLiteral("nessuna stampante predefinita");
    else
        s = stampante;
    if (!nonDisponibile.isEmpty())
        s += QStringLiteral(" (%1 non disponibile)").arg(nonDisponibile);
    const int cassetto = opz.ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt();
    // The tray is not mentioned for the automatic PDF, since nothing reaches the printer.
    if (cassetto != 0 && !opz.BoolOpz(QStringLiteral("PdfAutomAbil")))
        s += QStringLiteral(" - Cassetto %1").arg(cassetto);
    return s;
}

void RipristinaStampantePredefinita(ContestoStampa& ctx)
{
    // Nothing to undo unless ImpostaStampante switched the printer.
    if (!ctx.stampanteCambiata)
        return;
    QString nome, nonElencata, porta;
    StampantePredefinita(ctx, nome, nonElencata, porta);
    // Empty = the system's default queue, whatever it is named now.
    ctx.stampanteCorrente = nome;
}

QString DiagnosiServer()
{
    cups_dest_t* dests = nullptr;
    const int n = LibCups::Api().GetDests2(CUPS_HTTP_DEFAULT, &dests);
    const ipp_status_t stato = LibCups::Api().LastError();
    LibCups::Api().FreeDests(n, dests);
    // Any queue means the server answered, so there is nothing to report.
    if (n > 0)
        return {};
    // libcups reports a missing server with whatever errno the socket left ("Bad file
    // descriptor"): say what it means instead.
    if (stato > IPP_STATUS_OK_EVENTS_COMPLETE && stato != IPP_STATUS_ERROR_NOT_FOUND)
        return QStringLiteral("Nessun server di stampa in esecuzione (CUPS su %1)")
            .arg(daUtf8(LibCups::Api().Server()));
    return QStringLiteral("Nessuna stampante installata (server di stampa CUPS su %1)")
        .arg(daUtf8(LibCups::Api().Server()));
}

QList<Voce> Cassetti(const QString& stampante)
{
    QList<Voce> r;
    Ppd p(stampante);
    // When a description file exists its answer is final: a file without "InputSlot" gives no
    // trays, and no IPP fallback is tried.
    if (p.ppd) {
        if (ppd_option_t* o = LibCups::Api().PpdFindOption(p.ppd, "InputSlot"))
            for (int i = 0; i < o->num_choices; ++i)
                r << Voce { i + 1, daUtf8(o->choices[i].choice), daUtf8(o->choices[i].text) };
        return r;
    }
    const QStringList fonti = Supportati(stampante, "media-source");
    for (int i = 0; i < fonti.size(); ++i)
        r << Voce { i + 1, fonti[i], fonti[i] };
    return r;
}

QList<Voce> FormatiCarta(const QString& stampante)
{
    QList<Voce> r;
    Ppd p(stampante);
    QStringList nomi, descr;
    if (p.ppd) {
        if (ppd_option_t* o = LibCups::Api().PpdFindOption(p.ppd, "PageSize"))
            for (int i = 0; i < o->num_choices; ++i) {
                nomi << daUtf8(o->choices[i].choice);
                descr << daUtf8(o->choices[i].text);
            }
    } else {
        // The IPP attributes give only media keywords, so each name doubles as its description.
        nomi = descr = Supportati(stampante, "media");
    }
    for (int i = 0; i < nomi.size(); ++i)
        if (const int n = CartaStampa::NumeroDaMedia(nomi[i]))
            r << Voce { n, nomi[i], descr[i] };
    return r;
}

bool InfoCarta(const QString& stampante, QList<Voce>& formati, QString& attuale)
{
    formati.clear();
    attuale.clear();
    {
        Ppd p(stampante);
        if (p.ppd) {
            if (ppd_option_t* o = LibCups::Api().PpdFindOption(p.ppd, "PageSize"))
                attuale = daUtf8(o->defchoice);
            formati = FormatiCarta(stampante);
            return true;
        }
    }
    cups_dest_t* dest = LibCups::Api().GetNamedDest(CUPS_HTTP_DEFAULT, stampante.toUtf8().constData(), nullptr);
    if (!dest)
        return false;
    // True only once the queue's IPP information has been obtained; a queue that cannot be found
    // gives false with empty outputs.
    bool ok = false;
    if (cups_dinfo_t* info = LibCups::Api().CopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        ok = true;
        if (ipp_attribute_t* a = LibCups::Api().FindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media"))
            attuale = daUtf8(LibCups::Api().GetString(a, 0, nullptr));
        LibCups::Api().FreeDestInfo(info);
    }
    LibCups::Api().FreeDests(1, dest);
    if (ok)
        formati = FormatiCarta(stampante);
    return ok;
}

QString NomeCassetto(const QString& stampante, int numero)
{
    // Zero stands for "no tray chosen" and has no name.
    if (numero <= 0)
        return {};
    const QList<Voce> c = Cassetti(stampante);
    return numero <= c.size() ? c[numero - 1].nome : QString();
}

QString SuffissoSessione(const ContestoStampa& ctx, int sessione)
{
    QString s = ctx.modelloSessione;
    // Example: with the pattern "-S%§", session 3 gives "-S3".
    return s.replace(QStringLiteral("%§"), QString::number(sessione));
}

QString NomeStampanteSessione(const ContestoStampa& ctx, const QString& nome)
{
    // Session 1, or an empty pattern, leaves names unchanged. NomeStampanteModello below is the
    // exact inverse: "Laser-S%§" and "Laser-S3" map to each other in session 3.
    if (ctx.sessione < 2 || ctx.modelloSessione.isEmpty())
        return nome;
    QString r = nome;
    return r.replace(ctx.modelloSessione, SuffissoSessione(ctx, ctx.sessione));
}

QString NomeStampanteModello(const ContestoStampa& ctx, const QString& nome)
{
    if (ctx.sessione < 2 || ctx.modelloSessione.isEmpty())
        return nome;
    QString r = nome;
    return r.replace(SuffissoSessione(ctx, ctx.sessione), ctx.modelloSessione);
}

bool StampanteAltraSessione(const ContestoStampa& ctx, const QString& nome, int sessione)
{
    if (ctx.modelloSessione.isEmpty() || ctx.sessione < 2 || nome.trimmed().isEmpty())
        return false;
    // Sessions 2 to 30 are checked, skipping the caller's own. A name containing any other
    // session's suffix counts as foreign.
    for (int t = 2; t <= 30; ++t)
        if (t != sessione && contieneCi(nome, SuffissoSessione(ctx, t)))
            return true;
    return false;
}

bool CercaStampante(ContestoStampa& ctx, QString& nome, OpzSta& opz, bool ricarica)
{
    // Reload mode applies only to the printer the options already hold; any other name makes it
    // return false at once.
    if (ricarica) {
        if (nome.compare(opz.NomeStampante, Qt::CaseInsensitive) != 0)
            return false;
        QString v;
        if (ctx.LeggiIni)
            ctx.LeggiIni(opz.SezioneIni, QStringLiteral("NomeStampante"), QString(), v);
        nome = v.trimmed();
        // A blank stored name means the system default. If that default is hidden, its name is
        // kept anyway so the options still name a printer.
        if (nome.isEmpty()) {
            QString predefinita, nonElencata, porta;
            StampantePredefinita(ctx, predefinita, nonElencata, porta);
            opz.NomeStampante = predefinita.isEmpty() ? nonElencata : predefinita;
            opz.NomePorta = porta;
            return true;
        }
    }
    for (const InfoStampante& s : Elenco(ctx))
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            opz.NomeStampante = s.nome;
            opz.NomePorta = s.porta;
            // Tray and paper numbers belong to the previous printer's lists, so they are reset to
            // "not chosen" when the printer changes.
            opz.ImpostaValoreOpz(QStringLiteral("NumCassetto"), 2, 0);
            opz.ImpostaValoreOpz(QStringLiteral("NumTipoCarta"), 2, 0);
            return true;
        }
    return false;
}

bool ImpostaStampante(ContestoStampa& ctx, OpzSta& opz, bool mostraMessaggio)
{
    // No printer in the options means there is nothing to switch, so it counts as success.
    if (opz.NomeStampante.trimmed().isEmpty())
        return true;
    for (const InfoStampante& s : Elenco(ctx))
        if (s.nome.compare(opz.NomeStampante, Qt::CaseInsensitive) == 0) {
            ctx.stampanteCorrente = s.nome;
            // Marks the switch so that RipristinaStampantePredefinita knows there is something to
            // undo.
            ctx.stampanteCambiata = true;
            return true;
        }
    // Only the program's printer is ever switched: the user's default stays as it is.
    if (mostraMessaggio && ctx.messaggi) {
        // The message names the printer the job will actually use: the program's current one, or
        // the system default when none is set.
        QString corrente = ctx.stampanteCorrente;
        if (corrente.isEmpty()) {
            QString nonElencata, porta;
            StampantePredefinita(ctx, corrente, nonElencata, porta);
        }
        ctx.messaggi->msgCom(
            QStringLiteral("Impossibile impostare la stampante predefinita\r\nLa stampa verrà fatta su ") + corrente
                + QStringLiteral("\r\nper stampare su ") + opz.NomeStampante
                + QStringLiteral(" uscire dal programma e rientrare"),
            QStringLiteral("&Ok"));
    }
    return false;
}

} // namespace Stampanti
#pragma GCC diagnostic pop
