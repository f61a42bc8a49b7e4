#include "ScritturaSdd.h"

#include "ControlloCbi.h"
#include "ErroreTelvar.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace Sdd {

namespace {

    bool NelSet(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' || u == '-'
            || u == '?' || u == ':' || u == '(' || u == ')' || u == '.' || u == ',' || u == '\'' || u == '+'
            || u == ' ';
    }

    // Letters that do not decompose into a plain letter and an accent.
    QString Sostituto(QChar c)
    {
        switch (c.unicode()) {
        case u'&':
            return QStringLiteral("+");
        case u'\u00df':
            return QStringLiteral("ss");
        case u'\u00e6':
            return QStringLiteral("ae");
        case u'\u00c6':
            return QStringLiteral("AE");
        case u'\u0153':
            return QStringLiteral("oe");
        case u'\u0152':
            return QStringLiteral("OE");
        case u'\u00f8':
            return QStringLiteral("o");
        case u'\u00d8':
            return QStringLiteral("O");
        case u'\u0142':
            return QStringLiteral("l");
        case u'\u0141':
            return QStringLiteral("L");
        case u'\u0111':
            return QStringLiteral("d");
        case u'\u0110':
            return QStringLiteral("D");
        case u'\u2018':
        case u'\u2019':
        case u'`':
        case u'\u00b4':
        case u'"':
        case u'\u201c':
        case u'\u201d':
            return QStringLiteral("'");
        case u'\u2013':
        case u'\u2014':
        case u'_':
            return QStringLiteral("-");
        case u';':
            return QStringLiteral(",");
        case u'\t':
        case u'\r':
        case u'\n':
        case u'\u00a0':
            return QStringLiteral(" ");
        default:
            return {};
        }
    }

    int Valore(QChar c)
    {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return c.unicode() - 'A' + 10;
        return -1;
    }

    // ISO 7064 mod 97 of a text of digits and capital letters (letters count as 10-35); -1 when
    // another character is met.
    int Mod97(const QString& s)
    {
        int r = 0;
        for (QChar c : s) {
            const int v = Valore(c);
            if (v < 0)
                return -1;
            r = v > 9 ? (r * 100 + v) % 97 : (r * 10 + v) % 97;
        }
        return r;
    }

} // namespace

QString TestoSepa(const QString& testo, QString* altri)
{
    QString r;
    r.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (NelSet(c)) {
            r += c;
            continue;
        }
        if (const QString s = Sostituto(c); !s.isEmpty()) {
            r += s;
            continue;
        }
        // An accented letter: its base letter, when that is a plain one.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        if (!d.isEmpty() && d.size() > 1 && NelSet(d[0]) && d[0].isLetter()) {
            r += d[0];
            continue;
        }
        if (altri) {
            if (c.isHighSurrogate() && i + 1 < testo.size())
                *altri += testo.mid(i, 2);
            else
                *altri += c;
        }
        if (c.isHighSurrogate() && i + 1 < testo.size() && testo[i + 1].isLowSurrogate())
            ++i;
        r += QLatin1Char('.');
    }
    return r;
}

bool IdCreditoreValido(const QString& grezzo)
{
    QString id = grezzo.toUpper();
    id.remove(QLatin1Char(' '));
    if (id.size() < 8 || id.size() > 35)
        return false;
    for (QChar c : id)
        if (Valore(c) < 0)
            return false;
    if (!id[0].isLetter() || !id[1].isLetter() || !id[2].isDigit() || !id[3].isDigit())
        return false;
    return Mod97(id.mid(7) + id.left(4)) == 1;
}

QString IdCreditore(const QString& paese, const QString& codiceAttivita, const QString& nazionale)
{
    const int r = Mod97(nazionale.toUpper() + paese.toUpper() + QStringLiteral("00"));
    return paese.toUpper() + QString::number(98 - r).rightJustified(2, QLatin1Char('0')) + codiceAttivita.toUpper()
        + nazionale.toUpper();
}

bool BicValido(const QString& bic)
{
    if (bic.size() != 8 && bic.size() != 11)
        return false;
    for (int i = 0; i < bic.size(); ++i) {
        const QChar c = bic[i];
        const bool lettera = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool cifra = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if ((i == 4 || i == 5) ? !lettera : !(lettera || cifra))
            return false;
    }
    return true;
}

QString Importo(qint64 c)
{
    return QString::number(c / 100) + QLatin1Char('.') + QString::number(c % 100).rightJustified(2, QLatin1Char('0'));
}

qint64 Centesimi(const QString& t)
{
    const QString s = t.trimmed();
    const qsizetype punto = s.indexOf(QLatin1Char('.'));
    const QString intera = punto < 0 ? s : s.left(punto);
    QString dec = punto < 0 ? QString() : s.mid(punto + 1);
    if (intera.isEmpty() || dec.size() > 2 || (punto >= 0 && dec.isEmpty()))
        return -1;
    for (QChar c : intera + dec)
        if (!c.isDigit())
            return -1;
    bool ok = false;
    const qint64 n = intera.toLongLong(&ok);
    if (!ok || intera.size() > 16)
        return -1;
    return n * 100 + dec.leftJustified(2, QLatin1Char('0')).toLongLong();
}

} // namespace Sdd

namespace {

QString Taglia(const QString& s, int n) { return Sdd::TestoSepa(s.simplified()).left(n).trimmed(); }

} // namespace

ScritturaSdd::ScritturaSdd(ParametriSdd par, DatiRiBa dati, Mandati mandati)
    : m_par(std::move(par))
    , m_dati(std::move(dati))
    , m_mandati(std::move(mandati))
{
}

QString ScritturaSdd::IdMessaggio() const
{
    return QStringLiteral("SDD%1-%2").arg(m_par.creato.toString(QStringLiteral("yyyyMMddHHmmss"))).arg(m_par.numDist);
}

QStringList ScritturaSdd::Inizia(const Effetto& primo)
{
    QStringList blocca;
    m_cuc = primo.BanPresSIA.trimmed().toUpper();
    m_abi = primo.BanPresABI.trimmed();
    m_ibanCreditore = (primo.BanPresCodContr + primo.BanPresCIN.trimmed() + m_abi + primo.BanPresCAB.trimmed()
        + primo.BanPresCCorrente.trimmed())
                          .toUpper();
    if (m_par.idCreditore.isEmpty())
        blocca << QStringLiteral("Identificativo creditore SEPA mancante (TabRiba.IdCredSepa)");
    else if (m_par.idCreditore.size() > 35 || !Sdd::IdCreditoreValido(m_par.idCreditore))
        m_segnalazioni << QStringLiteral("Identificativo creditore SEPA \"%1\" non valido (cifre di controllo)")
                              .arg(m_par.idCreditore.left(35));
    if (m_par.idCreditore.size() > 35)
        blocca << QStringLiteral("Identificativo creditore SEPA più lungo di 35 caratteri");
    if (Taglia(m_dati.RagSocDitta, 70).isEmpty())
        blocca << QStringLiteral("Ragione sociale del creditore mancante (TabRiba.RagSocDitta)");
    if (m_cuc.isEmpty())
        blocca << QStringLiteral("Codice CUC/SIA della banca di presentazione mancante");
    else if (m_cuc.size() > 35)
        blocca << QStringLiteral("Codice CUC/SIA della banca di presentazione più lungo di 35 caratteri");
    if (m_abi.isEmpty())
        blocca << QStringLiteral("ABI della banca di presentazione mancante");
    static const QRegularExpression formaIban(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{1,30}$"));
    if (!formaIban.match(m_ibanCreditore).hasMatch())
        blocca << QStringLiteral("IBAN della banca di presentazione incompleto \"%1\"").arg(m_ibanCreditore);
    else if (!ControlloCbi::IbanValido(m_ibanCreditore))
        m_segnalazioni << QStringLiteral("IBAN della banca di presentazione non valido \"%1\"").arg(m_ibanCreditore);
    m_segnalazioni = blocca + m_segnalazioni;
    return blocca;
}

void ScritturaSdd::Segnala(const Effetto& eff, long numero, const QString& testo)
{
    m_segnalazioni << QStringLiteral("Ricevuta n. %1 (%2, scad. %3): %4")
                          .arg(numero)
                          .arg((eff.RagSocIntera.isEmpty() ? eff.RagSoc : eff.RagSocIntera).trimmed(), eff.DataScad,
                              testo);
}

bool ScritturaSdd::Aggiungi(const Effetto& eff, const RicevutaCbi& ric, const TracciatoCbi::Testi50& testi)
{
    const long numero = ric.numero;
    const QDate scad = QDate::fromString(eff.DataScad, QStringLiteral("dd/MM/yyyy"));
    bool scritta = true;
    if (!scad.isValid()) {
        Segnala(eff, numero, QStringLiteral("data di scadenza mancante - non scritta nel file"));
        scritta = false;
    }
    if (ric.importo <= 0) {
        Segnala(eff, numero,
            QStringLiteral("importo in euro mancante o non positivo (%1) - non scritta nel file")
                .arg((ric.importo < 0 ? QStringLiteral("-") : QString()) + Sdd::Importo(qAbs(ric.importo))));
        scritta = false;
    }
    const Mandato* m = m_mandati.Trova(
        eff.Tipo, eff.GruppoScad.toLongLong(), eff.MastroScad.toLongLong(), eff.ContoScad.toLongLong(), scad);
    if (!m) {
        Segnala(eff, numero, QStringLiteral("mandato SDD mancante o non valido alla scadenza - non scritta nel file"));
        scritta = false;
    } else if (m->id.size() > 35) {
        Segnala(
            eff, numero, QStringLiteral("identificativo del mandato più lungo di 35 caratteri - non scritta nel file"));
        scritta = false;
    }
    QString iban = m && !m->iban.isEmpty() ? m->iban : eff.Iban.trimmed().remove(QLatin1Char(' ')).toUpper();
    if (iban.isEmpty()) {
        Segnala(eff, numero, QStringLiteral("IBAN del debitore mancante - non scritta nel file"));
        scritta = false;
    } else if (!ControlloCbi::IbanValido(iban)) {
        Segnala(eff, numero, QStringLiteral("IBAN del debitore non valido \"%1\" - non scritta nel file").arg(iban));
        scritta = false;
    }
    if (!scritta)
        return false;

    Transazione t;
    t.idIstr = QString::number(ric.n);
    t.endToEnd = QStringLiteral("D%1-%2-R%3").arg(m_par.numDist).arg(scad.year()).arg(numero);
    t.importo = ric.importo;
    t.mandato = Sdd::TestoSepa(m->id);
    t.firma = m->firma;
    QString altri;
    const QString nome = (eff.RagSoc.trimmed() + QLatin1Char(' ') + eff.RagSoc2.trimmed()).simplified();
    t.nome = Sdd::TestoSepa(nome, &altri).left(70).trimmed();
    t.indirizzo = Sdd::TestoSepa(eff.Indirizzo.simplified(), &altri).left(70).trimmed();
    t.localita = Sdd::TestoSepa(
        (eff.CAP.trimmed() + QLatin1Char(' ') + eff.Localita.trimmed() + QLatin1Char(' ') + eff.Pr.trimmed())
            .simplified(),
        &altri)
                     .left(70)
                     .trimmed();
    t.paese = iban.left(2);
    t.iban = iban;
    t.causale
        = Sdd::TestoSepa((testi.primo.trimmed() + QLatin1Char(' ') + testi.secondo.trimmed()).simplified(), &altri)
              .left(140)
              .trimmed();
    if (t.nome.isEmpty())
        t.nome = QStringLiteral("?");
    if (!altri.isEmpty())
        Segnala(eff, numero, QStringLiteral("caratteri fuori dall'alfabeto SEPA \"%1\" scritti come \".\"").arg(altri));
    if (scad < m_par.creato.date())
        Segnala(eff, numero, QStringLiteral("data di incasso anteriore alla data di creazione del file"));
    const QString sequenza = m->sequenza.isEmpty() ? QStringLiteral("RCUR") : m->sequenza;
    m_blocchi[{ scad, sequenza }].append(t);
    ++m_transazioni;
    m_totale += t.importo;
    return true;
}

void ScritturaSdd::Scrivi(QIODevice& out) const
{
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(1);
    const QString& ns = Sdd::NsMessaggio;
    auto testo = [&](const QString& nome, const QString& valore) { x.writeTextElement(ns, nome, valore); };
    auto apri = [&](const QString& nome) { x.writeStartElement(ns, nome); };
    auto indirizzo = [&](const QString& paese, const QString& riga1, const QString& riga2) {
        apri(QStringLiteral("PstlAdr"));
        if (paese.size() == 2)
            testo(QStringLiteral("Ctry"), paese);
        if (!riga1.isEmpty())
            testo(QStringLiteral("AdrLine"), riga1);
        if (!riga2.isEmpty())
            testo(QStringLiteral("AdrLine"), riga2);
        x.writeEndElement();
    };

    x.writeStartDocument();
    x.writeNamespace(ns, QStringLiteral("LMSG"));
    x.writeDefaultNamespace(Sdd::NsCorpo);
    x.writeStartElement(Sdd::NsCorpo, QStringLiteral("CBIBdySDDReq"));
    x.writeStartElement(Sdd::NsCorpo, QStringLiteral("PhyMsgInf"));
    x.writeTextElement(Sdd::NsCorpo, QStringLiteral("PhyMsgTpCd"),
        m_par.b2b ? QStringLiteral("INC-SDDB-01") : QStringLiteral("INC-SDDC-01"));
    x.writeTextElement(Sdd::NsCorpo, QStringLiteral("NbOfLogMsg"), QStringLiteral("1"));
    x.writeEndElement();
    x.writeStartElement(Sdd::NsCorpo, QStringLiteral("CBIEnvelSDDReqLogMsg"));
    // The envelope's element belongs to the body; what it holds, to the logical message.
    x.writeStartElement(Sdd::NsCorpo, QStringLiteral("CBISDDReqLogMsg"));

    apri(QStringLiteral("GrpHdr"));
    testo(QStringLiteral("MsgId"), IdMessaggio());
    testo(QStringLiteral("CreDtTm"), m_par.creato.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    testo(QStringLiteral("NbOfTxs"), QString::number(m_transazioni));
    testo(QStringLiteral("CtrlSum"), Sdd::Importo(m_totale));
    apri(QStringLiteral("InitgPty"));
    testo(QStringLiteral("Nm"), Taglia(m_dati.RagSocDitta, 70));
    apri(QStringLiteral("Id"));
    apri(QStringLiteral("OrgId"));
    apri(QStringLiteral("Othr"));
    testo(QStringLiteral("Id"), m_cuc);
    testo(QStringLiteral("Issr"), QStringLiteral("CBI"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement(); // InitgPty
    x.writeEndElement(); // GrpHdr

    const QString strumento = m_par.b2b ? QStringLiteral("B2B") : QStringLiteral("CORE");
    const QString nomeCreditore = Taglia(m_dati.RagSocDitta, 70);
    const QString viaCreditore = Taglia(m_dati.ViaDitta, 70);
    const QString locCreditore = Taglia(m_dati.CapLocalDitta + QLatin1Char(' ') + m_dati.ProvDitta, 70);
    int blocco = 0;
    for (const auto& [chiave, transazioni] : m_blocchi) {
        apri(QStringLiteral("PmtInf"));
        testo(QStringLiteral("PmtInfId"), IdMessaggio() + QLatin1Char('-') + QString::number(++blocco));
        testo(QStringLiteral("PmtMtd"), QStringLiteral("DD"));
        apri(QStringLiteral("PmtTpInf"));
        apri(QStringLiteral("SvcLvl"));
        testo(QStringLiteral("Cd"), QStringLiteral("SEPA"));
        x.writeEndElement();
        apri(QStringLiteral("LclInstrm"));
        testo(QStringLiteral("Cd"), strumento);
        x.writeEndElement();
        testo(QStringLiteral("SeqTp"), chiave.second);
        x.writeEndElement(); // PmtTpInf
        testo(QStringLiteral("ReqdColltnDt"), chiave.first.toString(Qt::ISODate));
        apri(QStringLiteral("Cdtr"));
        testo(QStringLiteral("Nm"), nomeCreditore);
        indirizzo(QStringLiteral("IT"), viaCreditore, locCreditore);
        x.writeEndElement();
        apri(QStringLiteral("CdtrAcct"));
        apri(QStringLiteral("Id"));
        testo(QStringLiteral("IBAN"), m_ibanCreditore);
        x.writeEndElement();
        x.writeEndElement();
        apri(QStringLiteral("CdtrAgt"));
        apri(QStringLiteral("FinInstnId"));
        apri(QStringLiteral("ClrSysMmbId"));
        testo(QStringLiteral("MmbId"), m_abi);
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement();
        testo(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
        apri(QStringLiteral("CdtrSchmeId"));
        apri(QStringLiteral("Id"));
        apri(QStringLiteral("PrvtId"));
        apri(QStringLiteral("Othr"));
        testo(QStringLiteral("Id"), m_par.idCreditore);
        apri(QStringLiteral("SchmeNm"));
        testo(QStringLiteral("Prtry"), QStringLiteral("SEPA"));
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement(); // CdtrSchmeId
        for (const Transazione& t : transazioni) {
            apri(QStringLiteral("DrctDbtTxInf"));
            apri(QStringLiteral("PmtId"));
            testo(QStringLiteral("InstrId"), t.idIstr);
            testo(QStringLiteral("EndToEndId"), t.endToEnd);
            x.writeEndElement();
            x.writeStartElement(ns, QStringLiteral("InstdAmt"));
            x.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
            x.writeCharacters(Sdd::Importo(t.importo));
            x.writeEndElement();
            apri(QStringLiteral("DrctDbtTx"));
            apri(QStringLiteral("MndtRltdInf"));
            testo(QStringLiteral("MndtId"), t.mandato);
            testo(QStringLiteral("DtOfSgntr"), t.firma.toString(Qt::ISODate));
            x.writeEndElement();
            x.writeEndElement();
            apri(QStringLiteral("Dbtr"));
            testo(QStringLiteral("Nm"), t.nome);
            indirizzo(t.paese, t.indirizzo, t.localita);
            x.writeEndElement();
            apri(QStringLiteral("DbtrAcct"));
            apri(QStringLiteral("Id"));
            testo(QStringLiteral("IBAN"), t.iban);
            x.writeEndElement();
            x.writeEndElement();
            if (!t.causale.isEmpty()) {
                apri(QStringLiteral("RmtInf"));
                testo(QStringLiteral("Ustrd"), t.causale);
                x.writeEndElement();
            }
            x.writeEndElement(); // DrctDbtTxInf
        }
        x.writeEndElement(); // PmtInf
    }
    x.writeEndElement(); // CBISDDReqLogMsg
    x.writeEndElement(); // CBIEnvelSDDReqLogMsg
    x.writeEndElement(); // CBIBdySDDReq
    x.writeEndDocument();
    if (x.hasError())
        throw ErroreTelvar(75, QStringLiteral("Scrittura del messaggio SDD non riuscita: %1").arg(out.errorString()),
            QStringLiteral("ScritturaSdd"));
}
