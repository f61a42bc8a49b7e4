#pragma once
#include <QString>

// One bill of the bills list, as read from the selection (fields in the order of the query).
struct RigaDistinta {
    long NumEffetto = 0;
    QString DataScad; // "dd/mm/yyyy"
    double ImportoScad = 0; // in the bill's currency
    double ImportoScadEuro = 0;
    QString EntrataUscita; // "E" or "U"
    QString Moneta;
    int NumDec = 0;
    QString Descrizione;
    QString PartIva;
    QString CodFisc;
    QString Indirizzo;
    QString CAP;
    QString Localita;
    QString Pr;
    QString Iban;
    QString DescBreve;
    QString Prefisso; // "~" and "." read as empty
    QString NumDoc; // Prefisso + "/" + number when there is a prefix
    QString DataDoc; // "dd/mm/yyyy"
    QString BancaDescr;
    QString IndirBanca;
    QString LocalBanca;
    QString ABI; // "00000"
    QString CAB; // "00000"
    QString NumDist;
    QString DataDist; // "dd/mm/yyyy"
    QString DesBanPres;
    QString CCorrenteBanPres;
    QString AbiBanPres;
    QString CABBanPres;
    int Tipo = 0;
    QString GruppoScad;
    QString MastroScad;
    QString ContoScad;
    QString RagRB; // "S": may be merged with the following bills; anything else read as "N"
    QString BancaCF;
    QString CUP;
    QString CIG;
};
