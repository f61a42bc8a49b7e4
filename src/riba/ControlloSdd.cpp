#include "ControlloSdd.h"

#include "ControlloCbi.h"
#include "ScritturaSdd.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace ControlloSdd {

bool SembraXml(const QByteArray& dati)
{
    qsizetype i = 0;
    if (dati.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < dati.size() && (dati[i] == ' ' || dati[i] == '\t' || dati[i] == '\r' || dati[i] == '\n'))
        ++i;
    return i < dati.size() && dati[i] == '<';
}

namespace {

    struct Blocco {
        qint64 riga = 0;
        QDate incasso;
        QString sequenza;
    };

} // namespace

QStringList Controlla(const QByteArray& dati)
{
    QStringList out;
    QXmlStreamReader r(dati);
    auto nota
        = [&out, &r](const QString& testo) { out << QStringLiteral("riga %1: %2").arg(r.lineNumber()).arg(testo); };

    QStringList percorso;
    QDate creato;
    qint64 nbTxsDichiarate = -1, ctrlSumDichiarato = -1;
    qint64 transazioni = 0, totale = 0;
    qint64 messaggiLogici = 0, messaggiDichiarati = -1;
    bool radice = false;
    Blocco blocco;
    QDate firma;
    QString e2e;
    QSet<QString> endToEnd;
    QSet<QString> idBlocchi;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString nome = r.name().toString();
            if (!radice) {
                radice = true;
                if (nome != QLatin1String("CBIBdySDDReq") && nome != QLatin1String("CBISDDReqLogMsg")) {
                    nota(QStringLiteral("elemento radice \"%1\" invece di CBIBdySDDReq o CBISDDReqLogMsg").arg(nome));
                    return out;
                }
            }
            const QString padre = percorso.isEmpty() ? QString() : percorso.last();
            percorso << nome;
            if (nome == QLatin1String("CBISDDReqLogMsg"))
                ++messaggiLogici;
            else if (nome == QLatin1String("PmtInf"))
                blocco = Blocco { r.lineNumber(), {}, {} };
            else if (nome == QLatin1String("DrctDbtTxInf"))
                firma = QDate(), e2e.clear();
            else if (nome == QLatin1String("InstdAmt")) {
                const QString ccy = r.attributes().value(QStringLiteral("Ccy")).toString();
                const QString t = r.readElementText();
                percorso.removeLast();
                const qint64 c = Sdd::Centesimi(t);
                if (ccy != QLatin1String("EUR"))
                    nota(QStringLiteral("importo in divisa \"%1\": gli incassi SDD sono in EUR").arg(ccy));
                if (c <= 0)
                    nota(QStringLiteral("importo non valido \"%1\"").arg(t));
                else
                    totale += c;
                ++transazioni;
                continue;
            }
            const bool foglia = nome == QLatin1String("CreDtTm") || nome == QLatin1String("NbOfTxs")
                || nome == QLatin1String("CtrlSum") || nome == QLatin1String("NbOfLogMsg")
                || nome == QLatin1String("ReqdColltnDt") || nome == QLatin1String("SeqTp")
                || nome == QLatin1String("IBAN") || nome == QLatin1String("BICFI") || nome == QLatin1String("DtOfSgntr")
                || nome == QLatin1String("EndToEndId") || nome == QLatin1String("PmtInfId")
                || (nome == QLatin1String("Id") && padre == QLatin1String("Othr")
                    && percorso.contains(QLatin1String("CdtrSchmeId")));
            if (!foglia)
                continue;
            const QString t = r.readElementText().trimmed();
            percorso.removeLast();
            if (nome == QLatin1String("CreDtTm")) {
                creato = QDateTime::fromString(t.left(19), Qt::ISODate).date();
                if (!creato.isValid())
                    nota(QStringLiteral("data di creazione non valida \"%1\"").arg(t));
            } else if (nome == QLatin1String("NbOfTxs")) {
                bool ok = false;
                nbTxsDichiarate = t.toLongLong(&ok);
                if (!ok)
                    nota(QStringLiteral("numero di transazioni non valido \"%1\"").arg(t)), nbTxsDichiarate = -2;
            } else if (nome == QLatin1String("CtrlSum")) {
                ctrlSumDichiarato = Sdd::Centesimi(t);
                if (ctrlSumDichiarato < 0)
                    nota(QStringLiteral("totale di controllo non valido \"%1\"").arg(t)), ctrlSumDichiarato = -2;
            } else if (nome == QLatin1String("NbOfLogMsg")) {
                messaggiDichiarati = t.toLongLong();
            } else if (nome == QLatin1String("ReqdColltnDt")) {
                blocco.incasso = QDate::fromString(t, Qt::ISODate);
                if (!blocco.incasso.isValid())
                    nota(QStringLiteral("data di incasso non valida \"%1\"").arg(t));
                else if (creato.isValid() && blocco.incasso < creato)
                    nota(QStringLiteral("data di incasso %1 anteriore alla data di creazione %2")
                             .arg(blocco.incasso.toString(QStringLiteral("dd/MM/yyyy")),
                                 creato.toString(QStringLiteral("dd/MM/yyyy"))));
            } else if (nome == QLatin1String("SeqTp")) {
                blocco.sequenza = t;
                if (t != QLatin1String("FRST") && t != QLatin1String("RCUR") && t != QLatin1String("OOFF")
                    && t != QLatin1String("FNAL"))
                    nota(QStringLiteral("tipo sequenza non valido \"%1\"").arg(t));
            } else if (nome == QLatin1String("IBAN")) {
                const QString chi = padre == QLatin1String("Id") && percorso.contains(QLatin1String("CdtrAcct"))
                    ? QStringLiteral("del creditore")
                    : QStringLiteral("del debitore");
                if (!ControlloCbi::IbanValido(t))
                    nota(QStringLiteral("IBAN %1 non valido \"%2\"").arg(chi, t));
            } else if (nome == QLatin1String("BICFI")) {
                if (!Sdd::BicValido(t))
                    nota(QStringLiteral("BIC non valido \"%1\"").arg(t));
            } else if (nome == QLatin1String("DtOfSgntr")) {
                firma = QDate::fromString(t, Qt::ISODate);
                if (!firma.isValid())
                    nota(QStringLiteral("data di firma del mandato non valida \"%1\"").arg(t));
                else if (blocco.incasso.isValid() && firma > blocco.incasso)
                    nota(QStringLiteral("mandato firmato il %1, dopo la data di incasso %2")
                             .arg(firma.toString(QStringLiteral("dd/MM/yyyy")),
                                 blocco.incasso.toString(QStringLiteral("dd/MM/yyyy"))));
            } else if (nome == QLatin1String("EndToEndId")) {
                if (endToEnd.contains(t))
                    nota(QStringLiteral("identificativo end-to-end ripetuto \"%1\"").arg(t));
                endToEnd.insert(t);
            } else if (nome == QLatin1String("PmtInfId")) {
                if (idBlocchi.contains(t))
                    nota(QStringLiteral("identificativo del blocco di pagamento ripetuto \"%1\"").arg(t));
                idBlocchi.insert(t);
            } else if (nome == QLatin1String("Id")) {
                if (!Sdd::IdCreditoreValido(t))
                    nota(QStringLiteral("identificativo creditore SEPA non valido \"%1\"").arg(t));
            }
        } else if (r.isEndElement()) {
            if (!percorso.isEmpty())
                percorso.removeLast();
        }
    }
    if (r.hasError()) {
        nota(QStringLiteral("XML non leggibile: %1").arg(r.errorString()));
        return out;
    }
    if (!radice) {
        out << QStringLiteral("documento XML vuoto");
        return out;
    }
    if (nbTxsDichiarate >= 0 && nbTxsDichiarate != transazioni)
        out << QStringLiteral("numero di transazioni dichiarato %1, trovate %2").arg(nbTxsDichiarate).arg(transazioni);
    if (nbTxsDichiarate == -1)
        out << QStringLiteral("numero di transazioni (NbOfTxs) mancante");
    if (ctrlSumDichiarato >= 0 && ctrlSumDichiarato != totale)
        out << QStringLiteral("totale di controllo dichiarato %1, somma degli importi %2")
                   .arg(Sdd::Importo(ctrlSumDichiarato), Sdd::Importo(totale));
    if (messaggiDichiarati >= 0 && messaggiDichiarati != messaggiLogici)
        out << QStringLiteral("messaggi logici dichiarati %1, trovati %2").arg(messaggiDichiarati).arg(messaggiLogici);
    if (transazioni == 0)
        out << QStringLiteral("nessuna transazione nel messaggio");
    return out;
}

QStringList ValidaSchema(const QString& file, const QString& cartellaSchemi)
{
    const QString xsd = QDir(cartellaSchemi).filePath(QStringLiteral("CBIBdySDDReq.00.01.01.xsd"));
    if (!QFileInfo::exists(xsd))
        return { QStringLiteral("schema non trovato: %1").arg(xsd) };
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return { QStringLiteral("xmllint non trovato (pacchetto libxml2-utils): schema non verificato") };
    // A bare logical message is checked against its own schema.
    QFile f(file);
    QString schema = xsd;
    if (f.open(QIODevice::ReadOnly)) {
        QXmlStreamReader r(&f);
        while (!r.atEnd() && !r.isStartElement())
            r.readNext();
        if (r.name() == QLatin1String("CBISDDReqLogMsg"))
            schema = QDir(cartellaSchemi).filePath(QStringLiteral("CBISDDReqLogMsg.00.01.01.xsd"));
    }
    QProcess p;
    p.start(
        xmllint, { QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), schema, file });
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit)
        return { QStringLiteral("xmllint non terminato: schema non verificato") };
    if (p.exitCode() == 0)
        return {};
    QStringList righe;
    for (const QString& l : QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!l.endsWith(QLatin1String(" validates")) && !l.endsWith(QLatin1String(" fails to validate")))
            righe << QStringLiteral("schema: ") + l;
    if (righe.isEmpty())
        righe << QStringLiteral("schema: il file non è valido (xmllint %1)").arg(p.exitCode());
    return righe;
}

} // namespace ControlloSdd
