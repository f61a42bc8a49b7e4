/*
 * Sets up every print job. PreparaStampa gives the job the context's printer, messages, terminal
 * and prefix, works out the no-copies flag and registers the personal fonts. IniParamStampa ties
 * the job to a settings section, points it at the options' printer and tray, and loads margins and
 * spacing. StiliTesta and StiliCorpo define named styles and apply the operator's overrides to
 * them. StampaTesta prints the page header. Settings arrive through the context's LeggiIni and
 * LeggiPersonal callbacks and menu values through ctx.menu; when any of these is absent, defaults
 * or empty texts are used.
 */
#include "UtilStampe.h"

#include "Caratteri.h"
#include "ContestoStampa.h"
#include "Database.h"
#include "ErroreTelvar.h"
#include "FinestraStampaInCorso.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "PdfEmail.h"
#include "Query.h"
#include "Stampa.h"
#include "Stampanti.h"

#include <QLocale>
#include <QSqlDatabase>
#include <limits>

namespace UtilStampe {

namespace {

    // Returns an empty text when there is no menu or the menu throws ErroreTelvar; any other
    // exception still reaches the caller.
    QString valoreMenu(const ContestoStampa& ctx, const char* nome)
    {
        if (!ctx.menu)
            return {};
        try {
            return ctx.menu->LeggiValore(QString::fromLatin1(nome));
        } catch (const ErroreTelvar&) {
            return {};
        }
    }

    // v starts as the default, so with no LeggiIni callback the caller still gets def and a result
    // of 0, which IniParamStampa treats as not found and then tries the general section.
    int leggi(const ContestoStampa& ctx, const QString& sezione, const QString& chiave, const QString& def, QString& v)
    {
        v = def;
        return ctx.LeggiIni ? ctx.LeggiIni(sezione, chiave, def, v) : 0;
    }

    // The check ignores case after trimming: " S " and "Vero" are true, while "1", "si" or "yes"
    // are false.
    bool vero(const QString& v)
    {
        const QString s = v.trimmed().toLower();
        return s == QLatin1String("s") || s == QLatin1String("true") || s == QLatin1String("vero");
    }

    // Only Name, Size and Bold are set, so the other fields of the shared font keep what the
    // caller's object already holds and pass from one style to the next.
    void definisci(Stampa& job, FontStampa& font, const char* stile, const char* nome, double size, bool bold)
    {
        font.Name = QString::fromLatin1(nome);
        font.Size = size;
        font.Bold = bold;
        job.DefinisciStile(QString::fromLatin1(stile), font);
    }

} // namespace

// Returns true for the list "tutti" in any case, or when the terminal is one of the
// comma-separated entries. Example: "T1, T10" becomes "T1, T10,", which splits into "T1", " T10"
// and an empty tail; "T10" matches the trimmed second entry, while "T100" matches none. An empty
// list becomes "," and never matches.
bool NoCopie(const QString& elenco, const QString& terminale)
{
    QString l = elenco.trimmed();
    if (!l.endsWith(QLatin1Char(',')))
        l += QLatin1Char(',');
    // The trailing comma added above lets "Tutti" and "tutti," both be caught by this one
    // comparison.
    if (l.compare(QLatin1String("tutti,"), Qt::CaseInsensitive) == 0)
        return true;
    // Whole names only ("T1," must not match inside "T10,"); blanks after a comma are not part of a name.
    const QString nome = terminale.trimmed();
    const QStringList nomi = l.split(QLatin1Char(','));
    for (const QString& n : nomi)
        if (!n.trimmed().isEmpty() && n.trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Must run before the job's further set-up, because the personal fonts it loads last are the ones
// ApplicaFontPersonali later finds by name through NomeFontPersonale.
void PreparaStampa(ContestoStampa& ctx, Stampa& job)
{
    if (ctx.CreaFinestraInCorso)
        job.setFormStampaInCorso(ctx.CreaFinestraInCorso());
    job.setStampante(ctx.stampanteCorrente);
    job.setMessaggi(ctx.messaggi);
    QString terminale;
    // If the menu cannot give the terminal, the name stays empty and then matches no entry of the
    // no-copies list.
    if (ctx.menu) {
        try {
            terminale = ctx.menu->Terminale();
        } catch (const ErroreTelvar&) {
        }
    }
    job.setNomeTerminale(terminale);
    job.setPrefissoLavoro(ctx.prefissoLavoro);
    // Each page goes to its output and is dropped; only the preview keeps pages, as files.
    job.setConservaPagine(false);
    job.setMostraMessaggi(true);
    job.setStileEtichette(QStringLiteral("CorpoLab"));
    job.setStileCampi(QStringLiteral("CorpoCampo"));
    job.ImpostaParametro(QStringLiteral("UltRigaGrigia"), 12, true);
    job.ImpostaParametro(QStringLiteral("AttendiPdfNoStampa"), 12, true);
    job.ImpostaParametro(QStringLiteral("DirImgEmail"), 12, ctx.dirImmagini);
    // The list is read from the per-user group "Tutti"; without the callback it is empty, so the
    // no-copies flag ends up false.
    const QString elenco
        = ctx.LeggiPersonal ? ctx.LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("NoCopieSta"), {}) : QString();
    ctx.noCopie = NoCopie(elenco, terminale);
    CaricaFontPersonali(ctx, job);
}

// The width is a minimum, not a maximum: 5 gives "FFPers-§-05", 123 gives "FFPers-§-0123", and
// 12345 keeps all five digits.
QString NomeFontPersonale(long progressivo)
{
    return QStringLiteral("FFPers-§-")
        + QStringLiteral("%1").arg(progressivo, progressivo < 100 ? 2 : 4, 10, QLatin1Char('0'));
}

namespace {
    // Without its own connection to the menu database the program asks the menu, one row at a time
    // (the menu answers one row per query).
    void FontPersonaliDalMenu(ContestoStampa& ctx, Stampa& job)
    {
        try {
            // Starting below any possible key makes the first request return the lowest
            // Progressivo. Each later request asks for the first row after the last one seen, so
            // keys 3 and 7 arrive in two requests and the third finds nothing.
            qint64 ultimo = std::numeric_limits<qint64>::min();
            // The loop is capped at 10000 requests, so at most that many fonts are read.
            for (int n = 0; n < 10000; ++n) {
                const auto riga = LeggiDbMenu(*ctx.menu,
                    QStringLiteral("SELECT * FROM StaLasFontPers WHERE Progressivo > %1 ORDER BY Progressivo")
                        .arg(ultimo),
                    QStringLiteral("Progressivo,Nome,Size,Bold,Italic,Strike,Underline"));
                // No row, or a row with fewer than the seven requested fields, ends the walk.
                if (!riga || riga->size() < 7)
                    return;
                ultimo = riga->value(0).toLongLong();
                FontStampa f;
                f.Name = riga->value(1).toString();
                f.Size = riga->value(2).toDouble();
                f.Bold = riga->value(3).toBool();
                f.Italic = riga->value(4).toBool();
                f.Strikethrough = riga->value(5).toBool();
                f.Underline = riga->value(6).toBool();
                // Each font is registered under the same name the database path below would give
                // it.
                job.FontAdd(NomeFontPersonale(ultimo), f);
            }
        } catch (...) {
            // A failure stops the loading: fonts added so far stay registered and an error is
            // reported.
            if (ctx.messaggi)
                ctx.messaggi->MsgErrfrm({}, {}, QString(), QString());
        }
    }
} // namespace

void CaricaFontPersonali(ContestoStampa& ctx, Stampa& job)
{
    // The direct path needs the menu database and a usable connection name. An empty name, or one
    // starting "Err:", falls back to asking the menu row by row; with no menu either, nothing is
    // loaded.
    if (!ctx.dbMenu || ctx.connMenu.trimmed().isEmpty() || ctx.connMenu.startsWith(QLatin1String("Err:"))) {
        if (ctx.menu)
            FontPersonaliDalMenu(ctx, job);
        return;
    }
    Query q;
    QString chiave;
    try {
        // A missing table is not an error: the job simply has no personal fonts.
        if (!ctx.dbMenu->Connessione(ctx.connMenu)
                 .tables()
                 .contains(QStringLiteral("StaLasFontPers"), Qt::CaseInsensitive))
            return;
        chiave = q.ApriQuery(*ctx.dbMenu, ctx.connMenu, QStringLiteral("FontPers"),
            QStringLiteral("Select * from StaLasFontPers") + QStringLiteral(" Order by Progressivo"));
        while (!q.FineQuery(chiave)) {
            FontStampa f;
            f.Name = q.Campo(chiave, QStringLiteral("Nome")).toString();
            // Missing fields take defaults: size 10, every flag false, and Progressivo 0 for the
            // name.
            f.Size = q.Campo(chiave, QStringLiteral("Size"), 10).toDouble();
            f.Bold = q.Campo(chiave, QStringLiteral("Bold"), false).toBool();
            f.Italic = q.Campo(chiave, QStringLiteral("Italic"), false).toBool();
            f.Strikethrough = q.Campo(chiave, QStringLiteral("Strike"), false).toBool();
            f.Underline = q.Campo(chiave, QStringLiteral("Underline"), false).toBool();
            job.FontAdd(NomeFontPersonale(q.Campo(chiave, QStringLiteral("Progressivo"), 0).toLongLong()), f);
            q.RigaSuccessiva(chiave);
        }
        q.ChiudiQuery(chiave);
    } catch (...) {
        if (ctx.messaggi)
            ctx.messaggi->MsgErrfrm({}, {}, QString(), QString());
        // The close has its own try so that a failing close cannot escape after the error message.
        // The key is still empty when the failure came before the query opened.
        try {
            if (!chiave.isEmpty())
                q.ChiudiQuery(chiave);
        } catch (...) {
        }
    }
}

// Each §name§ token is replaced regardless of case; tokens not listed here stay as written.
// DataRov gives year, month and day as eight digits, Data gives day, month and year, DataLong and
// DataAbb use Italian month names in full or abbreviated, and Ora gives hours and minutes as four
// digits.
QString SostituisciSegnaposti(
    const ContestoStampa& ctx, const OpzSta& opz, const QString& modello, const QDateTime& adesso)
{
    const QLocale it(QLocale::Italian, QLocale::Italy);
    QString t = modello;
    auto sost = [&t](const char* nome, const QString& valore) {
        t.replace(QStringLiteral("§") + QString::fromLatin1(nome) + QStringLiteral("§"), valore, Qt::CaseInsensitive);
    };
    QString terminale;
    if (ctx.menu) {
        try {
            terminale = ctx.menu->Terminale();
        } catch (const ErroreTelvar&) {
        }
    }
    // A menu value that cannot be read replaces its token with an empty text.
    sost("Terminale", terminale);
    sost("Login", valoreMenu(ctx, "Login"));
    sost("Gruppo", valoreMenu(ctx, "Gruppo"));
    sost("DescAzie", valoreMenu(ctx, "descazie"));
    sost("CodiceAzie", valoreMenu(ctx, "codiceazie"));
    sost("IdAzienda", valoreMenu(ctx, "idazienda"));
    sost("DescPrg", opz.ValoreOpz(QStringLiteral("StampaDescPrg")).toString());
    sost("Titolo", opz.ValoreOpz(QStringLiteral("StampaCaption")).toString());
    sost("CodSta", opz.SezioneIni);
    const QDate d = adesso.date();
    sost("DataRov", d.toString(QStringLiteral("yyyyMMdd")));
    sost("DataLong", it.toString(d, QStringLiteral("dd MMMM yyyy")));
    sost("DataAbb", it.toString(d, QStringLiteral("dd MMM yyyy")));
    sost("Data", d.toString(QStringLiteral("ddMMyyyy")));
    sost("Ora", adesso.time().toString(QStringLiteral("HHmm")));
    return t;
}

void IniParamStampa(ContestoStampa& ctx, const QString& sezione, Stampa& job, const ParametriMargini& def, int modo)
{
    job.setSezioneStampa(sezione);
    // From this point the job is the context's current job.
    ctx.lavoroCorrente = &job;
    OpzSta* opz = job.OpzioniStampa();
    // With modo 2 or without options, this block is skipped and the printer and tray stay as
    // PreparaStampa set them.
    if (opz && modo != 2) {
        opz->ImpostaValoreOpz(QStringLiteral("EmailPronta"), 12, false); // an e-mail goes with one job only
        // For printer output the printer is switched without a message; for screen output it is
        // switched with one. Other destinations keep the job's printer.
        if (opz->StaVid == OpzSta::Stampante) {
            Stampanti::ImpostaStampante(ctx, *opz, false);
            job.setStampante(ctx.stampanteCorrente);
            // The pattern is read again for every job, so that each job gets a file of its own.
            if (opz->BoolOpz(QStringLiteral("PdfAutomAbil")))
                PdfEmail::PreparaPdfAutomLavoro(ctx, *opz, job);
        } else if (opz->StaVid == OpzSta::Video) {
            Stampanti::ImpostaStampante(ctx, *opz, true);
            job.setStampante(ctx.stampanteCorrente);
        }
        // Tray and paper travel with the job as printer options.
        const int cassetto = opz->ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt();
        // Trays are 1-based, so 0 or less means no tray was chosen.
        if (cassetto > 0) {
            QString stampante = job.Stampante();
            // With no printer on the job, the tray name is looked up on the system default. A tray
            // the printer does not have gives an empty name, and then no InputSlot option is set.
            if (stampante.isEmpty()) {
                QString nonElencata, porta;
                Stampanti::StampantePredefinita(ctx, stampante, nonElencata, porta);
            }
            const QString nome = Stampanti::NomeCassetto(stampante, cassetto);
            if (!nome.isEmpty())
                job.ImpostaOpzioneStampante(QStringLiteral("InputSlot"), nome);
        }
    }
    // modo 1 ends after the printer step, leaving margins, factor and spacing untouched.
    if (modo == 1)
        return;
    // The table order fixes the indexes used below: 0 to 3 are margins, 4 the factor, 5 and 6 the
    // shifts, 7 portrait forcing and 8 line spacing. The defaults are references to def's fields.
    const struct {
        const char* chiave;
        const QString& def;
    } chiavi[] = { { "MrSin", def.MrSin }, { "MrDes", def.MrDes }, { "MrAlt", def.MrAlt }, { "MrBas", def.MrBas },
        { "Fatt", def.Fatt }, { "Dx", def.Dx }, { "Dy", def.Dy }, { "ForzaVert", def.ForzaVert },
        { "Interl", def.Interl } };
    double v[9];
    try {
        for (int i = 0; i < 9; ++i) {
            const QString chiave = QString::fromLatin1(chiavi[i].chiave);
            QString testo;
            // Each key is read from the form's section first. A read returning 0 or less, or an
            // empty text, falls back to the general section, and that second read also starts from
            // the default text.
            if (leggi(ctx, sezione, chiave, chiavi[i].def, testo) <= 0 || testo.isEmpty())
                leggi(ctx, OpzioniStampa::SezioneGenerale, chiave, chiavi[i].def, testo);
            v[i] = OpzioniStampa::ConvertiReale(testo);
        }
    } catch (...) {
        if (job.MostraMessaggi() && ctx.messaggi)
            ctx.messaggi->MsgBox(QStringLiteral("(IniParamStampa) Problemi nei parametri dei margini\r\nnel file di "
                                                "inizializzazione. \r\nUso i valori di default"),
                StileMsg::Critico, QStringLiteral("Errore file ini"));
        for (int i = 0; i < 9; ++i)
            v[i] = OpzioniStampa::ConvertiReale(chiavi[i].def);
    }
    job.setMargineSin(v[0]);
    job.setMargineDes(v[1]);
    job.setMargineAlt(v[2]);
    job.setMargineBas(v[3]);
    job.setFattore(v[4]);
    job.setSpostX(v[5]);
    job.setSpostY(v[6]);
    // The form's options were loaded from the same keys and hold the dialog's latest choice.
    job.setForzaVerticale(opz ? opz->ForzaVert : qint16(OpzioniStampa::ConvertiIntero(QString::number(v[7]))));
    job.setInterlinea(v[8]);
    OpzioniStampa::IniMarginiStampante(ctx, job);
    // This runs after IniMarginiStampante, so the context's factor scales whatever factor the job
    // ends with: 1.2 applied to a factor of 1.5 gives 1.8.
    if (ctx.fattoreVideoStampa > 0)
        job.setFattore(job.Fattore() * ctx.fattoreVideoStampa);
}

FontStampa FontCampo()
{
    // Arial 8, not bold; the other fields keep FontStampa's defaults.
    FontStampa f;
    f.Name = QStringLiteral("arial");
    f.Size = 8;
    f.Bold = false;
    return f;
}

void StiliTesta(ContestoStampa& ctx, Stampa& job, FontStampa& font)
{
    // Four header styles are defined first, then the overrides counted by the "FontPersTes" key
    // are applied on top of them.
    definisci(job, font, "TestaAzienda", "arial", 9, false);
    definisci(job, font, "Titolo", "arial", 9, true);
    definisci(job, font, "TestaData", "arial", 10, false);
    definisci(job, font, "TestaTitolo", "arial", 12, true);
    FontPersonali(ctx, job, QStringLiteral("FontPersTes"));
    // This sets to 0 the parameter PreparaStampa set to true, so whichever of the two runs last
    // decides the value for the job.
    job.ImpostaParametro(QStringLiteral("AttendiPdfNoStampa"), 12, 0);
}

void StiliCorpo(ContestoStampa& ctx, Stampa& job, FontStampa& font)
{
    // CorpoLab and CorpoCampo are the style names PreparaStampa gives the job for labels and
    // fields.
    definisci(job, font, "CorpoLab", "arial", 8, true);
    definisci(job, font, "CorpoLab2", "arial", 10, false);
    // The font is replaced whole here, so the flags that definisci carried over from earlier
    // styles are reset before the remaining body styles.
    font = FontCampo();
    job.DefinisciStile(QStringLiteral("CorpoCampo"), font);
    definisci(job, font, "CorpoLabComp", "arial", 7, true);
    definisci(job, font, "CorpoCampoComp", "arial", 7, false);
    definisci(job, font, "LarghezzaFissa", "Courier New", 8, false);
    FontPersonali(ctx, job, QStringLiteral("FontPersCor"));
}

void FontPersonali(ContestoStampa& ctx, Stampa& job, const QString& chiaveConteggio)
{
    QString v;
    // The count is read from the job's section first. A count below 1 there sends both the count
    // and every override to the general section. Example: a form count of 0 and a general count of
    // 3 apply overrides 1 to 3 from the general section. Below 1 in both sections, nothing is
    // applied.
    QString sezione = job.SezioneStampa();
    leggi(ctx, sezione, chiaveConteggio, QStringLiteral("0"), v);
    long n = OpzioniStampa::ConvertiIntero(v);
    if (n < 1) {
        sezione = OpzioniStampa::SezioneGenerale;
        leggi(ctx, sezione, chiaveConteggio, QStringLiteral("0"), v);
        n = OpzioniStampa::ConvertiIntero(v);
    }
    if (n >= 1)
        ApplicaFontPersonali(ctx, job, sezione, int(n));
}

namespace {

    // A font the settings give a style may be one of another computer (a Windows font carried over,
    // a personal font): when it is not installed here the style keeps its own, and the job says so
    // once for each such font.
    bool Applicabile(ContestoStampa& ctx, Stampa& job, const QString& nome)
    {
        // Fonts already reported are kept on the job as the parameter "CaratteriNonInstallati", so
        // each missing font is announced once per job even if several styles use it. The function
        // still returns false every time the font is missing.
        if (Caratteri::Installato(nome))
            return true;
        const QString chiave = QStringLiteral("CaratteriNonInstallati");
        QStringList detti = job.LeggiParametro(chiave).toStringList();
        if (!detti.contains(nome, Qt::CaseInsensitive)) {
            detti << nome;
            job.ImpostaParametro(chiave, 12, detti);
            if (job.MostraMessaggi() && ctx.messaggi)
                ctx.messaggi->msgCom(QStringLiteral("Il carattere di stampa \"%1\" indicato nelle impostazioni non "
                                                    "è installato: si stampa con il carattere previsto dal programma.")
                                         .arg(nome),
                    QStringLiteral("&Ok"), {}, {}, QStringLiteral("Stampa"));
        }
        return false;
    }

} // namespace

void ApplicaFontPersonali(ContestoStampa& ctx, Stampa& job, const QString& sezione, int quanti)
{
    // For each i from 1, the key CodiceFontCor<i> names a style; a blank name, or a style the job
    // does not have, skips that entry.
    for (int i = 1; i <= quanti; ++i) {
        try {
            QString stile;
            leggi(ctx, sezione, QStringLiteral("CodiceFontCor") + QString::number(i), {}, stile);
            stile = stile.trimmed();
            if (stile.isEmpty())
                continue;
            FontStampaPtr f = job.StileFont(stile);
            if (!f->Esiste)
                continue;
            QString p;
            leggi(ctx, sezione, stile + QStringLiteral("_Progr"), {}, p);
            // Example: TestaTitolo_Progr=5 copies the font registered as "FFPers-§-05" onto
            // TestaTitolo, provided that font is installed.
            if (!p.trimmed().isEmpty()) {
                FontStampaPtr pers = job.StileFont(NomeFontPersonale(OpzioniStampa::ConvertiIntero(p)));
                // If the job has the personal font, the entry ends here whether or not the font is
                // installed. If it does not, the name, size and bold keys below decide instead.
                if (pers->Esiste) {
                    if (Applicabile(ctx, job, pers->Name))
                        f->CopiaDa(*pers);
                    continue;
                }
            }
            QString nome, size, bold;
            leggi(ctx, sezione, stile + QStringLiteral("_Name"), {}, nome);
            leggi(ctx, sezione, stile + QStringLiteral("_Size"), {}, size);
            leggi(ctx, sezione, stile + QStringLiteral("_Bold"), {}, bold);
            // The override goes with its font: a size chosen for another font is left out with it.
            if (!nome.trimmed().isEmpty() && !Applicabile(ctx, job, nome.trimmed()))
                continue;
            if (!nome.trimmed().isEmpty())
                f->Name = nome.trimmed();
            // Only keys that are present change the style; a blank key keeps the value already
            // defined.
            if (!size.trimmed().isEmpty())
                f->Size = OpzioniStampa::ConvertiReale(size);
            if (!bold.trimmed().isEmpty())
                f->Bold = vero(bold);
        } catch (...) {
            // An override that cannot be applied leaves the style as defined.
        }
    }
}

void StampaTesta(ContestoStampa& ctx, Stampa& job, const QString& titolo, int pagina, const QString& data,
    bool nascondiVersione, const QString& suffissoDitta, const QString& suffissoFoglio, const QString& nomeDitta,
    bool rigaVuota, int modoSalto)
{
    const OpzSta* opz = job.OpzioniStampa();
    const OpzSta::Destinazione staVid = opz ? opz->StaVid : OpzSta::Stampante;
    QString versione = QStringLiteral("Corvane ") + valoreMenu(ctx, "versione");
    const QString stampaVersione = ctx.LeggiPersonal
        ? ctx.LeggiPersonal(QStringLiteral("Stampe"), QStringLiteral("StampaVersione"), QStringLiteral("S"))
        : QStringLiteral("S");
    // A hidden version is replaced by blanks of the same length, so the fixed-width layout below
    // keeps its column positions.
    if (nascondiVersione || stampaVersione.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        versione = QString(versione.size(), QLatin1Char(' '));
    const QString studio = valoreMenu(ctx, "studio");
    // Without a studio the text starts at "Ditta: ". A non-empty nomeDitta is used instead of the
    // company name from the menu.
    QString ditta = (studio.isEmpty() ? QString() : QStringLiteral("Studio: ") + studio + QLatin1Char(' '))
        + QStringLiteral("Ditta: ") + (!nomeDitta.isEmpty() ? nomeDitta : valoreMenu(ctx, "ditta.ragsoc"));
    if (!suffissoDitta.isEmpty())
        ditta += QLatin1Char(' ') + suffissoDitta;
    QString testoData = data;
    // An empty data takes the working date from the menu, or today when the menu gives none,
    // written as dd/MM/yyyy (ten characters).
    if (testoData.isEmpty()) {
        QDate lavoro;
        if (ctx.menu) {
            try {
                lavoro = ctx.menu->DataLavoro();
            } catch (const ErroreTelvar&) {
            }
        }
        testoData = (lavoro.isValid() ? lavoro : QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy"));
    }
    const int numero = pagina == 0 ? job.NumeroPagina() : pagina;
    // Page 7 gives "Pag. 007"; pages above 999 keep all their digits.
    const QString nn = QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0'));
    const QString testoPagina = QStringLiteral("Pag. ") + nn;
    // The progress window shows the page number even when the header is skipped below.
    if (FinestraStampaInCorso* f = job.FormStampaInCorso())
        f->ImpostaPagina(nn);

    // modoSalto 1 always skips the header; modoSalto 2 skips it only for file output.
    if (modoSalto == 1 || (modoSalto == 2 && staVid == OpzSta::File))
        return;
    // The column count comes from FisColonne; without options it is 0, and every width computed
    // from it below becomes 0.
    const int w = opz ? opz->FisColonne : 0;
    if (staVid == OpzSta::Fissa) {
        job.ModoTesto(1);
        job.Allineamento(QStringLiteral("S"));
        job.StampaTesto(0, versione);
        job.Allineamento(QStringLiteral("D"));
        // Example: with 80 columns and a version text of 11 characters, the company text is
        // right-aligned in 68 columns.
        job.StampaTesto(w > 0 ? w - int(versione.size() + 1) : 0, ditta);
        job.StampaRiempimento(0, {}, {});
        int larg = 0;
        job.Allineamento(QStringLiteral("S"));
        job.StampaTesto(0, testoData);
        if (w > 0) {
            // With the ten-character date and "Pag. 007" (8 characters), the date is longer, so
            // the centred title gets 80 - 2*11 = 58 columns. A page text at least two characters
            // longer than the date sizes the title from the page text instead and fills the date
            // side with the difference.
            if (testoData.size() > testoPagina.size()) {
                larg = w - 2 * int(testoData.size() + 1);
            } else {
                larg = w - 2 * int(testoPagina.size() + 1);
                if (testoPagina.size() >= testoData.size() + 2)
                    job.StampaRiempimento(
                        int(testoPagina.size() - testoData.size()), QStringLiteral(" "), QStringLiteral(";"));
            }
        }
        job.Allineamento(QStringLiteral("C"));
        job.StampaTesto(larg, titolo);
        job.Allineamento(QStringLiteral("D"));
        // The page text takes the columns from the current position to the line end.
        job.StampaTesto(w > 0 ? w - job.ColonnaCorrente() : 0, testoPagina);
        job.StampaRiempimento(0, {}, {});
        job.StampaRiempimento(0, {}, {});
        return;
    }
    job.ModoTesto(0);
    job.Stile(QStringLiteral("TestaAzienda"));
    job.LimiteSin(0);
    job.LimiteDes(0);
    job.Allineamento(QStringLiteral("S"));
    job.StampaTesto(0, versione);
    // Once the job has stopped, nothing more of the header is printed.
    if (job.StampaFermata())
        return;
    job.Allineamento(QStringLiteral("D"));
    // The sheet suffix is appended after a fixed marker only when the output goes to a
    // spreadsheet; otherwise it is left out.
    if (!suffissoFoglio.trimmed().isEmpty() && OpzioniStampa::StampaSuFoglioElettronico(job))
        ditta += QStringLiteral("§ç^&£") + suffissoFoglio;
    job.StampaTesto(0, ditta);
    job.NuovaRiga();
    if (rigaVuota)
        job.NuovaRiga();
    job.Stile(QStringLiteral("TestaData"));
    job.Allineamento(QStringLiteral("S"));
    job.StampaTesto(0, testoData);
    job.Stile(QStringLiteral("TestaTitolo"));
    job.Allineamento(QStringLiteral("C"));
    job.StampaTesto(0, titolo);
    job.Stile(QStringLiteral("TestaData"));
    job.Allineamento(QStringLiteral("D"));
    job.StampaTesto(0, testoPagina);
    job.NuovaRiga();
}

} // namespace UtilStampe
