#pragma once
#include "Effetto.h"
#include "Mandati.h"
#include "TracciatoCbi.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>

class QIODevice;
class QXmlStreamWriter;

// Helpers of the SEPA Direct Debit file, shared by the writer and the check.
namespace Sdd {
// The text in the SEPA Latin character set (a-z A-Z 0-9 / - ? : ( ) . , ' + blank): accented
// letters become their plain letter, a few signs their usual stand-in ("&" -> "+"), anything
// else "."; altri gets the characters that had no plain form, for the check report.
QString TestoSepa(const QString& testo, QString* altri = nullptr);
// SEPA creditor identifier: country, two check digits (ISO 7064 mod 97-10 over the national
// identifier, the country and the digits, business code excluded), business code, national id.
bool IdCreditoreValido(const QString& id);
// The identifier with its check digits, e.g. ("IT", "ZZZ", "12345678903").
QString IdCreditore(const QString& paese, const QString& codiceAttivita, const QString& nazionale);
// BIC (ISO 9362): 8 or 11 characters, the country in positions 5-6.
bool BicValido(const QString& bic);
// Amount in cents written as the schema wants it ("1234.50"), and back; -1 when not an amount.
QString Importo(qint64 centesimi);
qint64 Centesimi(const QString& testo);
// An IBAN as the checks and the file want it: blanks of any kind removed, upper case.
QString IbanNormale(const QString& iban);
// A TARGET business day: not Saturday or Sunday, 1 January, Good Friday, Easter Monday, 1 May,
// 25 or 26 December.
bool GiornoTarget(const QDate& giorno);
// The first collection date a bank takes for a file created that day: one TARGET business
// day after it.
QDate PrimoIncasso(const QDate& creato);
// True for the countries of the European Economic Area (ISO 3166 alpha-2, including the
// territories with their own code); the other SEPA countries (SM, CH, GB, MC, VA...) are not.
bool PaeseSee(const QString& paese);
inline const QString NsCorpo = QStringLiteral("urn:CBI:xsd:CBIBdySDDReq.00.01.01");
inline const QString NsMessaggio = QStringLiteral("urn:CBI:xsd:CBISDDReqLogMsg.00.01.01");
} // namespace Sdd

// What the writer needs of the run.
struct ParametriSdd {
    bool b2b = false; // local instrument B2B instead of CORE
    QDateTime creato; // creation date and time of the message
    long numDist = 0;
    CreditoreSdd creditore; // the company: SEPA creditor identifier, name, address
};

// A postal address as the SDD file writes it: structured, each text in the SEPA character set
// and cut to its element's length. Written only with a town and a country.
struct IndirizzoSdd {
    QString via, cap, localita, provincia, paese;
};

// The CBI SEPA Direct Debit request (CBIBdySDDReq.00.01.01 holding one CBISDDReqLogMsg.00.01.01):
// receipts are collected as the run reads them, then written as one message, because the group
// header carries the count and the control sum and the payment blocks go by collection date and
// sequence type. A receipt that cannot be written is left out and its reason kept for the report.
class ScritturaSdd {
public:
    ScritturaSdd(ParametriSdd par, Mandati mandati);

    // Creditor data from the first receivable (the presenting bank). Returns what prevents any
    // file (the run stops); problems a bank would refuse but that can be written go to Segnalazioni.
    QStringList Inizia(const Effetto& primo);
    // One receipt (a single receivable or a group: eff is then its last receivable) with its amount
    // in euro cents. False when it was left out; the reason is in Segnalazioni.
    bool Aggiungi(const Effetto& eff, const RicevutaCbi& ric, const TracciatoCbi::Testi50& testi);
    // Writes the message (UTF-8). Throws ErroreTelvar when the device refuses the data.
    void Scrivi(QIODevice& out) const;

    const QStringList& Segnalazioni() const { return m_segnalazioni; }
    long Addebiti() const { return m_addebiti; }
    qint64 Totale() const { return m_totale; }
    // Unique to this message, also for two files of one batch written in the same second or
    // with the same creation time: a random part follows the time and the batch.
    const QString& IdMessaggio() const { return m_idMessaggio; }

private:
    // One collection of the file (a direct debit transaction).
    struct Addebito {
        QString idIstr, endToEnd;
        qint64 importo = 0;
        QString mandato;
        QDate firma;
        QString nome;
        IndirizzoSdd indirizzo;
        QString iban, causale;
    };
    void Segnala(const Effetto& eff, long numero, const QString& testo);
    // The steps of Aggiungi: each reports what it finds and says whether the receipt can go out.
    const Mandato* ControllaMandato(const Effetto& eff, long numero, const QDate& scad);
    QString ControllaIban(const Effetto& eff, long numero, const Mandato& m, const Debitore* d);
    bool ControllaIndirizzo(
        const Effetto& eff, long numero, const Debitore* d, const QString& iban, Addebito& a, QString& altri);
    void ScriviTesta(QXmlStreamWriter& x) const;
    void ScriviBlocco(QXmlStreamWriter& x, int numero, const QDate& incasso, const QString& sequenza) const;
    void ScriviAddebito(QXmlStreamWriter& x, const Addebito& a) const;
    static void ScriviIndirizzo(QXmlStreamWriter& x, const IndirizzoSdd& ind);

    ParametriSdd m_par;
    Mandati m_mandati;
    QString m_idMessaggio;
    QString m_cuc, m_ibanCreditore, m_abi;
    QString m_nomeCreditore;
    IndirizzoSdd m_indirizzoCreditore;
    QStringList m_segnalazioni;
    // Payment blocks: (collection date, sequence type) -> collections in reading order.
    std::map<std::pair<QDate, QString>, QList<Addebito>> m_blocchi;
    // Mandates collected in this file.
    QSet<QString> m_mandatiNelFile;
    long m_addebiti = 0;
    qint64 m_totale = 0;
};
