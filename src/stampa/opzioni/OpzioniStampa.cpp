/*
 * Loads, saves and adjusts a form's print options (OpzSta) through the print context. One table
 * pairs each option key with a function that turns the record into stored text and a function that
 * parses that text back. IniOpzSta reads every key from the form's section and falls back to the
 * general "Opzioni Stampa" section. FormeSalvate lists what should be written. Numbers accept a
 * comma as the decimal separator, and text that does not parse counts as 0. Other helpers apply
 * per-printer margin corrections to a job, hand copies to the printer job and warn when no usable
 * default printer exists.
 */
#include "OpzioniStampa.h"

#include "ContestoStampa.h"
#include "Database.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "PdfEmail.h"
#include "Stampa.h"
#include "Stampanti.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace OpzioniStampa {

const QString SezioneGenerale = QStringLiteral("Opzioni Stampa");

// Trims the text, turns ',' into '.' and parses it, e.g. " 2,5 " gives 2.5 and "abc" gives 0.
double ConvertiReale(const QString& testo)
{
    QString t = testo.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// Rounds half away from zero: 2.5 gives 3, -2.5 gives -3 and 1.4 gives 1.
long ConvertiIntero(const QString& testo)
{
    const double v = ConvertiReale(testo);
    return long(v < 0 ? v - 0.5 : v + 0.5);
}

namespace {

    // Parses like ConvertiReale but also reports whether the text was a number, so callers can
    // tell "0" from non-numeric text; *v gets 0 when parsing fails.
    bool numero(const QString& t, double* v = nullptr)
    {
        QString s = t.trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (v)
            *v = d;
        return ok;
    }

    // Booleans are stored as -1 for true and 0 for false.
    QString bool01(bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); }

    // One key of the options: how it is stored and read back.
    struct Chiave {
        const char* nome;
        // Text written to the file for this option; an empty result is reported as absent by
        // FormeSalvate.
        std::function<QString(const ContestoStampa&, const OpzSta&)> salva;
        // Parses the text read from the files into the record.
        std::function<void(const ContestoStampa&, OpzSta&, const QString&)> carica;
        bool soloLettura = false; // read from the files, never written back
    };

    // Built once on first call; its order is the order in which IniOpzSta reads the keys and
    // FormeSalvate lists them.
    const std::vector<Chiave>& chiavi()
    {
        using C = ContestoStampa;
        static const std::vector<Chiave> k = {
            { "StaVid", [](const C&, const OpzSta& o) { return QString::number(o.StaVid); },
                [](const C&, OpzSta& o, const QString& v) { o.StaVid = OpzSta::Destinazione(ConvertiIntero(v)); } },
            { "NomeStampante",
                [](const C& c, const OpzSta& o) { return Stampanti::NomeStampanteModello(c, o.NomeStampante); },
                [](const C& c, OpzSta& o, const QString& v) {
                    // Loading and saving pass the name through different Stampanti conversions, so
                    // the text in the file need not equal the name held in the record.
                    o.NomeStampante = Stampanti::NomeStampanteSessione(c, v.trimmed());
                } },
            { "NomePorta", [](const C&, const OpzSta& o) { return o.NomePorta; },
                [](const C&, OpzSta& o, const QString& v) { o.NomePorta = v.trimmed(); } },
            { "ForzaVert", [](const C&, const OpzSta& o) { return QString::number(o.ForzaVert); },
                [](const C&, OpzSta& o, const QString& v) { o.ForzaVert = qint16(ConvertiIntero(v)); } },
            { "FileForm", [](const C&, const OpzSta& o) { return QString::number(o.FileForm); },
                [](const C&, OpzSta& o, const QString& v) { o.FileForm = OpzSta::FormatoFile(ConvertiIntero(v)); } },
            { "FileName", [](const C&, const OpzSta& o) { return o.FileName; },
                [](const C&, OpzSta& o, const QString& v) { o.FileName = v.trimmed(); } },
            { "PathDefault", [](const C&, const OpzSta& o) { return o.PathDefault; },
                [](const C&, OpzSta& o, const QString& v) { o.PathDefault = v.trimmed(); } },
            { "SepCampi",
                [](const C&, const OpzSta& o) {
                    // Stored as the character code, e.g. ';' is saved as "59"; an empty separator
                    // is saved as empty text.
                    return o.SepCampi.isEmpty() ? QString() : QString::number(o.SepCampi.at(0).unicode());
                },
                [](const C&, OpzSta& o, const QString& v) {
                    const long n = ConvertiIntero(v);
                    // Codes outside 1..65535, including the 0 that empty text gives, leave no
                    // separator.
                    o.SepCampi = n > 0 && n < 0x10000 ? QString(QChar(char16_t(n))) : QString();
                } },
            { "DelimStr",
                [](const C&, const OpzSta& o) {
                    // An empty delimiter is saved as "-1", which the loader below turns back into
                    // no delimiter because -1 is not positive.
                    return o.DelimStr.isEmpty() ? QStringLiteral("-1") : QString::number(o.DelimStr.at(0).unicode());
                },
                [](const C&, OpzSta& o, const QString& v) {
                    // Unlike SepCampi, non-numeric text is taken literally as its first character,
                    // so both "34" and a literal double quote give the same delimiter.
                    double d = 0;
                    if (!numero(v, &d))
                        o.DelimStr = v.trimmed().left(1);
                    else
                        o.DelimStr = d > 0 && d < 0x10000 ? QString(QChar(char16_t(d))) : QString();
                } },
            { "NumNoForm", [](const C&, const OpzSta& o) { return bool01(o.NumNoForm); },
                [](const C&, OpzSta& o, const QString& v) { o.NumNoForm = ConvertiIntero(v) != 0; } },
            { "RadSepCampo", [](const C&, const OpzSta& o) { return bool01(o.RadSepCampo); },
                [](const C&, OpzSta& o, const QString& v) { o.RadSepCampo = ConvertiIntero(v) != 0; }, true },
            { "Fatt",
                [](const C& c, const OpzSta& o) {
                    // Saved divided by the screen factor because IniOpzSta multiplies the loaded
                    // value by it: Fatt 3 with factor 1.5 is saved as "2.00" and reads back as 3.
                    return c.fattoreVideoStampa > 0 ? QString::number(o.Fatt / c.fattoreVideoStampa, 'f', 2)
                                                    : QString::number(o.Fatt);
                },
                [](const C&, OpzSta& o, const QString& v) { o.Fatt = float(ConvertiReale(v)); } },
            { "MemVid", [](const C&, const OpzSta& o) { return QString::number(o.MemVid); },
                [](const C&, OpzSta& o, const QString& v) { o.MemVid = qint16(ConvertiIntero(v)); } },
            { "FisFileName", [](const C&, const OpzSta& o) { return o.FisFileName; },
                [](const C&, OpzSta& o, const QString& v) { o.FisFileName = v.trimmed(); } },
            { "FisStampante", [](const C&, const OpzSta& o) { return bool01(o.FisStampante); },
                [](const C&, OpzSta& o, const QString& v) {
                    // Takes a number (non-zero means true) or "S" in any case; anything else is
                    // false.
                    double d = 0;
                    o.FisStampante
                        = numero(v, &d) ? d != 0 : v.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
                } },
            { "FisMrAlt", [](const C&, const OpzSta& o) { return QString::number(o.FisMrAlt); },
                [](const C&, OpzSta& o, const QString& v) { o.FisMrAlt = qint16(ConvertiIntero(v)); } },
            { "FisMrBas", [](const C&, const OpzSta& o) { return QString::number(o.FisMrBas); },
                [](const C&, OpzSta& o, const QString& v) { o.FisMrBas = qint16(ConvertiIntero(v)); } },
            { "FisColonne", [](const C&, const OpzSta& o) { return QString::number(o.FisColonne); },
                [](const C&, OpzSta& o, const QString& v) { o.FisColonne = qint16(ConvertiIntero(v)); } },
            { "FisRighe", [](const C&, const OpzSta& o) { return QString::number(o.FisRighe); },
                [](const C&, OpzSta& o, const QString& v) { o.FisRighe = qint16(ConvertiIntero(v)); } },
            { "FisCodIniComp", [](const C&, const OpzSta& o) { return o.FisCodIniComp; },
                [](const C&, OpzSta& o, const QString& v) { o.FisCodIniComp = v.trimmed(); } },
            { "FisCodFinComp", [](const C&, const OpzSta& o) { return o.FisCodFinComp; },
                [](const C&, OpzSta& o, const QString& v) { o.FisCodFinComp = v.trimmed(); } },
            { "FisUtilComp", [](const C&, const OpzSta& o) { return bool01(o.FisUtilComp); },
                [](const C&, OpzSta& o, const QString& v) { o.FisUtilComp = ConvertiIntero(v) != 0; } },
            { "Cassetto",
                [](const C&, const OpzSta& o) {
                    // Tray and paper type are kept as options where 0 means none, which is saved
                    // as empty text.
                    const int n = o.ValoreOpz(QStringLiteral("NumCassetto"), 2).toInt();
                    return n == 0 ? QString() : QString::number(n);
                },
                [](const C&, OpzSta& o, const QString& v) {
                    // Empty or non-numeric text sets 0.
                    o.ImpostaValoreOpz(QStringLiteral("NumCassetto"), 2, int(ConvertiIntero(v)));
                } },
            { "TipoCarta",
                [](const C&, const OpzSta& o) {
                    const int n = o.ValoreOpz(QStringLiteral("NumTipoCarta"), 2).toInt();
                    return n == 0 ? QString() : QString::number(n);
                },
                [](const C&, OpzSta& o, const QString& v) {
                    o.ImpostaValoreOpz(QStringLiteral("NumTipoCarta"), 2, int(ConvertiIntero(v)));
                } },
        };
        return k;
    }

    // Numbers count as true when non-zero; otherwise only "S" in any case is true, so "N", "" and
    // "si" are false.
    bool sn(const QString& v)
    {
        double d = 0;
        if (numero(v, &d))
            return d != 0;
        return v.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    }

    // The S/N form used for the PDF and e-mail keys.
    QString snDa(bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); }

    // Reads a key from the form's section, else (unless excluded) from the general section.
    QString leggiChiave(const ContestoStampa& ctx, const QString& sezione, const QString& chiave,
        const QString& attuale, const QString& esclusioni)
    {
        QString v;
        // A value counts only when LeggiIni reports a positive length and the text is not empty.
        if (ctx.LeggiIni(sezione, chiave, attuale, v) > 0 && !v.isEmpty())
            return v;
        // Exclusions are matched as ",key" anywhere in the list, ignoring case, so each excluded
        // name needs a comma before it, e.g. ",FileName,StaVid".
        if (esclusioni.contains(QLatin1Char(',') + chiave, Qt::CaseInsensitive))
            return attuale;
        // The first read may have left text in v; clearing it keeps that text from being returned
        // when the general section has nothing.
        v.clear();
        ctx.LeggiIni(SezioneGenerale, chiave, attuale, v);
        // An empty or absent general value keeps the current one.
        return v.isEmpty() ? attuale : v;
    }

} // namespace

// Fills opz for one form in this order: printer reset, section name, menu captions, every key in
// the table, PDF and e-mail flags, then the reset fields. The section is the given one, or else
// program key + keySec + suffisso. Any exception stops the sequence part-way, leaves opz partly
// loaded and shows one message. The screen factor is applied afterwards in every case.
void IniOpzSta(ContestoStampa& ctx, OpzSta& opz, const QString& keySec, const QString& sezione, const QString& suffisso,
    const QString& esclusioni, const QString& pdfDefault)
{
    try {
        // Thrown into the catch below, so the user sees the initialisation-file message and opz
        // keeps its values.
        if (!ctx.LeggiIni)
            throw ErroreTelvar(
                5, QStringLiteral("File di inizializzazione non disponibili"), QStringLiteral("IniOpzSta"));
        // Session template; the session number is the start-up's.
        ctx.modelloSessione = ctx.LeggiPersonal
            ? ctx.LeggiPersonal(QStringLiteral("Stampanti"), QStringLiteral("TermSessAggNome"), {})
            : QString();
        // Back to the default printer when the program switched it.
        if (ctx.stampanteCambiata) {
            QString predefinita, nonElencata, porta;
            // When the default is not in the printer list, its name comes back in nonElencata
            // instead of predefinita.
            const bool elencata = Stampanti::StampantePredefinita(ctx, predefinita, nonElencata, porta);
            Stampanti::RipristinaStampantePredefinita(ctx);
            const QString nome = elencata ? predefinita : nonElencata;
            // Checked against this run's session number.
            const bool altra = Stampanti::StampanteAltraSessione(ctx, nome, ctx.sessione);
            if (altra && ctx.messaggi)
                ctx.messaggi->msgCom(QStringLiteral("La stampante (") + nome
                        + QStringLiteral(") predefinita appartiene ad un'altra sessione\r\n"
                                         "Scegliere una stampante o cambiare la stampante predefinita"),
                    QStringLiteral("&Ok"));
            if (!elencata && ctx.messaggi)
                ctx.messaggi->msgCom(
                    QStringLiteral("Nella lista delle stampanti non è disponibile la stampante predefinita ") + nome
                        + QStringLiteral("\r\nUscire dal programma e rientrare per avere impostato la "
                                         "stampante predefinita"),
                    QStringLiteral("&Ok"));
        }
        // The form's section.
        opz.SezioneIni = !sezione.trimmed().isEmpty() ? sezione : ctx.chiaveProgramma + keySec + suffisso;
        // Needs SezioneIni already set and runs before the keys are read.
        LeggiCaptionMenu(ctx, opz, keySec);
        // Every key, from the form's section or the general one.
        for (const Chiave& k : chiavi()) {
            const QString nome = QString::fromLatin1(k.nome);
            // The default is the value the record holds: Fatt as it is, not divided by the
            // screen factor as it is saved (the screen factor below multiplies it once).
            const QString attuale
                = qstrcmp(k.nome, "Fatt") == 0 ? QString::number(double(opz.Fatt), 'g', 9) : k.salva(ctx, opz);
            // Read-only keys are read too. The current value is the fallback, so a key missing
            // from both sections comes back through its salva/carica pair, e.g. an empty SepCampi
            // gives "", then 0, then empty again.
            k.carica(ctx, opz, leggiChiave(ctx, opz.SezioneIni, nome, attuale, esclusioni));
        }
        // 5-6. Automatic PDF and its e-mail.
        const QString defPdf = !pdfDefault.trimmed().isEmpty() ? pdfDefault.trimmed()
                                                               : snDa(opz.BoolOpz(QStringLiteral("PdfAutomAbil")));
        // The file key PdfNomeAutom sets the PdfAutomAbil option.
        opz.ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12,
            sn(leggiChiave(ctx, opz.SezioneIni, QStringLiteral("PdfNomeAutom"), defPdf, esclusioni)));
        // The component writes the PDF itself, but only where a PDF printer is configured: elsewhere
        // the dialog hides the box, so the jobs go to the printer and no e-mail goes with them.
        if (opz.BoolOpz(QStringLiteral("PdfAutomAbil")) && !PdfEmail::PdfAutomDisponibile(ctx))
            opz.ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, false);
        // E-mail is read only while automatic PDF stays on; otherwise it is forced off, so sending
        // never stays on without the PDF.
        if (opz.BoolOpz(QStringLiteral("PdfAutomAbil")))
            opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12,
                sn(leggiChiave(ctx, opz.SezioneIni, QStringLiteral("InviaEmail"),
                    snDa(opz.BoolOpz(QStringLiteral("EmailInvia"))), esclusioni)));
        else
            opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, false);
        // The reset fields.
        opz.Reset1 = 0;
        opz.Reset2.clear();
        opz.Reset3.clear();
        opz.Reset4.clear();
    } catch (...) {
        // Reached on any exception, the missing-files one included; the message appears only when
        // a message sink exists.
        if (ctx.messaggi)
            ctx.messaggi->MsgBox(
                QStringLiteral("(IniOpzSta) Problemi nei parametri \r\nnel file di inizializzazione. \r\n"
                               "Uso i valori di default"),
                StileMsg::Critico, QStringLiteral("Errore file ini"));
    }
    // Screen factor.
    if (ctx.fattoreVideoStampa > 0)
        opz.Fatt = float(opz.Fatt * ctx.fattoreVideoStampa);
}

// Acts only for printer output with a message sink. An empty printer name is replaced by the
// system default. No default at all is reported once per process, with the server diagnosis when
// there is one; a default that belongs to another session is reported on every call. Exceptions
// are swallowed.
void ControllaStampante(ContestoStampa& ctx, const OpzSta& opz)
{
    if (opz.StaVid != OpzSta::Stampante || !ctx.messaggi)
        return;
    // Called from the event loop: a fault of the print system here is said when printing.
    try {
        QString nome = opz.NomeStampante;
        if (nome.isEmpty()) {
            QString nonElencata, porta;
            Stampanti::StampantePredefinita(ctx, nome, nonElencata, porta);
        }
        // Said once per run: every form load would repeat it otherwise.
        static bool senzaStampanteDetto = false;
        if (nome.isEmpty() && !senzaStampanteDetto) {
            senzaStampanteDetto = true;
            // The diagnosis is appended only when it is not empty.
            QString diagnosi = Stampanti::DiagnosiServer();
            ctx.messaggi->MsgBox(
                QStringLiteral("Stampante di default non disponibile\r\nAndare in selezione stampanti per "
                               "scegliere una o impostare la stampante di default da windows")
                    + (diagnosi.isEmpty() ? QString() : QStringLiteral("\r\n") + diagnosi),
                StileMsg::Ok);
        } else if (Stampanti::StampanteAltraSessione(ctx, nome, ctx.sessione)) {
            ctx.messaggi->MsgBox(QStringLiteral("Stampante di default di altra sessione (") + nome
                    + QStringLiteral(")\r\nAndare in selezione stampanti per scegliere quella del "
                                     "computer in uso"),
                StileMsg::Ok);
        }
    } catch (...) {
    }
}

// Key and text pairs to write, in table order, skipping read-only keys. Empty text becomes nullopt
// (e.g. no tray or no separator), so the caller can store the key as absent. The PDF and e-mail
// flags close the list as S/N and are never nullopt.
std::vector<std::pair<QString, std::optional<QString>>> FormeSalvate(const ContestoStampa& ctx, const OpzSta& opz)
{
    std::vector<std::pair<QString, std::optional<QString>>> r;
    for (const Chiave& k : chiavi()) {
        if (k.soloLettura)
            continue;
        const QString v = k.salva(ctx, opz);
        r.emplace_back(QString::fromLatin1(k.nome), v.isEmpty() ? std::nullopt : std::optional<QString>(v));
    }
    r.emplace_back(QStringLiteral("PdfNomeAutom"), snDa(opz.BoolOpz(QStringLiteral("PdfAutomAbil"))));
    r.emplace_back(QStringLiteral("InviaEmail"), snDa(opz.BoolOpz(QStringLiteral("EmailInvia"))));
    return r;
}

// Chooses the printer from the job's options, then the job's printer, then the program's current
// printer, then the system default. With none, or with no file reader, the margins stay as they
// are. The printer name is used as the section that holds the corrections.
void IniMarginiStampante(ContestoStampa& ctx, Stampa& job)
{
    QString stampante = job.OpzioniStampa() ? job.OpzioniStampa()->NomeStampante : QString();
    if (stampante.isEmpty())
        stampante = !job.Stampante().isEmpty() ? job.Stampante() : ctx.stampanteCorrente;
    if (stampante.isEmpty()) {
        QString nonElencata, porta;
        Stampanti::StampantePredefinita(ctx, stampante, nonElencata, porta);
    }
    if (stampante.isEmpty() || !ctx.LeggiIni)
        return;
    // Applies only the change since the last correction. With a previous correction of 2 and a
    // file value of 3, a margin of 10 becomes 11 and 3 is remembered. With no value in the file,
    // the previous correction is removed (10 becomes 8) and 0 is remembered.
    auto correzione = [&](const char* chiave, double& ultima, double valore) {
        QString v;
        if (ctx.LeggiIni(stampante, QString::fromLatin1(chiave), QStringLiteral("0"), v) > 0
            && !v.trimmed().isEmpty()) {
            const double c = ConvertiReale(v);
            valore = valore + c - ultima;
            ultima = c;
        } else {
            valore -= ultima;
            ultima = 0;
        }
        return valore;
    };
    // The last applied corrections travel with the job: a job's margins are read fresh from
    // the files, so each job gets its printer's correction exactly once.
    auto ultima = [&](const QString& nome) { return job.LeggiParametro(nome).toDouble(); };
    // Same order as the setters below: left, right, top, bottom.
    double u[4] = { ultima(QStringLiteral("CorrMrSin")), ultima(QStringLiteral("CorrMrDes")),
        ultima(QStringLiteral("CorrMrAlt")), ultima(QStringLiteral("CorrMrBas")) };
    job.setMargineSin(correzione("MrSin", u[0], job.MargineSin()));
    job.setMargineDes(correzione("MrDes", u[1], job.MargineDes()));
    job.setMargineAlt(correzione("MrAlt", u[2], job.MargineAlt()));
    job.setMargineBas(correzione("MrBas", u[3], job.MargineBas()));
    // Saved on the job so a repeated call applies only the difference.
    job.ImpostaParametro(QStringLiteral("CorrMrSin"), 12, u[0]);
    job.ImpostaParametro(QStringLiteral("CorrMrDes"), 12, u[1]);
    job.ImpostaParametro(QStringLiteral("CorrMrAlt"), 12, u[2]);
    job.ImpostaParametro(QStringLiteral("CorrMrBas"), 12, u[3]);
    // Values of pre-printed forms: kept program-wide.
    const char* mod[4] = { "ModMrSin", "ModMrAlt", "ModColSin", "ModRigheAlt" };
    // Pre-printed values and their corrections live in the context, so the same difference rule
    // carries across jobs.
    for (int i = 0; i < 4; ++i)
        ctx.modValori[i] = correzione(mod[i], ctx.corrMod[i], ctx.modValori[i]);
}

// For printer output, moves the requested copies onto the job and sets the caller's count to 1, so
// that count no longer multiplies them. With noCopie, or with any other output, copie is left as
// it was.
void ImpostaCopie(const ContestoStampa& ctx, int& copie, Stampa& job)
{
    if (ctx.noCopie)
        return;
    const OpzSta* opz = job.OpzioniStampa();
    if (opz && opz->StaVid == OpzSta::Stampante) {
        job.setCopie(copie);
        copie = 1;
    }
}

// A copy switched to direct screen output; the given options are unchanged.
OpzSta OpzioniAVideo(const OpzSta& opz)
{
    OpzSta video = opz;
    video.VideoDiretto = true;
    video.StaVid = OpzSta::Video;
    return video;
}

// True only for file output in Excel format; a job without options gives false.
bool StampaSuFoglioElettronico(const Stampa& job)
{
    const OpzSta* o = job.OpzioniStampa();
    return o && o->StaVid == OpzSta::File && o->FileForm == OpzSta::FormatoExcel;
}

// Looks up the program's menu row by program key and keySec, quoting both for SQLite, and stores
// Caption and DescPrg as options. With no menu, no row or any exception, those options stay as
// they were.
void LeggiCaptionMenu(const ContestoStampa& ctx, OpzSta& opz, const QString& keySec)
{
    if (!ctx.menu)
        return;
    const auto testo = [](const QString& t) { return Gen::ValoreSql(t, 10, DialettoSql::SQLite); };
    try {
        const auto riga = LeggiDbMenu(*ctx.menu,
            QStringLiteral("SELECT * From MenuDett WHERE Chiave=") + testo(ctx.chiaveProgramma)
                + QStringLiteral(" AND ChiaveSec=") + testo(keySec),
            QStringLiteral("Caption,DescPrg"));
        if (!riga)
            return;
        // Read by position, following the column list "Caption,DescPrg".
        opz.ImpostaValoreOpz(QStringLiteral("StampaCaption"), 12, riga->value(0).toString());
        opz.ImpostaValoreOpz(QStringLiteral("StampaDescPrg"), 12, riga->value(1).toString());
    } catch (...) {
        // Without the menu's caption the header shows the report's own title.
    }
}

} // namespace OpzioniStampa
