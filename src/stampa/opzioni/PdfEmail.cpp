/*
 * Builds and sends the automatic PDF and its e-mail from parameters the menu program keeps.
 * LeggiParPE is the single lookup for every parameter: it checks this run's overrides in
 * ctx.parPE, then the terminal's own value, then the common one. The subject and text come from it
 * too, loaded once per run from the "Appoggio" table. SostituisciEmail and NomeFilePdfAutom share
 * one placeholder table built by valoriComuni. PreparaPdfAutomLavoro chains the steps for a job:
 * it stores the parameters, picks a file name that does not exist yet, creates its folder, hands
 * the file to the job and, when requested, prepares the e-mail.
 */
#include "PdfEmail.h"

#include "ContestoStampa.h"
#include "Database.h"
#include "ErroreTelvar.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "Stampa.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <utility>
#include <vector>

namespace PdfEmail {

namespace {

    // Reads one value from the menu program. A missing menu link or an ErroreTelvar gives an empty
    // string, so callers treat "not set" and "unreachable" alike.
    QString valoreMenu(const ContestoStampa& ctx, const QString& nome)
    {
        if (!ctx.menu)
            return {};
        try {
            return ctx.menu->LeggiValore(nome, {});
        } catch (const ErroreTelvar&) {
            return {};
        }
    }

    // This terminal's name, or empty under the same conditions as valoreMenu. An empty name turns
    // off the per-terminal lookup in LeggiParPETerminale.
    QString terminale(const ContestoStampa& ctx)
    {
        if (!ctx.menu)
            return {};
        try {
            return ctx.menu->Terminale();
        } catch (const ErroreTelvar&) {
            return {};
        }
    }

    // Placeholder name → value, as the job set-up and the e-mail share them.
    std::vector<std::pair<QString, QString>> valoriComuni(const ContestoStampa& ctx, const OpzSta& opz)
    {
        return { { QStringLiteral("Terminale"), terminale(ctx) },
            { QStringLiteral("Login"), valoreMenu(ctx, QStringLiteral("Login")) },
            { QStringLiteral("Gruppo"), valoreMenu(ctx, QStringLiteral("Gruppo")) },
            { QStringLiteral("DescAzie"), valoreMenu(ctx, QStringLiteral("descazie")) },
            { QStringLiteral("CodiceAzie"), valoreMenu(ctx, QStringLiteral("codiceazie")) },
            { QStringLiteral("IdAzienda"), valoreMenu(ctx, QStringLiteral("idazienda")) },
            { QStringLiteral("DescPrg"), opz.ValoreOpz(QStringLiteral("StampaDescPrg")).toString() },
            { QStringLiteral("Titolo"), opz.ValoreOpz(QStringLiteral("StampaCaption")).toString() },
            { QStringLiteral("CodSta"), opz.SezioneIni } };
    }

    // Each name is matched only between two "§" signs and without regard to case. Because of the
    // delimiters, "§Data§" never touches "§DataRov§", so the order of the list does not matter.
    QString sostituisci(QString t, const std::vector<std::pair<QString, QString>>& valori)
    {
        for (const auto& [nome, valore] : valori)
            t.replace(QStringLiteral("§") + nome + QStringLiteral("§"), valore, Qt::CaseInsensitive);
        return t;
    }

    // A value put into a file name: no folder separators, no control characters.
    QString perNomeFile(QString v)
    {
        // Example: "A/B: C" becomes "A_B_ C". Every replaced character becomes "_" rather than
        // being removed, so values keep their length.
        for (QChar& c : v)
            if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c == QLatin1Char(':'))
                c = QLatin1Char('_');
        v = v.trimmed();
        // Leading dots are removed after trimming, so "..x" becomes "x" and a value cannot become
        // a hidden name or a parent-folder step.
        while (v.startsWith(QLatin1Char('.')))
            v.remove(0, 1);
        return v;
    }

    void caricaTesti(ContestoStampa& ctx)
    {
        // The cache is the list itself. After the first call it always holds three entries, even
        // if they are blank, so the table is read and "Dati non trovati" is shown at most once per
        // run.
        if (!ctx.oggettiEmail.isEmpty())
            return;
        QStringList ogg { {}, {}, {} }, txt { {}, {}, {} };
        bool trovato = false;
        try {
            // A connection name starting with "Err:" is treated as a failed connection, so the
            // code moves on to the menu-program branch.
            if (ctx.dbMenu && !ctx.connMenu.trimmed().isEmpty() && !ctx.connMenu.startsWith(QLatin1String("Err:"))) {
                QSqlQuery q(ctx.dbMenu->Connessione(ctx.connMenu));
                q.prepare(QStringLiteral("SELECT Descr1, Descr2, Descr3, Memo1, Memo2, Memo3 FROM Appoggio WHERE "
                                         "Codice = ?"));
                q.addBindValue(QStringLiteral("PdfEmail"));
                if (q.exec() && q.next()) {
                    trovato = true;
                    for (int i = 0; i < 3; ++i) {
                        ogg[i] = q.value(i).toString();
                        txt[i] = q.value(3 + i).toString();
                    }
                }
            } else if (ctx.menu) {
                // Without the menu database here, the menu program answers the query.
                const QString sel = QStringLiteral("SELECT * FROM Appoggio WHERE Codice='PdfEmail'");
                for (int i = 0; i < 3; ++i) {
                    const QString n = QString::number(i + 1);
                    ogg[i] = valoreMenu(ctx, QStringLiteral("GetParamDbMenu§~") + sel + QStringLiteral("§~Descr") + n);
                    txt[i] = valoreMenu(ctx, QStringLiteral("GetParamDbMenu§~") + sel + QStringLiteral("§~Memo") + n);
                    // In this branch a row counts as found when any of the six fields is
                    // non-empty. A row whose fields are all blank is therefore reported as
                    // missing.
                    trovato = trovato || !ogg[i].isEmpty() || !txt[i].isEmpty();
                }
            }
        } catch (...) {
            // Any exception leaves the texts as they were read so far and shows the not-found
            // message; the texts are still cached.
            trovato = false;
        }
        if (!trovato && ctx.messaggi)
            ctx.messaggi->msgCom(QStringLiteral("Dati non trovati"), QStringLiteral("&Ok"));
        ctx.oggettiEmail = ogg;
        ctx.testiEmail = txt;
    }

    int numeroTesto(ContestoStampa& ctx)
    {
        // "EmailNumTesto" takes priority; "EmailTipoNum" is used only when it is blank.
        QString n = LeggiParPE(ctx, QStringLiteral("EmailNumTesto"));
        if (n.trimmed().isEmpty())
            n = LeggiParPE(ctx, QStringLiteral("EmailTipoNum"));
        const int v = n.trimmed().toInt();
        // Anything outside 1..3 falls back to the first pair. Example: "2" gives 2, while "5" or
        // "x" gives 1.
        return v >= 1 && v <= 3 ? v : 1;
    }

} // namespace

// The list is built on the first call and shared by every later call.
const QStringList& NomiParametri()
{
    static const QStringList n { QStringLiteral("UsaPdfCreator"), QStringLiteral("UsaPdf995"),
        QStringLiteral("PdfNomeFile"), QStringLiteral("CreatorAutosaveStart"), QStringLiteral("StampeEmail"),
        QStringLiteral("EmailTo1"), QStringLiteral("EmailTo2"), QStringLiteral("EmailTo3"),
        QStringLiteral("EmailToNum"), QStringLiteral("EmailTo"), QStringLiteral("EmailTipoNum"),
        QStringLiteral("EmailNumTesto"), QStringLiteral("EmailTipoInvio"), QStringLiteral("EmailInd"),
        QStringLiteral("EmailCentro"), QStringLiteral("EmailReplay"), QStringLiteral("EmailSMTPtipo"),
        QStringLiteral("EmailServerSMTP"), QStringLiteral("EmailNumPorta"), QStringLiteral("EmailLogin"),
        QStringLiteral("EmailPwd"), QStringLiteral("EmailUsaSSL"), QStringLiteral("EmailFileCA"),
        QStringLiteral("EmailDirStunnel"), QStringLiteral("EmailPersOggetto"), QStringLiteral("EmailFileLog"),
        QStringLiteral("EmailFlagNotifica"), QStringLiteral("EmailLogSee") };
    return n;
}

QString NomePerTerminale(const QString& terminale, const QString& nome)
{
    return QStringLiteral("Terminale.") + terminale + QLatin1Char('.') + nome;
}

QString LeggiParPEComune(ContestoStampa& ctx, const QString& nome) { return valoreMenu(ctx, nome); }

QString LeggiParPETerminale(ContestoStampa& ctx, const QString& nome)
{
    // Without a terminal name nothing is read, so LeggiParPE goes straight to the common value.
    const QString t = terminale(ctx);
    return t.isEmpty() ? QString() : valoreMenu(ctx, NomePerTerminale(t, nome));
}

QString LeggiParPE(ContestoStampa& ctx, const QString& nome)
{
    // These two names are not stored parameters: they are routed to the cached "Appoggio" texts
    // using the current text number.
    if (nome.compare(QLatin1String("EmailTesto"), Qt::CaseInsensitive) == 0)
        return TestoAppoggio(ctx, numeroTesto(ctx), false);
    if (nome.compare(QLatin1String("EmailOggetto"), Qt::CaseInsensitive) == 0)
        return TestoAppoggio(ctx, numeroTesto(ctx), true);
    const auto leggi = [&ctx](const QString& n) {
        // Run overrides are keyed in lower case, as PreparaEmail inserts them, so the lookup is
        // case-insensitive.
        const auto it = ctx.parPE.constFind(n.toLower());
        if (it != ctx.parPE.constEnd())
            return *it;
        const QString t = LeggiParPETerminale(ctx, n);
        // An empty terminal value counts as unset, so the common value is used.
        return !t.isEmpty() ? t : valoreMenu(ctx, n);
    };
    QString v = leggi(nome);
    // A blank address is returned as is, without the display-name wrapper.
    if ((nome.compare(QLatin1String("EmailInd"), Qt::CaseInsensitive) == 0
            || nome.compare(QLatin1String("EmailReplay"), Qt::CaseInsensitive) == 0)
        && !v.trimmed().isEmpty()) {
        const QString tipo = leggi(QStringLiteral("EmailTipoInvio")).trimmed().toUpper();
        // Example: with "EmailTipoInvio" empty and "EmailCentro" = Office, "x@y" becomes "Office"
        // <x@y>. The wrapper is not added when the method is "S" or "E".
        if (tipo != QLatin1String("S") && tipo != QLatin1String("E"))
            v = QLatin1Char('"') + leggi(QStringLiteral("EmailCentro")) + QStringLiteral("\" <") + v.trimmed()
                + QLatin1Char('>');
    }
    return v;
}

bool PdfAutomDisponibile(ContestoStampa& ctx)
{
    // The check trims the value and ignores case, so " s " also enables the automatic PDF.
    for (const char* n : { "UsaPdfCreator", "UsaPdf995" })
        if (LeggiParPE(ctx, QString::fromLatin1(n)).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString DestinatarioConfigurato(ContestoStampa& ctx)
{
    const QString to = LeggiParPE(ctx, QStringLiteral("EmailTo")).trimmed();
    if (!to.isEmpty())
        return to;
    const int n = LeggiParPE(ctx, QStringLiteral("EmailToNum")).trimmed().toInt();
    // Example: "EmailTo" blank and "EmailToNum" = 2 reads "EmailTo2". A number outside 1..3 gives
    // no recipient.
    return n >= 1 && n <= 3 ? LeggiParPE(ctx, QStringLiteral("EmailTo") + QString::number(n)).trimmed() : QString();
}

QString TestoAppoggio(ContestoStampa& ctx, int numero, bool oggetto)
{
    // Loads the cache first, so even an out-of-range number triggers the one-time read.
    caricaTesti(ctx);
    if (numero < 1 || numero > 3)
        return {};
    return (oggetto ? ctx.oggettiEmail : ctx.testiEmail).value(numero - 1);
}

QString SostituisciEmail(
    ContestoStampa& ctx, const OpzSta& opz, const QString& testo, bool oggetto, const QDateTime& adesso)
{
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QDate d = adesso.date();
    QString t = testo;
    // "§PersOgg§" is expanded first, so any placeholders inside the custom subject are replaced by
    // the pass below.
    t.replace(QStringLiteral("§PersOgg§"), LeggiParPE(ctx, QStringLiteral("EmailPersOggetto")), Qt::CaseInsensitive);
    auto valori = valoriComuni(ctx, opz);
    valori.emplace_back(QStringLiteral("Data"), d.toString(QStringLiteral("dd/MM/yyyy")));
    valori.emplace_back(QStringLiteral("DataRov"), d.toString(QStringLiteral("yyyyMMdd")));
    valori.emplace_back(QStringLiteral("DataLong"), it.toString(d, QStringLiteral("dd/MMMM/yyyy")));
    valori.emplace_back(QStringLiteral("DataAbb"), it.toString(d, QStringLiteral("dd/MMM/yyyy")));
    // The subject gets the time with a colon (HH:mm); the text gets it without one (HHmm, under
    // "OraRid").
    if (oggetto)
        valori.emplace_back(QStringLiteral("Ora"), adesso.time().toString(QStringLiteral("HH:mm")));
    else
        valori.emplace_back(QStringLiteral("OraRid"), adesso.time().toString(QStringLiteral("HHmm")));
    return sostituisci(t, valori);
}

QString NomeFilePdfAutom(ContestoStampa& ctx, const OpzSta& opz, const QString& modello, const QDateTime& adesso)
{
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QDate d = adesso.date();
    QString m = modello.trimmed();
    // Backslashes are turned into "/" before the folder checks, so a Windows-style pattern ending
    // in "\" is treated as a folder.
    m.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString nomePredefinito = QStringLiteral("§CodSta§_§DataRov§_§OraSec§.pdf");
    // An empty pattern uses a subfolder of the documents folder. A folder, whether it ends in "/"
    // or exists on disk, gets the default name "§CodSta§_§DataRov§_§OraSec§.pdf" appended.
    if (m.isEmpty())
        m = documenti + QStringLiteral("/Telvar PDF/") + nomePredefinito;
    else if (m.endsWith(QLatin1Char('/')) || QFileInfo(m).isDir())
        m = m + (m.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + nomePredefinito;
    if (m.startsWith(QLatin1String("~/")))
        m = QDir::homePath() + m.mid(1);
    // Never the current folder: a relative pattern is taken from the documents folder.
    if (QFileInfo(m).isRelative())
        m = documenti + QLatin1Char('/') + m;
    auto valori = valoriComuni(ctx, opz);
    for (auto& [n, v] : valori)
        v = perNomeFile(v);
    valori.emplace_back(QStringLiteral("Data"), d.toString(QStringLiteral("ddMMyyyy")));
    valori.emplace_back(QStringLiteral("DataRov"), d.toString(QStringLiteral("yyyyMMdd")));
    valori.emplace_back(QStringLiteral("DataLong"), it.toString(d, QStringLiteral("dd MMMM yyyy")));
    valori.emplace_back(QStringLiteral("DataAbb"), it.toString(d, QStringLiteral("dd MMM yyyy")));
    valori.emplace_back(QStringLiteral("Ora"), adesso.time().toString(QStringLiteral("HHmm")));
    valori.emplace_back(QStringLiteral("OraSec"), adesso.time().toString(QStringLiteral("HHmmss")));
    m = sostituisci(m, valori);
    // ".pdf" is appended only if missing, so "report" and "report.PDF" both end in a PDF
    // extension. The insert below relies on this to place numbers before the last four characters.
    if (!m.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        m += QStringLiteral(".pdf");
    // "§Prog§": the first number that gives a new file; without it a number is added when needed.
    const bool conProg = m.contains(QStringLiteral("§Prog§"), Qt::CaseInsensitive);
    // Without "§Prog§", the first try uses the plain name and later tries add "_2", "_3", and so
    // on, so "report.pdf" becomes "report_2.pdf". With it, the number is padded to three digits:
    // 001, 002, and so on.
    for (int n = 1; n < 100000; ++n) {
        QString c = m;
        if (conProg)
            c.replace(
                QStringLiteral("§Prog§"), QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), Qt::CaseInsensitive);
        else if (n > 1)
            c.insert(c.size() - 4, QStringLiteral("_%1").arg(n));
        if (!QFileInfo::exists(c))
            return QDir::cleanPath(c);
    }
    return QDir::cleanPath(m);
}

void ImpostaPdfAutom(ContestoStampa& ctx, OpzSta& opz)
{
    opz.ImpostaValoreOpz(QStringLiteral("PdfNomeFile"), 12, LeggiParPE(ctx, QStringLiteral("PdfNomeFile")));
    // Hands the print component both initialisation files and the three PDF-printer parameters in
    // this fixed order.
    opz.ImpostaValoreOpz(QStringLiteral("PdfAutomImpPar"), 12,
        QStringList { ctx.fileIni, ctx.fileIniComune, LeggiParPE(ctx, QStringLiteral("UsaPdfCreator")),
            LeggiParPE(ctx, QStringLiteral("CreatorAutosaveStart")), LeggiParPE(ctx, QStringLiteral("UsaPdf995")) });
}

QString TestoDatiMancanti(
    const QString& login, bool pwd, const QString& server, const QString& to, const QString& toTemp)
{
    // The password itself never appears in the message; only whether it is filled in is shown.
    return QStringLiteral("Mancano dati necessari per l'invio dell'email\r\n - Login: ") + login
        + QStringLiteral(" - pwd compilata: ") + (pwd ? QStringLiteral("Sì") : QStringLiteral("No"))
        + QStringLiteral(" - SMTP: ") + server + QStringLiteral(" - Emailto: ") + to + QStringLiteral(" - Ind.Temp: ")
        + toTemp;
}

bool PreparaEmail(ContestoStampa& ctx, OpzSta& opz, const QDateTime& adesso)
{
    // Cleared first, so every early return leaves the e-mail switched off for this job.
    opz.ImpostaValoreOpz(QStringLiteral("EmailPronta"), 12, false);
    if (!opz.BoolOpz(QStringLiteral("EmailInvia")))
        return false;
    QString login = LeggiParPE(ctx, QStringLiteral("EmailLogin")).trimmed();
    QString pwd = LeggiParPE(ctx, QStringLiteral("EmailPwd"));
    const QString server = LeggiParPE(ctx, QStringLiteral("EmailServerSMTP")).trimmed();
    const QString to = DestinatarioConfigurato(ctx);
    const QString toTemp = opz.ValoreOpz(QStringLiteral("EmailToTemp")).toString().trimmed();
    // The login prompt comes first where the program can ask (RichDatiEmail, ChiediEmailLogPwd).
    if ((login.isEmpty() || pwd.isEmpty()) && !server.isEmpty() && (!to.isEmpty() || !toTemp.isEmpty())
        && ctx.ChiediLoginEmail) {
        QString l = login, p = pwd;
        // Cancelling, or leaving either field blank, ends the preparation with a message. The
        // values typed in are not stored in that case.
        if (!ctx.ChiediLoginEmail(l, p) || l.trimmed().isEmpty() || p.isEmpty()) {
            if (ctx.messaggi)
                ctx.messaggi->msgCom(
                    QStringLiteral("Login o password non valida per spedizione email"), QStringLiteral("&Ok"));
            return false;
        }
        login = l.trimmed();
        pwd = p;
        // Kept for the run only (as the dialog's prompt keeps them): the next job does not ask again.
        ctx.parPE.insert(QStringLiteral("emaillogin"), login);
        ctx.parPE.insert(QStringLiteral("emailpwd"), pwd);
    }
    // The temporary address alone is enough as a recipient.
    if (login.isEmpty() || pwd.isEmpty() || server.isEmpty() || (to.isEmpty() && toTemp.isEmpty())) {
        if (ctx.messaggi)
            ctx.messaggi->msgCom(TestoDatiMancanti(login, !pwd.isEmpty(), server, to, toTemp), QStringLiteral("&Ok"));
        return false;
    }
    const auto metti
        = [&opz](const char* nome, const QVariant& v) { opz.ImpostaValoreOpz(QString::fromLatin1(nome), 12, v); };
    metti("EmailTesto", SostituisciEmail(ctx, opz, LeggiParPE(ctx, QStringLiteral("EmailTesto")), false, adesso));
    metti("EmailOggetto", SostituisciEmail(ctx, opz, LeggiParPE(ctx, QStringLiteral("EmailOggetto")), true, adesso));
    // A temporary address set for this job replaces the configured recipient.
    metti("EmailDestinatario", toTemp.isEmpty() ? to : toTemp);
    for (const char* n : { "EmailTipoInvio", "EmailFileLog", "EmailInd", "EmailCentro", "EmailSMTPtipo",
             "EmailServerSMTP", "EmailReplay", "EmailFlagNotifica", "EmailUsaSSL", "EmailFileCA", "EmailDirStunnel",
             "EmailNumPorta", "EmailLogSee" })
        metti(n, LeggiParPE(ctx, QString::fromLatin1(n)));
    metti("EmailLogin", login);
    metti("EmailPwd", pwd);
    // Set only after every field has been written, so the component never sees "EmailPronta" true
    // with partial data.
    metti("EmailPronta", true);
    return true;
}

void PreparaPdfAutomLavoro(ContestoStampa& ctx, OpzSta& opz, Stampa& job)
{
    // Reset before anything else, so a job without "EmailInvia" does not inherit a previous job's
    // ready e-mail.
    opz.ImpostaValoreOpz(QStringLiteral("EmailPronta"), 12, false);
    ImpostaPdfAutom(ctx, opz);
    // The raw pattern stored just above is turned into the final file name, which then replaces
    // the pattern in the options.
    const QString file = NomeFilePdfAutom(ctx, opz, opz.ValoreOpz(QStringLiteral("PdfNomeFile")).toString());
    opz.ImpostaValoreOpz(QStringLiteral("PdfNomeFile"), 12, file);
    // Creates the whole folder chain the name may include, such as the documents subfolder for an
    // empty pattern.
    QDir().mkpath(QFileInfo(file).absolutePath());
    job.setFilePdf(file);
    job.ImpostaParametro(QStringLiteral("AttivaPdfAutom"), 12, true);
    if (job.LeggiParametro(QStringLiteral("AttivaPdfAutom")).toBool() && opz.BoolOpz(QStringLiteral("EmailInvia")))
        PreparaEmail(ctx, opz);
}

} // namespace PdfEmail
