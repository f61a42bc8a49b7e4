#pragma once
#include <QDate>
#include <QString>

// The run parameters of the bank receipts worker: one record, filled once by the form or by the
// command line (DatiFormRiBa::ParametriLavoro) and handed to the worker before a run.
struct ParametriRiBa {
    QDate otDataCrea;
    long olNumDist = 0;
    QDate otDataDist;
    QString osNomeFile;
    QString osTipoFile = QStringLiteral("1");
    int oiNumEffe = 0;
    long oiOldEffe = 0;
    int oiScriviImpoEuro = 0;
    QString osIndirRiba;
    bool obRottDopo10 = false;
    bool obCcDitta = false;
    bool obSepa = false;
    QString osCodRifMitt;
    // RID only: the file is the CBI SEPA Direct Debit XML instead of the fixed-width records
    // (StRiBaSdd.cpp); B2B scheme instead of CORE.
    bool obSdd = false;
    bool obB2b = false;
};
