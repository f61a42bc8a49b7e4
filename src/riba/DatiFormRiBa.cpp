/*
 * Turns the bank receipts form's typed fields into the worker's parameters without any widget.
 * ControllaCampiRiBa checks the fields in form order and fills a RichiestaRiBa. CercaDistinta
 * finds a batch date by number, and LeggiDistinta reads that batch's first row. ParametriLavoro
 * then merges the request, the row's numbering and the "Riba" settings into ParametriRiBa. The
 * file-name helpers build the bank file path from TabRiba and from settings read through a
 * LeggiChiave callback. Every query is held by a QueryAperta guard, so it is closed on return and
 * on throw.
 */
#include "DatiFormRiBa.h"

#include "Database.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "Query.h"

#include <QDateTime>
#include <QDir>

namespace DatiFormRiBa {

namespace {

    // A date column as the engines return it: a date, a date-time or an ISO text.
    QDate DataDaCampo(const QVariant& v)
    {
        if (v.isNull())
            return {};
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        // Text columns are tried first as ISO on their first ten characters, so "yyyy-MM-dd
        // hh:mm:ss" keeps only its date part.
        const QString t = v.toString().trimmed();
        const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
        if (iso.isValid())
            return iso;
        // Any other text goes through Gen::ConvertiData, and its null date becomes an invalid
        // QDate, so callers only need to test isValid().
        const QDate d = Gen::ConvertiData(t);
        return d == Gen::DataNulla() ? QDate() : d;
    }

    // Closes the query however the scope is left.
    struct QueryAperta {
        // The query must outlive the guard. An empty chiave means nothing was opened.
        Query& q;
        QString chiave;
        ~QueryAperta()
        {
            // chiave is assigned only after ApriQuery returns, so if ApriQuery throws there is
            // nothing to close.
            if (chiave.isEmpty())
                return;
            // An exception leaving a destructor during unwinding would call std::terminate.
            try {
                q.ChiudiQuery(chiave);
            } catch (...) {
                // Closing must not hide the error being reported.
            }
        }
    };

} // namespace

// The match is exact after trimming: "rid" or "RID" select RiBa.
bool ModoRid(const QString& letteraJ) { return letteraJ.trimmed() == QLatin1String("Rid"); }

std::optional<ErroreCampiRiBa> ControllaCampiRiBa(
    const CampiRiBa& c, RichiestaRiBa& r, const std::function<QString(CampoRiBa)>& opzione)
{
    auto errore = [](CampoRiBa campo, const QString& testo) {
        return std::optional<ErroreCampiRiBa>(ErroreCampiRiBa { campo, testo });
    };
    // A field as the message names it: its option on the command line, its label on the form.
    auto nome = [&opzione](CampoRiBa campo) {
        // When the caller passes opzione, every field name comes from it. Fields never quoted in a
        // message get an empty label.
        if (opzione)
            return opzione(campo);
        switch (campo) {
        case CampoRiBa::Rid:
            return QStringLiteral("il RID");
        case CampoRiBa::Sepa:
            return QStringLiteral("\"Pres.da regolare in SEPA\"");
        case CampoRiBa::CodRifMitt:
            return QStringLiteral("il codice di riferimento");
        case CampoRiBa::Sdd:
            return QStringLiteral("il file SDD XML");
        case CampoRiBa::B2b:
            return QStringLiteral("\"Schema B2B\"");
        default:
            return QString();
        }
    };
    // A date written day/month/year in full, as the form shows it once typed.
    const QDate data = QDate::fromString(c.dataCrea.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // The text must pass Gen::ConvertiData and also parse as dd/MM/yyyy with a four-digit year, so
    // a two-digit year fails here. Only the command line's message repeats the option and the
    // typed text.
    if (Gen::ConvertiData(c.dataCrea) == Gen::DataNulla() || !data.isValid())
        return errore(CampoRiBa::DataCrea,
            QStringLiteral("Si prega di inserire la data di creazione del dischetto")
                + (opzione ? QStringLiteral(" (%1): %2").arg(opzione(CampoRiBa::DataCrea), c.dataCrea) : QString()));
    const qint64 numero = NumeroDistinta(c.numDistinta);
    // NumeroDistinta gives 0 for text that is not a number, so blank, text, zero and negative
    // batches all stop here.
    if (numero <= 0)
        return errore(CampoRiBa::NumDistinta,
            QStringLiteral("Si prega di inserire il numero della distinta da elaborare")
                + (opzione ? QStringLiteral(" (%1)").arg(opzione(CampoRiBa::NumDistinta)) : QString()));
    // At least one of export and listing is required.
    if (!c.creaFile && !c.stampaTracciato)
        return errore(
            CampoRiBa::Elaborazione, QStringLiteral("Si prega di indicare il tipo di elaborazione da effettuare"));
    // A name is needed only for an export whose name is not composed later from the settings.
    if (c.creaFile && !c.nomeDalleImpostazioni && Gen::Vuoto(c.nomeFile))
        return errore(CampoRiBa::NomeFile, QStringLiteral("Si prega di indicare il nome del file"));
    // The checks run in this order, so B2B without SDD is reported before any conflict between
    // SEPA and SDD.
    if (c.b2b && !c.sdd)
        return errore(
            CampoRiBa::B2b, QStringLiteral("%1 vale solo con %2").arg(nome(CampoRiBa::B2b), nome(CampoRiBa::Sdd)));
    if (c.sdd && c.sepa)
        return errore(CampoRiBa::Sepa,
            QStringLiteral("%1 vale solo per il RID a lunghezza fissa, non con %2")
                .arg(nome(CampoRiBa::Sepa), nome(CampoRiBa::Sdd)));
    // The SEPA Direct Debit file is the RID run's other file kind.
    const bool rid = c.rid || c.sdd;
    // An SDD run counts as RID even with the RID box unticked. When both SEPA and the reference
    // are set, the error points at SEPA.
    if ((c.sepa || !c.codRifMitt.isEmpty()) && !rid)
        return errore(c.sepa ? CampoRiBa::Sepa : CampoRiBa::CodRifMitt,
            QStringLiteral("%1 e %2 valgono solo con %3")
                .arg(nome(CampoRiBa::Sepa), nome(CampoRiBa::CodRifMitt), nome(CampoRiBa::Rid)));

    // The request is written only after every check passes, so a failing check leaves r as it was.
    // r.rid gets the combined flag.
    r.dataCrea = data;
    r.numDistinta = numero;
    r.rid = rid;
    r.sepa = c.sepa;
    r.sdd = c.sdd;
    r.b2b = c.b2b;
    r.codRifMitt = c.codRifMitt;
    r.nomeFile = c.nomeFile;
    r.creaFile = c.creaFile;
    return std::nullopt;
}

qint64 NumeroDistinta(const QString& testo) { return Gen::ConvertiNumero(testo); }

QString SqlCercaDistinta(qint64 numDistinta, int annoLavoro, Database& db, const QString& conn)
{
    // Values are formatted by Gen::ValoreSql in the connection's own dialect. The descending order
    // puts the most recent batch, with a year not after the working year, first.
    const DialettoSql d = db.Dialetto(conn);
    return QStringLiteral("Select Scadenze.DataDist ") + QStringLiteral(" FROM Scadenze ")
        + QStringLiteral(" WHERE Scadenze.NumDist = ") + Gen::ValoreSql(qlonglong(numDistinta), TipoValore::Lungo, d)
        + QStringLiteral(" AND year(Scadenze.DataDist) <= ") + Gen::ValoreSql(annoLavoro, TipoValore::Intero, d)
        + QStringLiteral(" AND Scadenze.BanPresEffetti is not null")
        + QStringLiteral(" ORDER BY Scadenze.DataDist DESC");
}

std::optional<QDate> CercaDistinta(Database& db, const QString& conn, qint64 numDistinta, const QDate& dataLavoro)
{
    Query q;
    QueryAperta a { q, {} };
    a.chiave = q.ApriQuery(
        db, conn, QStringLiteral("CercaDistinta"), SqlCercaDistinta(numDistinta, dataLavoro.year(), db, conn));
    // Only the first row is read. A missing row or an unreadable date both give nullopt.
    if (q.NessunaRiga(a.chiave))
        return std::nullopt;
    const QDate d = DataDaCampo(q.Campo(a.chiave, QStringLiteral("Scadenze.DataDist")));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString SqlLeggiDistinta(qint64 numDistinta, const QDate& dataDist, Database& db, const QString& conn)
{
    const DialettoSql d = db.Dialetto(conn);
    return QStringLiteral("Select Scadenze.DataDist ") + QStringLiteral(",Banche.AzzContaEff")
        + QStringLiteral(",PagTipi.ProgrEffetti") + QStringLiteral(" FROM ((Scadenze ")
        + QStringLiteral(" LEFT JOIN Banche ON Scadenze.BanPresEffetti = Banche.Banca)")
        + QStringLiteral(" LEFT JOIN Pagamenti ON Scadenze.Pagamento = Pagamenti.Pagamento)")
        + QStringLiteral(" LEFT JOIN PagTipi ON Scadenze.PagTipo = PagTipi.PagTipo")
        + QStringLiteral(" WHERE Scadenze.NumDist = ") + Gen::ValoreSql(qlonglong(numDistinta), TipoValore::Lungo, d)
        + QStringLiteral(" AND Scadenze.DataDist = ") + Gen::ValoreSql(dataDist, TipoValore::Data, d)
        + QStringLiteral(" AND Scadenze.BanPresEffetti is not null");
}

std::optional<DistintaTrovata> LeggiDistinta(
    Database& db, const QString& conn, qint64 numDistinta, const QDate& dataDist)
{
    // An invalid date returns nullopt without querying.
    if (!dataDist.isValid())
        return std::nullopt;
    Query q;
    QueryAperta a { q, {} };
    a.chiave
        = q.ApriQuery(db, conn, QStringLiteral("LeggiDistinta"), SqlLeggiDistinta(numDistinta, dataDist, db, conn));
    if (q.NessunaRiga(a.chiave))
        return std::nullopt;
    DistintaTrovata t;
    t.dataDist = DataDaCampo(q.Campo(a.chiave, QStringLiteral("Scadenze.DataDist")));
    t.azzContaEff = q.Campo(a.chiave, QStringLiteral("Banche.AzzContaEff"), QString()).toString();
    // progrEffetti stays a QVariant so that NumerazioneDistinta can tell a null counter from a
    // zero one.
    t.progrEffetti = q.Campo(a.chiave, QStringLiteral("PagTipi.ProgrEffetti"));
    // If the column cannot be read as a date, the date that was asked for is kept.
    if (!t.dataDist.isValid())
        t.dataDist = dataDist;
    return t;
}

Numerazione NumerazioneDistinta(const DistintaTrovata& distinta, qint64 numDistinta, bool creaFile)
{
    Numerazione n;
    bool numero = false;
    // A null counter gives 0 with numero false, and so does text that is not a number. With
    // creaFile, either case throws. For the listing alone, oiOldEffe is then 0.
    const qlonglong progr = distinta.progrEffetti.isNull() ? 0 : distinta.progrEffetti.toLongLong(&numero);
    if (creaFile && !numero)
        throw ErroreTelvar(ErrSenzaProgrEffetti,
            QStringLiteral("Il tipo di pagamento della distinta nr. %1 non ha il numeratore degli "
                           "effetti (PagTipi.ProgrEffetti): impostarlo prima di creare il file")
                .arg(numDistinta),
            QStringLiteral("FrmStaRiBa"));
    // The counter is narrowed to long.
    n.oiOldEffe = static_cast<long>(progr);
    // "s" and "S" both match because of toUpper. Any other value leaves oiNumEffe at 0.
    if (distinta.azzContaEff.toUpper() == QLatin1String("S"))
        n.oiNumEffe = 1;
    return n;
}

QString LeggiNomeRiba(Database& db, const QString& conn)
{
    Query q;
    QueryAperta a { q, {} };
    // Only the first row of TabRiba counts.
    a.chiave = q.ApriQuery(db, conn, QStringLiteral("NomeRiba"), QStringLiteral("Select NomeRiba from TabRiba"));
    if (q.NessunaRiga(a.chiave))
        return {};
    return q.Campo(a.chiave, QStringLiteral("NomeRiba"), QString()).toString();
}

QString NomeFile(const QString& idAzienda, const QString& nomeRiba, qint64 numDistinta, const QString& tipoFile,
    const QString& estensione)
{
    // Any tipoFile other than TipoRid is treated as RiBa.
    const bool rid = tipoFile == TipoRid;
    QString nome = idAzienda;
    // For example, company "01" with NomeRiba "D" gives "01D0037" for RID batch 37 and "01R12345"
    // for RiBa batch 12345. A negative number is written without its sign.
    if (nomeRiba == QLatin1String("D")) {
        const qint64 n = numDistinta;
        nome += (rid ? QStringLiteral("D") : QStringLiteral("R"))
            + QString::number(n < 0 ? -n : n).rightJustified(4, QLatin1Char('0'));
    } else {
        nome += rid ? QStringLiteral("RID") : QStringLiteral("RIBA");
    }
    nome += QLatin1Char('.') + estensione;
    // The company code and the extension come from settings files: they never add folders.
    for (QChar& c : nome)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    return nome;
}

QString PercorsoFile(const QString& directory, const QString& nome)
{
    // Gen::ComponiPercorso takes the name first and the directory last.
    return Gen::ComponiPercorso(nome, QString(), directory);
}

QString EstensioneFile(const LeggiChiave& leggi, bool rid)
{
    const QString e = leggi(
        rid ? QStringLiteral("Rid") : QStringLiteral("Riba"), QStringLiteral("Estensione"), QStringLiteral("SEQ"))
                          .trimmed();
    // A blank value falls back to "SEQ", just like a missing one.
    return e.isEmpty() ? QStringLiteral("SEQ") : e;
}

QString DirectoryFile(const LeggiChiave& leggi)
{
    const QString dirRiba = leggi(QStringLiteral("Base"), QStringLiteral("DirRiBa"), QString()).trimmed();
    // The composed DirRiBa is discarded when the setting is blank, and DriveDB plus DirDB are used
    // instead.
    QString dir = Gen::ComponiPercorso(QString(), QString(), dirRiba);
    if (Gen::Vuoto(dirRiba))
        dir = Gen::ComponiPercorso(QString(), leggi(QStringLiteral("Base"), QStringLiteral("DriveDB"), QString()),
            leggi(QStringLiteral("Base"), QStringLiteral("DirDB"), QString()));
    if (dir.isEmpty())
        dir = QDir::homePath();
    return dir;
}

ImpostazioniRiba LeggiImpostazioniRiba(const LeggiChiave& leggi)
{
    const QString sez = QStringLiteral("Riba");
    ImpostazioniRiba i;
    i.osIndirRiba = leggi(sez, QStringLiteral("IndirRiba"), QString());
    // Unlike AzzContaEff, these flags compare without changing case, so "s" reads as false.
    i.obRottDopo10 = leggi(sez, QStringLiteral("RottDopo10"), QStringLiteral("N")) == QLatin1String("S");
    i.obCcDitta = leggi(sez, QStringLiteral("CCDitta"), QStringLiteral("N")) == QLatin1String("S");
    return i;
}

ParametriRiBa ParametriLavoro(const RichiestaRiBa& r, const DistintaTrovata& distinta, const LeggiChiave& leggi)
{
    ParametriRiBa p;
    // NumerazioneDistinta runs first, so a refused numbering throws before any setting is read.
    const Numerazione num = NumerazioneDistinta(distinta, r.numDistinta, r.creaFile);
    p.oiNumEffe = num.oiNumEffe;
    p.oiOldEffe = num.oiOldEffe;
    const ImpostazioniRiba imp = LeggiImpostazioniRiba(leggi);
    p.osIndirRiba = imp.osIndirRiba;
    p.obRottDopo10 = imp.obRottDopo10;
    p.obCcDitta = imp.obCcDitta;
    p.otDataCrea = r.dataCrea;
    p.olNumDist = static_cast<long>(r.numDistinta);
    p.otDataDist = distinta.dataDist;
    p.osNomeFile = r.nomeFile;
    p.osTipoFile = r.rid ? TipoRid : TipoRiba;
    // The flags are narrowed again here. For example, rid, sepa and sdd all true give obSepa false
    // and obSdd true, and B2B counts only together with SDD.
    p.obSepa = r.rid && r.sepa && !r.sdd;
    p.obSdd = r.rid && r.sdd;
    p.obB2b = p.obSdd && r.b2b;
    p.osCodRifMitt = r.codRifMitt;
    // The amounts are written in each receivable's own currency.
    p.oiScriviImpoEuro = 0;
    return p;
}

} // namespace DatiFormRiBa
