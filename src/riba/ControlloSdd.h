#pragma once
#include "ControlloCbi.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

// Reads a CBI SEPA Direct Debit request (CBIBdySDDReq.00.01.01, or a bare CBISDDReqLogMsg.00.01.01)
// and lists, one line each, what a bank would refuse: counts and control sums of the group header,
// IBAN, BIC and creditor identifier check digits, mandate and collection dates, duplicate ids.
namespace ControlloSdd {

// True when the data look like an XML document (the check then goes here, not to the CBI records).
bool SembraXml(const QByteArray& dati);

// A document read as a stream in bounded memory whatever its size: at most massimo findings kept,
// the others counted; a text or tag over 1 MB, or elements nested over 100 levels, end the check
// with a finding; the ids compared for repeats are the first million of each kind (more: a notice).
// With `avanzamento`, the progress (percentage of the file and transactions read).
ControlloCbi::Esito Controlla(
    QIODevice& file, int massimo = ControlloCbi::MassimoSegnalazioni, Messaggi* avanzamento = nullptr);
// Every finding of a document in memory.
QStringList Controlla(const QByteArray& dati);

// Validation against the published schemas with xmllint (package libxml2-utils): the folder holding
// CBIBdySDDReq.00.01.01.xsd and the schemas it imports. One line per error (at most massimo kept,
// the others counted); a line saying why when xmllint cannot run. xmllint itself reads the whole
// document into memory.
ControlloCbi::Esito ValidaSchema(
    const QString& file, const QString& cartellaSchemi, int massimo = ControlloCbi::MassimoSegnalazioni);

} // namespace ControlloSdd
