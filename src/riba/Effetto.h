#pragma once
#include <QString>

// One receivable of a batch, as read from the selection of the bank receipts run.
// Texts are kept as the database returns them unless the reader applies a rule.
struct Effetto {
    long NumEffetto = 0;
    QString DataScad; // "dd/mm/yyyy"
    double ImportoScad = 0;
    double ImportoScadEuro = 0;
    QString EntrataUscita;
    int Tipo = 0;
    QString Moneta;
    QString CodDivisa; // "I" lira, "E" otherwise
    int NumDec = 0;
    QString Descrizione;
    QString PartIva;
    QString CodFisc;
    QString RagSoc;
    QString RagSoc2;
    QString RagSocIntera; // the name before it is cut to its field: the messages quote it whole
    QString Indirizzo;
    QString CAP;
    QString Localita;
    QString Pr;
    QString DescBreve;
    QString NumProt;
    QString DataProt; // "dd/mm/yyyy", six blanks when null
    QString NumReg;
    QString NumDoc;
    QString DataDoc; // "dd/mm/yyyy", six blanks when null
    QString Prefisso;
    QString DescBanca;
    QString IndirBanca;
    QString LocalBanca;
    QString ABI;
    QString CAB;
    QString Iban;
    QString SIA;
    QString NumDist;
    QString DataDist;
    QString DesBanPresEffetti;
    QString BanPresABI;
    QString BanPresCAB;
    QString BanPresSIA;
    QString BanPresCCorrente;
    QString BanPresCodContr;
    QString BanPresCIN;
    QString GruppoScad;
    QString MastroScad;
    QString ContoScad;
    QString RagRB; // "S" grouped, "N" single
    QString BancaCF;
    QString Anno;
    QString NumProg;
    QString PagTipo;
    QString CIG;
    QString CUP;
};

// The creditor parameters: the single row of TabRiba.
struct DatiRiBa {
    QString RagSocDitta;
    QString ViaDitta;
    QString CapLocalDitta;
    QString ProvDitta;
    QString RifMitt;
    QString FirmaMitt;
    QString CFiscPIva;
    QString NomeRiba;
};
