#pragma once
#include "Effetto.h"

#include <QDate>
#include <QList>
#include <QString>

// The CBI bank file variants.
enum class VarianteCbi { RiBa, Rid, RidSepa };

// Slots of the check messages, one per record type, in the order of the check report.
enum SlotControllo { Ctr14 = 0, Ctr16, Ctr17, Ctr20, Ctr30, Ctr40, Ctr50, Ctr51, NumSlotControllo };

// One built record: its 120 characters and, when a check failed, the slot and the message.
struct RecordCbi {
    QString testo;
    int slot = -1;
    QString messaggio;
    bool Segnalato() const { return slot >= 0; }
};

// The references of one receivable inside a receipt (record 50 texts).
struct RiferimentoEffetto {
    QString NumProt, DataProt, NumDoc, DataDoc, Prefisso, NumReg, CIG, CUP;
    static RiferimentoEffetto Da(const Effetto& e);
};

// What the record builders need of the run.
struct ParametriCbi {
    VarianteCbi variante = VarianteCbi::RiBa;
    QDate dataCrea;
    bool ccDitta = false; // obCcDitta
    QString codRifMitt; // osCodRifMitt (RID)
};

// One receipt: a single receivable or a group (the receivable given to the builder is then the last one).
struct RicevutaCbi {
    long n = 0; // progressive number in the file
    long numero = 0; // receipt number of record 51
    qint64 importo = 0; // amount in the smallest currency unit
    bool raggruppata = false;
    QList<RiferimentoEffetto> riferimenti; // group only, in reading order
};

// Builders of the CBI RiBa/RID records. Each returns the 120 characters of its record(s);
// a value longer than its field throws ErroreTelvar (the writer's failure).
namespace TracciatoCbi {
constexpr int Lunghezza = 120;
constexpr long ErrCampoLungo = 9101;

QString Testa(const ParametriCbi& par, const DatiRiBa& dati, const Effetto& primo);
// Body records of one receipt, in the order of the variant, each with its check.
QList<RecordCbi> Ricevuta(const ParametriCbi& par, const DatiRiBa& dati, const Effetto& eff, const RicevutaCbi& ric);
// The builders of those records, one per record type.
RecordCbi RecordImporto(const ParametriCbi& par, const Effetto& eff, const RicevutaCbi& ric); // 14 (RiBa), 10 (RID)
RecordCbi RecordIbanPresentazione(const Effetto& eff, const RicevutaCbi& ric); // 16 (RID SEPA)
RecordCbi RecordIbanDebitore(const Effetto& eff, const RicevutaCbi& ric); // 17 (RID SEPA)
RecordCbi RecordCreditore(const ParametriCbi& par, const DatiRiBa& dati, const RicevutaCbi& ric); // 20
RecordCbi RecordDebitore(const ParametriCbi& par, const Effetto& eff, const RicevutaCbi& ric); // 30
RecordCbi RecordIndirizzo(const ParametriCbi& par, const Effetto& eff, const RicevutaCbi& ric); // 40
// 50, or the two "60" of a RID SEPA group whose text passes 90 characters.
QList<RecordCbi> RecordRiferimenti(
    const ParametriCbi& par, const DatiRiBa& dati, const Effetto& eff, const RicevutaCbi& ric);
RecordCbi RecordNumero(const DatiRiBa& dati, const RicevutaCbi& ric); // 51 (RiBa)
RecordCbi RecordChiusura(const ParametriCbi& par, const RicevutaCbi& ric); // 70
QString Coda(
    const ParametriCbi& par, const DatiRiBa& dati, const Effetto& ultimo, long ricevute, qint64 totale, long records);

// Helpers, public for the layout listing and the tests.
QString TestoImporto(qint64 unita, int larghezza);
QString CodiceCliente(const Effetto& e);
QString DataCampo(const QString& data); // "dd/mm/yyyy" -> "ddmmyy"; six blanks when not a date
QString NumeroCampo(const QString& testo); // a text written with the pattern "0"
// The record 50 text(s): first and second text (single receipt), or the group / SEPA text.
struct Testi50 {
    QString primo, secondo;
};
Testi50 TestiRecord50(VarianteCbi v, const Effetto& eff, const RicevutaCbi& ric);
// Records in a receipt of the variant (without the second "60" record).
int RecordPerRicevuta(VarianteCbi v);
} // namespace TracciatoCbi
