#include "ControlloSdd.h"

#include "ControlloCbi.h"
#include "Messaggi.h"
#include "ScritturaSdd.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <limits>
#include <memory>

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

    // QXmlStreamReader keeps a whole token (a text, a tag) in memory, and an open element per level.
    constexpr qint64 LimiteToken = 1 << 20;
    constexpr int LimiteLivelli = 100;
    // Ids compared for repeats, kept as 64-bit hashes: a few hundred thousand transactions fit well.
    constexpr qsizetype LimiteIdentificativi = 1000000;
    // Values quoted in a finding: those of a valid document are at most 35 characters.
    constexpr qsizetype LimiteValore = 70;

    // Hands the reader the file a block at a time, and ends it when the reader has taken more than
    // LimiteToken bytes since its last token.
    class Limitato : public QIODevice {
    public:
        explicit Limitato(QIODevice& f)
            : m_f(f)
        {
            open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        }
        void Token() { m_alToken = m_letti; }
        qint64 Letti() const { return m_letti; }
        bool Troppo() const { return m_troppo; }
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* dati, qint64 massimo) override
        {
            if (m_letti - m_alToken > LimiteToken) {
                m_troppo = true;
                return 0;
            }
            const qint64 n = m_f.read(dati, massimo);
            if (n > 0)
                m_letti += n;
            return n;
        }
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        QIODevice& m_f;
        qint64 m_letti = 0;
        qint64 m_alToken = 0;
        bool m_troppo = false;
    };

    QString Mostra(const QString& valore)
    {
        return valore.size() <= LimiteValore ? valore : valore.left(LimiteValore) + QStringLiteral("…");
    }

    // Ids already seen, up to LimiteIdentificativi; those after are compared with them only.
    class Identificativi {
    public:
        // True when the id was seen before.
        bool Ripetuto(const QString& id)
        {
            const quint64 h = qHash(id, size_t(0x7e1a5dd));
            if (m_visti.contains(h))
                return true;
            if (m_visti.size() < LimiteIdentificativi)
                m_visti.insert(h);
            else
                m_pieno = true;
            return false;
        }
        // True the first time an id is not kept.
        bool AppenaPieno()
        {
            if (!m_pieno || m_detto)
                return false;
            m_detto = true;
            return true;
        }

    private:
        QSet<quint64> m_visti;
        bool m_pieno = false, m_detto = false;
    };

} // namespace

ControlloCbi::Esito Controlla(QIODevice& file, int massimo, Messaggi* avanzamento)
{
    ControlloCbi::Esito esito;
    auto aggiungi = [&](const QString& testo) { esito.Aggiungi(testo, massimo); };
    Limitato dispositivo(file);
    const bool mostra = avanzamento && avanzamento->AvanzamentoVisibile();
    const qint64 dimensione = mostra && !file.isSequential() ? file.size() - file.pos() : 0;
    const std::unique_ptr<Messaggi, void (*)(Messaggi*)> fine(
        mostra ? avanzamento : nullptr, [](Messaggi* m) { m->FineAvanzamento(); });
    QXmlStreamReader r(&dispositivo);
    auto nota = [&](const QString& testo) { aggiungi(QStringLiteral("riga %1: %2").arg(r.lineNumber()).arg(testo)); };
    auto avviso
        = [&](const QString& testo) { esito.avvisi << QStringLiteral("riga %1: %2").arg(r.lineNumber()).arg(testo); };

    QStringList percorso;
    QDate creato;
    qint64 nbTxsDichiarate = -1, ctrlSumDichiarato = -1;
    qint64 transazioni = 0, totale = 0;
    qint64 messaggiLogici = 0, messaggiDichiarati = -1;
    bool radice = false;
    Blocco blocco;
    QDate firma;
    QString e2e;
    Identificativi endToEnd;
    Identificativi idBlocchi;
    while (!r.atEnd()) {
        r.readNext();
        dispositivo.Token();
        if (r.isStartElement()) {
            const QString nome = r.name().toString();
            if (!radice) {
                radice = true;
                if (nome != QLatin1String("CBIBdySDDReq") && nome != QLatin1String("CBISDDReqLogMsg")) {
                    nota(QStringLiteral("elemento radice \"%1\" invece di CBIBdySDDReq o CBISDDReqLogMsg")
                             .arg(Mostra(nome)));
                    return esito;
                }
            }
            if (percorso.size() >= LimiteLivelli) {
                nota(
                    QStringLiteral("elementi annidati oltre %1 livelli: il controllo si ferma qui").arg(LimiteLivelli));
                return esito;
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
                dispositivo.Token();
                percorso.removeLast();
                if (dispositivo.Troppo())
                    break;
                const qint64 c = Sdd::Centesimi(t);
                if (ccy != QLatin1String("EUR"))
                    nota(QStringLiteral("importo in divisa \"%1\": gli incassi SDD sono in EUR").arg(Mostra(ccy)));
                if (c <= 0)
                    nota(QStringLiteral("importo non valido \"%1\"").arg(Mostra(t)));
                else
                    totale += c;
                ++transazioni;
                if (mostra)
                    avanzamento->Avanzamento(QStringLiteral("Controllo del file"), transazioni,
                        QStringLiteral("transazioni"), PercentualeAvanzamento(dispositivo.Letti(), dimensione));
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
            dispositivo.Token();
            percorso.removeLast();
            if (dispositivo.Troppo())
                break;
            if (nome == QLatin1String("CreDtTm")) {
                creato = QDateTime::fromString(t.left(19), Qt::ISODate).date();
                if (!creato.isValid())
                    nota(QStringLiteral("data di creazione non valida \"%1\"").arg(Mostra(t)));
            } else if (nome == QLatin1String("NbOfTxs")) {
                bool ok = false;
                nbTxsDichiarate = t.toLongLong(&ok);
                if (!ok)
                    nota(QStringLiteral("numero di transazioni non valido \"%1\"").arg(Mostra(t))),
                        nbTxsDichiarate = -2;
            } else if (nome == QLatin1String("CtrlSum")) {
                ctrlSumDichiarato = Sdd::Centesimi(t);
                if (ctrlSumDichiarato < 0)
                    nota(QStringLiteral("totale di controllo non valido \"%1\"").arg(Mostra(t))),
                        ctrlSumDichiarato = -2;
            } else if (nome == QLatin1String("NbOfLogMsg")) {
                messaggiDichiarati = t.toLongLong();
            } else if (nome == QLatin1String("ReqdColltnDt")) {
                blocco.incasso = QDate::fromString(t, Qt::ISODate);
                if (!blocco.incasso.isValid())
                    nota(QStringLiteral("data di incasso non valida \"%1\"").arg(Mostra(t)));
                else if (creato.isValid() && blocco.incasso < creato)
                    nota(QStringLiteral("data di incasso %1 anteriore alla data di creazione %2")
                             .arg(blocco.incasso.toString(QStringLiteral("dd/MM/yyyy")),
                                 creato.toString(QStringLiteral("dd/MM/yyyy"))));
            } else if (nome == QLatin1String("SeqTp")) {
                blocco.sequenza = t;
                if (t != QLatin1String("FRST") && t != QLatin1String("RCUR") && t != QLatin1String("OOFF")
                    && t != QLatin1String("FNAL"))
                    nota(QStringLiteral("tipo sequenza non valido \"%1\"").arg(Mostra(t)));
            } else if (nome == QLatin1String("IBAN")) {
                const QString chi = padre == QLatin1String("Id") && percorso.contains(QLatin1String("CdtrAcct"))
                    ? QStringLiteral("del creditore")
                    : QStringLiteral("del debitore");
                if (!ControlloCbi::IbanValido(t))
                    nota(QStringLiteral("IBAN %1 non valido \"%2\"").arg(chi, Mostra(t)));
            } else if (nome == QLatin1String("BICFI")) {
                if (!Sdd::BicValido(t))
                    nota(QStringLiteral("BIC non valido \"%1\"").arg(Mostra(t)));
            } else if (nome == QLatin1String("DtOfSgntr")) {
                firma = QDate::fromString(t, Qt::ISODate);
                if (!firma.isValid())
                    nota(QStringLiteral("data di firma del mandato non valida \"%1\"").arg(Mostra(t)));
                else if (blocco.incasso.isValid() && firma > blocco.incasso)
                    nota(QStringLiteral("mandato firmato il %1, dopo la data di incasso %2")
                             .arg(firma.toString(QStringLiteral("dd/MM/yyyy")),
                                 blocco.incasso.toString(QStringLiteral("dd/MM/yyyy"))));
            } else if (nome == QLatin1String("EndToEndId")) {
                if (endToEnd.Ripetuto(t))
                    nota(QStringLiteral("identificativo end-to-end ripetuto \"%1\"").arg(Mostra(t)));
                if (endToEnd.AppenaPieno())
                    avviso(
                        QStringLiteral("oltre %1 identificativi end-to-end: i successivi sono confrontati solo con i "
                                       "primi %1")
                            .arg(LimiteIdentificativi));
            } else if (nome == QLatin1String("PmtInfId")) {
                if (idBlocchi.Ripetuto(t))
                    nota(QStringLiteral("identificativo del blocco di pagamento ripetuto \"%1\"").arg(Mostra(t)));
                if (idBlocchi.AppenaPieno())
                    avviso(QStringLiteral("oltre %1 identificativi di blocco: i successivi sono confrontati solo con i "
                                          "primi %1")
                               .arg(LimiteIdentificativi));
            } else if (nome == QLatin1String("Id")) {
                if (!Sdd::IdCreditoreValido(t))
                    nota(QStringLiteral("identificativo creditore SEPA non valido \"%1\"").arg(Mostra(t)));
            }
        } else if (r.isEndElement()) {
            if (!percorso.isEmpty())
                percorso.removeLast();
        }
    }
    if (dispositivo.Troppo()) {
        nota(QStringLiteral("testo o marcatore di oltre %1 MB: il controllo si ferma qui").arg(LimiteToken >> 20));
        return esito;
    }
    if (r.hasError()) {
        nota(QStringLiteral("XML non leggibile: %1").arg(r.errorString()));
        return esito;
    }
    if (!radice) {
        aggiungi(QStringLiteral("documento XML vuoto"));
        return esito;
    }
    if (nbTxsDichiarate >= 0 && nbTxsDichiarate != transazioni)
        aggiungi(
            QStringLiteral("numero di transazioni dichiarato %1, trovate %2").arg(nbTxsDichiarate).arg(transazioni));
    if (nbTxsDichiarate == -1)
        aggiungi(QStringLiteral("numero di transazioni (NbOfTxs) mancante"));
    if (ctrlSumDichiarato >= 0 && ctrlSumDichiarato != totale)
        aggiungi(QStringLiteral("totale di controllo dichiarato %1, somma degli importi %2")
                     .arg(Sdd::Importo(ctrlSumDichiarato), Sdd::Importo(totale)));
    if (messaggiDichiarati >= 0 && messaggiDichiarati != messaggiLogici)
        aggiungi(
            QStringLiteral("messaggi logici dichiarati %1, trovati %2").arg(messaggiDichiarati).arg(messaggiLogici));
    if (transazioni == 0)
        aggiungi(QStringLiteral("nessuna transazione nel messaggio"));
    return esito;
}

QStringList Controlla(const QByteArray& dati)
{
    QBuffer b;
    b.setData(dati);
    b.open(QIODevice::ReadOnly);
    return Controlla(b, std::numeric_limits<int>::max()).segnalazioni;
}

ControlloCbi::Esito ValidaSchema(const QString& file, const QString& cartellaSchemi, int massimo)
{
    ControlloCbi::Esito esito;
    auto aggiungi = [&](const QString& testo) { esito.Aggiungi(testo, massimo); };
    const QString xsd = QDir(cartellaSchemi).filePath(QStringLiteral("CBIBdySDDReq.00.01.01.xsd"));
    if (!QFileInfo::exists(xsd)) {
        aggiungi(QStringLiteral("schema non trovato: %1").arg(xsd));
        return esito;
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        aggiungi(QStringLiteral("xmllint non trovato (pacchetto libxml2-utils): schema non verificato"));
        return esito;
    }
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
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setReadChannel(QProcess::StandardError);
    p.start(
        xmllint, { QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), schema, file });
    // Its messages are read as they come, each line cut to a sane length (they quote the values).
    QStringList righe;
    qint64 altre = 0;
    QByteArray riga;
    bool tagliata = false;
    auto chiudi = [&] {
        const QString l = QString::fromUtf8(riga);
        if (!l.isEmpty() && !l.endsWith(QLatin1String(" validates"))
            && !l.endsWith(QLatin1String(" fails to validate"))) {
            if (righe.size() < massimo)
                righe << QStringLiteral("schema: ") + l + (tagliata ? QStringLiteral("…") : QString());
            else
                ++altre;
        }
        riga.clear();
        tagliata = false;
    };
    QElapsedTimer tempo;
    tempo.start();
    bool finito = p.waitForStarted();
    while (finito) {
        if (p.bytesAvailable() == 0 && !p.waitForReadyRead(1000)) {
            if (p.state() == QProcess::NotRunning)
                break;
            if (tempo.hasExpired(600000)) {
                finito = false;
                break;
            }
            continue;
        }
        for (const char c : p.read(1 << 16)) {
            if (c == '\n')
                chiudi();
            else if (riga.size() < 1000)
                riga += c;
            else
                tagliata = true;
        }
    }
    if (!finito || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        aggiungi(QStringLiteral("xmllint non terminato: schema non verificato"));
        return esito;
    }
    chiudi();
    if (p.exitCode() == 0)
        return esito;
    if (righe.isEmpty())
        aggiungi(QStringLiteral("schema: il file non è valido (xmllint %1)").arg(p.exitCode()));
    for (const QString& l : std::as_const(righe))
        aggiungi(l);
    esito.altre += altre;
    return esito;
}

} // namespace ControlloSdd
