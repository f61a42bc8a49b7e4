/*
 * Checks a CBI SEPA Direct Debit XML request in one streaming pass, and separately validates it
 * against the XSD schemas by running xmllint. Controlla wraps the source in Limitato, which feeds
 * QXmlStreamReader and cuts the input once a single token grows past the byte cap. Lettura::Esegui
 * sends each start element to Apri, which keeps the path of open elements, resets block,
 * transaction and address state, and reads leaf texts into Testata, Blocco or Transazione through
 * Testo. Transaction checks compare against block state (collection date, sequence type) read
 * earlier in the same block. Declared header values and running counters meet in Conclusioni only
 * after a complete, error-free read. ValidaSchema works on its own: it picks the schema by root
 * element and reads xmllint's error lines with a bounded length and a time limit.
 */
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
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <limits>
#include <memory>

namespace ControlloSdd {

// Skips a UTF-8 byte order mark and any leading spaces, tabs and line ends, then looks at one
// byte. For example, a BOM, two spaces and "<Doc" gives true. Empty or all-blank data gives false.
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
        // Unbuffered, so every read the XML reader asks for reaches readData, and m_letti counts
        // exactly the bytes handed to the reader.
        explicit Limitato(QIODevice& f)
            : m_f(f)
        {
            open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        }
        // Called after every token the reader returns, so the byte budget restarts from the
        // current position.
        void Token() { m_alToken = m_letti; }
        qint64 Letti() const { return m_letti; }
        bool Troppo() const { return m_troppo; }
        // Forward-only, with no size and no seeking: the reader only ever reads ahead.
        bool isSequential() const override { return true; }

    protected:
        // The budget is checked before reading, so one more block can pass the limit. With
        // LimiteToken at 1,048,576, once 1,048,577 bytes have gone by since the last mark, the
        // next call returns 0 and sets the flag. The reader then sees the end of input, and Esegui
        // reports the long token rather than the truncation error.
        qint64 readData(char* dati, qint64 massimo) override
        {
            if (m_letti - m_alToken > LimiteToken) {
                m_troppo = true;
                return 0;
            }
            // A read error (-1) is passed on unchanged and does not add to the count.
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

    // Cuts a quoted value to LimiteValore characters plus an ellipsis. For example, a value of 100
    // characters shows its first 70 followed by "…".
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
            // Only the 64-bit hash is stored, which keeps a million ids small in memory.
            const quint64 h = qHash(id, size_t(0x7e1a5dd));
            if (m_visti.contains(h))
                return true;
            // Once the set is full, later ids are still looked up but no longer stored, and the
            // full flag lets AppenaPieno signal this.
            if (m_visti.size() < LimiteIdentificativi)
                m_visti.insert(h);
            else
                m_pieno = true;
            return false;
        }
        // True the first time an id is not kept.
        bool AppenaPieno()
        {
            // Returns true exactly once after the set fills, so the caller adds its notice only
            // one time.
            if (!m_pieno || m_detto)
                return false;
            m_detto = true;
            return true;
        }

    private:
        QSet<quint64> m_visti;
        bool m_pieno = false, m_detto = false;
    };

    // Longest Nm text accepted before a finding.
    constexpr int LunNome = 70;

    // The reading of one document: one function per element of interest, the state in between.
    class Lettura {
    public:
        // Progress is reported only when the caller passes a Messaggi that says it is visible. The
        // size is known only for random-access files and is measured from the current position, so
        // the percentage covers what is left to read; otherwise it is 0. m_dispositivo is declared
        // before m_r, so the reader is built on a device that already exists.
        Lettura(QIODevice& file, int massimo, Messaggi* avanzamento)
            : m_massimo(massimo)
            , m_avanzamento(avanzamento && avanzamento->AvanzamentoVisibile() ? avanzamento : nullptr)
            , m_dimensione(m_avanzamento && !file.isSequential() ? file.size() - file.pos() : 0)
            , m_dispositivo(file)
            , m_r(&m_dispositivo)
        {
        }
        ControlloCbi::Esito Esegui();

    private:
        void Nota(const QString& testo)
        {
            // Each finding is prefixed with the reader's current line number and goes through the
            // capped Aggiungi.
            m_esito.Aggiungi(QStringLiteral("riga %1: %2").arg(m_r.lineNumber()).arg(testo), m_massimo);
        }
        void Avviso(const QString& testo)
        {
            // Notices say what the check could not cover; they are never capped.
            m_esito.avvisi << QStringLiteral("riga %1: %2").arg(m_r.lineNumber()).arg(testo);
        }
        // A finding about the current transaction, or the payment block when outside one.
        void NotaDi(const QString& testo)
        {
            // Transaction context wins over block context. An element inside PmtInf but outside
            // any DrctDbtTxInf is tagged with the block id.
            if (m_inTransazione)
                Nota(QStringLiteral("transazione \"%1\": %2").arg(Mostra(m_e2e), testo));
            else if (m_percorso.contains(QLatin1String("PmtInf")))
                Nota(QStringLiteral("blocco \"%1\": %2").arg(Mostra(m_blocco.id), testo));
            else
                Nota(testo);
        }
        // False when the document ends the check (wrong root, too deep, too long a token).
        bool Apri(const QString& nome);
        void Chiudi(const QString& nome);
        static bool Foglia(const QString& nome, const QString& padre, const QStringList& percorso);
        void Importo();
        void Testo(const QString& nome, const QString& padre, const QString& t);
        void Testata(const QString& nome, const QString& t);
        void Blocco(const QString& nome, const QString& t);
        void Transazione(const QString& nome, const QString& t);
        void Conclusioni();

        // Reset at each PmtInf opening. primoValido is set only when the collection date comes
        // before the first valid day, so its validity alone marks the block for a finding at each
        // transaction.
        struct StatoBlocco {
            QString id;
            QDate incasso, primoValido;
            QString sequenza;
        };

        ControlloCbi::Esito m_esito;
        int m_massimo;
        Messaggi* m_avanzamento; // null when no progress is shown
        qint64 m_dimensione;
        Limitato m_dispositivo;
        QXmlStreamReader m_r;
        // Names of the open elements from the root down. A leaf is removed again as soon as its
        // text has been read.
        QStringList m_percorso;
        QDate m_creato;
        // A value of -1 means not declared and -2 means declared but unreadable. Conclusioni
        // compares only values of 0 or more, and reports "missing" only for -1.
        qint64 m_nbTxsDichiarate = -1, m_ctrlSumDichiarato = -1;
        qint64 m_transazioni = 0, m_totale = 0;
        qint64 m_messaggiLogici = 0, m_messaggiDichiarati = -1;
        bool m_radice = false, m_fermo = false;
        StatoBlocco m_blocco;
        bool m_inTransazione = false;
        QDate m_firma;
        QString m_e2e;
        // Address being read: which parts it has.
        bool m_righe = false, m_localita = false, m_paese = false;
        Identificativi m_endToEnd, m_idBlocchi;
        // Mandates met: bit 1 seen, bit 2 seen with a one-off or final sequence.
        QHash<quint64, quint8> m_mandati;
    };

    // Lists the elements whose whole text is read at once. Id counts as a leaf only under Othr
    // inside CdtrSchmeId, the creditor scheme id. Any other Id is descended into, so the IBAN
    // beneath it is reached.
    bool Lettura::Foglia(const QString& nome, const QString& padre, const QStringList& percorso)
    {
        static const QSet<QString> foglie = { QStringLiteral("CreDtTm"), QStringLiteral("NbOfTxs"),
            QStringLiteral("CtrlSum"), QStringLiteral("NbOfLogMsg"), QStringLiteral("ReqdColltnDt"),
            QStringLiteral("SeqTp"), QStringLiteral("IBAN"), QStringLiteral("BICFI"), QStringLiteral("DtOfSgntr"),
            QStringLiteral("EndToEndId"), QStringLiteral("PmtInfId"), QStringLiteral("MndtId"), QStringLiteral("Nm") };
        return foglie.contains(nome)
            || (nome == QLatin1String("Id") && padre == QLatin1String("Othr")
                && percorso.contains(QLatin1String("CdtrSchmeId")));
    }

    bool Lettura::Apri(const QString& nome)
    {
        // The root is checked only at the first start element, and a wrong root ends the check.
        if (!m_radice) {
            m_radice = true;
            if (nome != QLatin1String("CBIBdySDDReq") && nome != QLatin1String("CBISDDReqLogMsg")) {
                Nota(QStringLiteral("elemento radice \"%1\" invece di CBIBdySDDReq o CBISDDReqLogMsg")
                         .arg(Mostra(nome)));
                return false;
            }
        }
        // With 100 elements already open, one more start element ends the check.
        if (m_percorso.size() >= LimiteLivelli) {
            Nota(QStringLiteral("elementi annidati oltre %1 livelli: il controllo si ferma qui").arg(LimiteLivelli));
            return false;
        }
        // The parent is taken before the new name is pushed, so the Ctry test and Foglia see the
        // enclosing element.
        const QString padre = m_percorso.isEmpty() ? QString() : m_percorso.last();
        m_percorso << nome;
        if (nome == QLatin1String("CBISDDReqLogMsg"))
            ++m_messaggiLogici;
        else if (nome == QLatin1String("PmtInf"))
            m_blocco = StatoBlocco();
        else if (nome == QLatin1String("DrctDbtTxInf"))
            m_firma = QDate(), m_e2e.clear(), m_inTransazione = true;
        else if (nome == QLatin1String("PstlAdr"))
            m_righe = m_localita = m_paese = false;
        else if (nome == QLatin1String("AdrLine"))
            m_righe = true;
        else if (nome == QLatin1String("TwnNm"))
            m_localita = true;
        else if (nome == QLatin1String("Ctry") && padre == QLatin1String("PstlAdr"))
            m_paese = true;
        // Importo reads the amount text and pops the path itself. The check ends here only when
        // that text went over the token limit.
        if (nome == QLatin1String("InstdAmt")) {
            Importo();
            return !m_dispositivo.Troppo();
        }
        if (!Foglia(nome, padre, m_percorso))
            return true;
        // readElementText consumes the end tag, so Chiudi never runs for a leaf, and the path is
        // popped here instead. A leaf holding child elements makes the reader raise an error,
        // which Esegui reports as unreadable XML.
        const QString t = m_r.readElementText().trimmed();
        m_dispositivo.Token();
        m_percorso.removeLast();
        if (m_dispositivo.Troppo())
            return false;
        Testo(nome, padre, t);
        return true;
    }

    // Closing an address that had AdrLine but lacked a town or a country directly under PstlAdr
    // gives a finding in the current transaction or block.
    void Lettura::Chiudi(const QString& nome)
    {
        if (!m_percorso.isEmpty())
            m_percorso.removeLast();
        if (nome == QLatin1String("DrctDbtTxInf"))
            m_inTransazione = false;
        else if (nome == QLatin1String("PstlAdr") && m_righe && (!m_localita || !m_paese))
            NotaDi(QStringLiteral("indirizzo con righe di indirizzo senza località (TwnNm) o nazione (Ctry): "
                                  "non più accettato"));
    }

    // The Ccy attribute must be read before readElementText moves the reader past the start tag.
    // Every InstdAmt counts as one transaction, even when its amount is invalid. Only positive
    // amounts, taken in cents from Sdd::Centesimi, are added to the total.
    void Lettura::Importo()
    {
        const QString ccy = m_r.attributes().value(QStringLiteral("Ccy")).toString();
        const QString t = m_r.readElementText();
        m_dispositivo.Token();
        m_percorso.removeLast();
        if (m_dispositivo.Troppo())
            return;
        const qint64 c = Sdd::Centesimi(t);
        if (ccy != QLatin1String("EUR"))
            Nota(QStringLiteral("importo in divisa \"%1\": gli incassi SDD sono in EUR").arg(Mostra(ccy)));
        if (c <= 0)
            Nota(QStringLiteral("importo non valido \"%1\"").arg(Mostra(t)));
        else
            m_totale += c;
        ++m_transazioni;
        if (m_avanzamento)
            m_avanzamento->Avanzamento(QStringLiteral("Controllo del file"), m_transazioni,
                QStringLiteral("transazioni"), PercentualeAvanzamento(m_dispositivo.Letti(), m_dimensione));
    }

    // Sends each leaf text to its check. An IBAN belongs to the creditor when its parent is Id and
    // CdtrAcct is open; otherwise it belongs to the debtor.
    void Lettura::Testo(const QString& nome, const QString& padre, const QString& t)
    {
        if (nome == QLatin1String("Nm")) {
            if (t.size() > LunNome)
                NotaDi(QStringLiteral("nome di %1 caratteri, al massimo %2 \"%3\"")
                           .arg(t.size())
                           .arg(LunNome)
                           .arg(Mostra(t)));
        } else if (nome == QLatin1String("IBAN")) {
            const QString chi = padre == QLatin1String("Id") && m_percorso.contains(QLatin1String("CdtrAcct"))
                ? QStringLiteral("del creditore")
                : QStringLiteral("del debitore");
            if (!ControlloCbi::IbanValido(t))
                Nota(QStringLiteral("IBAN %1 non valido \"%2\"").arg(chi, Mostra(t)));
        } else if (nome == QLatin1String("BICFI")) {
            if (!Sdd::BicValido(t))
                Nota(QStringLiteral("BIC non valido \"%1\"").arg(Mostra(t)));
        } else if (nome == QLatin1String("Id")) {
            if (!Sdd::IdCreditoreValido(t))
                Nota(QStringLiteral("identificativo creditore SEPA non valido \"%1\"").arg(Mostra(t)));
        } else if (nome == QLatin1String("EndToEndId") || nome == QLatin1String("DtOfSgntr")
            || nome == QLatin1String("MndtId")) {
            Transazione(nome, t);
        } else if (nome == QLatin1String("PmtInfId") || nome == QLatin1String("ReqdColltnDt")
            || nome == QLatin1String("SeqTp")) {
            Blocco(nome, t);
        } else {
            // The remaining leaves are the group header fields CreDtTm, NbOfTxs, CtrlSum and
            // NbOfLogMsg, plus Nm, which is handled above.
            Testata(nome, t);
        }
    }

    void Lettura::Testata(const QString& nome, const QString& t)
    {
        if (nome == QLatin1String("CreDtTm")) {
            // Only the first 19 characters, date and time to the second, are parsed, so fractional
            // seconds or a zone suffix do not make the date invalid.
            m_creato = QDateTime::fromString(t.left(19), Qt::ISODate).date();
            if (!m_creato.isValid())
                Nota(QStringLiteral("data di creazione non valida \"%1\"").arg(Mostra(t)));
        } else if (nome == QLatin1String("NbOfTxs")) {
            bool ok = false;
            // Non-numeric text becomes -2, so Conclusioni neither compares it nor calls it
            // missing.
            m_nbTxsDichiarate = t.toLongLong(&ok);
            if (!ok) {
                Nota(QStringLiteral("numero di transazioni non valido \"%1\"").arg(Mostra(t)));
                m_nbTxsDichiarate = -2;
            }
        } else if (nome == QLatin1String("CtrlSum")) {
            // A CtrlSum of zero is kept for comparison; only a negative result from Centesimi is
            // treated as unreadable.
            m_ctrlSumDichiarato = Sdd::Centesimi(t);
            if (m_ctrlSumDichiarato < 0) {
                Nota(QStringLiteral("totale di controllo non valido \"%1\"").arg(Mostra(t)));
                m_ctrlSumDichiarato = -2;
            }
        } else if (nome == QLatin1String("NbOfLogMsg")) {
            m_messaggiDichiarati = t.toLongLong();
        }
    }

    void Lettura::Blocco(const QString& nome, const QString& t)
    {
        if (nome == QLatin1String("PmtInfId")) {
            m_blocco.id = t;
            if (m_idBlocchi.Ripetuto(t))
                Nota(QStringLiteral("identificativo del blocco di pagamento ripetuto \"%1\"").arg(Mostra(t)));
            if (m_idBlocchi.AppenaPieno())
                Avviso(QStringLiteral("oltre %1 identificativi di blocco: i successivi sono confrontati solo con i "
                                      "primi %1")
                           .arg(LimiteIdentificativi));
        } else if (nome == QLatin1String("ReqdColltnDt")) {
            // The early-date test runs only if CreDtTm was already read and valid. The finding
            // itself is issued per transaction, at each EndToEndId.
            m_blocco.incasso = QDate::fromString(t, Qt::ISODate);
            if (!m_blocco.incasso.isValid())
                Nota(QStringLiteral("data di incasso non valida \"%1\"").arg(Mostra(t)));
            else if (m_creato.isValid() && m_blocco.incasso < Sdd::PrimoIncasso(m_creato))
                m_blocco.primoValido = Sdd::PrimoIncasso(m_creato);
        } else if (nome == QLatin1String("SeqTp")) {
            m_blocco.sequenza = t;
            // The only sequence types accepted are FRST, RCUR, OOFF and FNAL.
            if (t != QLatin1String("FRST") && t != QLatin1String("RCUR") && t != QLatin1String("OOFF")
                && t != QLatin1String("FNAL"))
                Nota(QStringLiteral("tipo sequenza non valido \"%1\"").arg(Mostra(t)));
        }
    }

    void Lettura::Transazione(const QString& nome, const QString& t)
    {
        static const QString formato = QStringLiteral("dd/MM/yyyy");
        if (nome == QLatin1String("EndToEndId")) {
            m_e2e = t;
            if (m_endToEnd.Ripetuto(t))
                Nota(QStringLiteral("identificativo end-to-end ripetuto \"%1\"").arg(Mostra(t)));
            if (m_endToEnd.AppenaPieno())
                Avviso(QStringLiteral("oltre %1 identificativi end-to-end: i successivi sono confrontati solo con i "
                                      "primi %1")
                           .arg(LimiteIdentificativi));
            // Repeated for every transaction of a block whose collection date is too early, naming
            // that transaction.
            if (m_blocco.primoValido.isValid())
                NotaDi(QStringLiteral("data di incasso %1 anteriore al primo giorno valido %2 (un giorno lavorativo "
                                      "TARGET dopo la creazione %3)")
                           .arg(m_blocco.incasso.toString(formato), m_blocco.primoValido.toString(formato),
                               m_creato.toString(formato)));
        } else if (nome == QLatin1String("DtOfSgntr")) {
            m_firma = QDate::fromString(t, Qt::ISODate);
            if (!m_firma.isValid())
                Nota(QStringLiteral("data di firma del mandato non valida \"%1\"").arg(Mostra(t)));
            else if (m_blocco.incasso.isValid() && m_firma > m_blocco.incasso)
                Nota(QStringLiteral("mandato firmato il %1, dopo la data di incasso %2")
                         .arg(m_firma.toString(formato), m_blocco.incasso.toString(formato)));
        } else if (nome == QLatin1String("MndtId")) {
            // Mandates are kept as hashes: bit 1 means seen, bit 2 means seen under OOFF or FNAL.
            // A repeat is reported when this occurrence or any earlier one is one-off or final.
            // For example, RCUR and then FNAL on the same mandate gives a finding and stores 3,
            // while FRST and then RCUR gives none. The test relies on SeqTp having been read in
            // the current block, and mandates beyond the limit are not stored.
            const bool unico = m_blocco.sequenza == QLatin1String("OOFF") || m_blocco.sequenza == QLatin1String("FNAL");
            const quint64 h = qHash(t, size_t(0x3a4d7));
            const auto it = m_mandati.constFind(h);
            if (it != m_mandati.constEnd()) {
                if (unico || (*it & 2))
                    NotaDi(QStringLiteral("mandato \"%1\" per un solo incasso o finale (OOFF/FNAL) incassato due volte "
                                          "nel file")
                               .arg(Mostra(t)));
                m_mandati[h] |= unico ? 2 : 0;
            } else if (m_mandati.size() < LimiteIdentificativi) {
                m_mandati.insert(h, unico ? 3 : 1);
            }
        }
    }

    ControlloCbi::Esito Lettura::Esegui()
    {
        // The deleter calls FineAvanzamento on every return. When no progress is shown the pointer
        // is null, and unique_ptr does not call the deleter.
        const std::unique_ptr<Messaggi, void (*)(Messaggi*)> fine(
            m_avanzamento, [](Messaggi* m) { m->FineAvanzamento(); });
        while (!m_r.atEnd()) {
            m_r.readNext();
            // Every token restarts Limitato's byte budget.
            m_dispositivo.Token();
            if (m_r.isStartElement()) {
                // If the input was not cut, Apri has already written its finding (wrong root or
                // too deep), so the result is returned at once. A cut input breaks out of the loop
                // to the report below.
                if (!Apri(m_r.name().toString())) {
                    if (!m_dispositivo.Troppo())
                        return m_esito;
                    break;
                }
            } else if (m_r.isEndElement()) {
                Chiudi(m_r.name().toString());
            }
        }
        // Tested before hasError, because a cut input also looks to the reader like a premature
        // end. LimiteToken >> 20 gives the limit in MB, 1.
        if (m_dispositivo.Troppo()) {
            Nota(QStringLiteral("testo o marcatore di oltre %1 MB: il controllo si ferma qui").arg(LimiteToken >> 20));
            return m_esito;
        }
        if (m_r.hasError()) {
            Nota(QStringLiteral("XML non leggibile: %1").arg(m_r.errorString()));
            return m_esito;
        }
        // No start element at all was found. The finding has no line prefix.
        if (!m_radice) {
            m_esito.Aggiungi(QStringLiteral("documento XML vuoto"), m_massimo);
            return m_esito;
        }
        Conclusioni();
        return m_esito;
    }

    // Compares the declared header values with what was counted. NbOfLogMsg is compared only when
    // it was declared.
    void Lettura::Conclusioni()
    {
        auto aggiungi = [&](const QString& testo) { m_esito.Aggiungi(testo, m_massimo); };
        if (m_nbTxsDichiarate >= 0 && m_nbTxsDichiarate != m_transazioni)
            aggiungi(QStringLiteral("numero di transazioni dichiarato %1, trovate %2")
                         .arg(m_nbTxsDichiarate)
                         .arg(m_transazioni));
        if (m_nbTxsDichiarate == -1)
            aggiungi(QStringLiteral("numero di transazioni (NbOfTxs) mancante"));
        if (m_ctrlSumDichiarato >= 0 && m_ctrlSumDichiarato != m_totale)
            aggiungi(QStringLiteral("totale di controllo dichiarato %1, somma degli importi %2")
                         .arg(Sdd::Importo(m_ctrlSumDichiarato), Sdd::Importo(m_totale)));
        if (m_messaggiDichiarati >= 0 && m_messaggiDichiarati != m_messaggiLogici)
            aggiungi(QStringLiteral("messaggi logici dichiarati %1, trovati %2")
                         .arg(m_messaggiDichiarati)
                         .arg(m_messaggiLogici));
        if (m_transazioni == 0)
            aggiungi(QStringLiteral("nessuna transazione nel messaggio"));
    }

} // namespace

ControlloCbi::Esito Controlla(QIODevice& file, int massimo, Messaggi* avanzamento)
{
    Lettura l(file, massimo, avanzamento);
    return l.Esegui();
}

// In memory, every finding is kept and no progress is shown.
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
    // If the main schema is missing, or xmllint cannot be found, a single line explains why and
    // nothing is validated.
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
    // The root element is read only to choose the schema. If the file cannot be opened, the main
    // schema stays, and xmllint reports the problem itself.
    QString schema = xsd;
    if (f.open(QIODevice::ReadOnly)) {
        QXmlStreamReader r(&f);
        while (!r.atEnd() && !r.isStartElement())
            r.readNext();
        if (r.name() == QLatin1String("CBISDDReqLogMsg"))
            schema = QDir(cartellaSchemi).filePath(QStringLiteral("CBISDDReqLogMsg.00.01.01.xsd"));
    }
    // Standard output is discarded, and only standard error, where xmllint writes, is read.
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
    // Ends one line. xmllint's closing summary ("validates" / "fails to validate") is dropped.
    // Lines cut at 1000 bytes get an ellipsis, and lines beyond massimo are only counted.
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
    // Waits in one-second slices. The loop ends when no output is left and the process has
    // stopped. After 600000 ms (ten minutes) it gives up, and a process that never started also
    // counts as not finished.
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
        // Up to 64 KiB per pass, split into lines byte by byte.
        for (const char c : p.read(1 << 16)) {
            if (c == '\n')
                chiudi();
            else if (riga.size() < 1000)
                riga += c;
            else
                tagliata = true;
        }
    }
    // A timeout or a crash kills the process and waits for it, so no running xmllint is left
    // behind.
    if (!finito || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        aggiungi(QStringLiteral("xmllint non terminato: schema non verificato"));
        return esito;
    }
    // Flushes a last line that has no trailing newline.
    chiudi();
    // Exit code 0 means the document is valid; any collected lines are ignored.
    if (p.exitCode() == 0)
        return esito;
    if (righe.isEmpty())
        aggiungi(QStringLiteral("schema: il file non è valido (xmllint %1)").arg(p.exitCode()));
    for (const QString& l : std::as_const(righe))
        aggiungi(l);
    // Lines beyond massimo, counted while reading, join the count of findings not listed.
    esito.altre += altre;
    return esito;
}

} // namespace ControlloSdd
