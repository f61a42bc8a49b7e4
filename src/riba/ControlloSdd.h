#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a CBI SEPA Direct Debit request (CBIBdySDDReq.00.01.01, or a bare CBISDDReqLogMsg.00.01.01)
// and lists, one line each, what a bank would refuse: counts and control sums of the group header,
// IBAN, BIC and creditor identifier check digits, mandate and collection dates, duplicate ids.
namespace ControlloSdd {

// True when the data look like an XML document (the check then goes here, not to the CBI records).
bool SembraXml(const QByteArray& dati);

QStringList Controlla(const QByteArray& dati);

// Validation against the published schemas with xmllint (package libxml2-utils): the folder holding
// CBIBdySDDReq.00.01.01.xsd and the schemas it imports. One line per error; a line saying why when
// xmllint cannot run.
QStringList ValidaSchema(const QString& file, const QString& cartellaSchemi);

} // namespace ControlloSdd
