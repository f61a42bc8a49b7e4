-- Company database of Telvar Effetti (SQLite).
-- Storage: dates as ISO text "YYYY-MM-DD" (a time part may follow), amounts as REAL,
-- ABI/CAB/SIA and bank codes as text with their leading zeros, "S"/"N" flags as text,
-- account keys (Tipo, Gruppo, Mastro, Conto and the ...Scad columns) as integers.

CREATE TABLE PianoConti (
    Tipo        INTEGER NOT NULL,
    Gruppo      INTEGER NOT NULL,
    Mastro      INTEGER NOT NULL,
    Conto       INTEGER NOT NULL,
    Descrizione TEXT,
    RagSoc      TEXT,
    RagSoc2     TEXT,
    Indirizzo   TEXT,
    CAP         TEXT,
    Localita    TEXT,
    Pr          TEXT,
    -- country, ISO 3166 alpha-2 ("SM"); empty = Italy (SDD debtor address)
    Nazione     TEXT,
    PartIva     TEXT,
    CodFisc     TEXT,
    Iban        TEXT,
    -- a customer's e-mail addresses: main, administrative, commercial, shipping
    -- (the customer lookup of the e-mail recipient)
    Email       TEXT,
    Email2      TEXT,
    Email3      TEXT,
    Email4      TEXT,
    PRIMARY KEY (Tipo, Gruppo, Mastro, Conto)
);

CREATE TABLE Banche (
    Banca         TEXT NOT NULL PRIMARY KEY,
    Descrizione   TEXT,
    Indirizzo     TEXT,
    Localita      TEXT,
    ABI           TEXT,
    CAB           TEXT,
    SIA           TEXT,
    CCorrente     TEXT,
    CodContrIban  TEXT,
    CIN           TEXT,
    AzzContaEff   TEXT,
    -- the bank's ledger account in PianoConti (shown by the bank lookups)
    Gruppo        INTEGER,
    Mastro        INTEGER,
    Conto         INTEGER
);

CREATE TABLE PagTipi (
    PagTipo       TEXT NOT NULL PRIMARY KEY,
    Descrizione   TEXT,
    DescBreve     TEXT,
    ProgrEffetti  INTEGER
);

CREATE TABLE Pagamenti (
    Pagamento   TEXT NOT NULL PRIMARY KEY,
    Descrizione TEXT,
    PagTipo     TEXT
);

CREATE TABLE Monete (
    Moneta      TEXT NOT NULL PRIMARY KEY,
    Descrizione TEXT,
    NumDec      INTEGER,
    NumDecGest  INTEGER,
    Operatore   TEXT,
    Cee         TEXT
);

CREATE TABLE TabRiba (
    RagSocDitta   TEXT,
    ViaDitta      TEXT,
    CapLocalDitta TEXT,
    ProvDitta     TEXT,
    RifMitt       TEXT,
    FirmaMitt     TEXT,
    CFiscPIva     TEXT,
    NomeRiba      TEXT,
    IdCredSepa    TEXT, -- SEPA creditor identifier ("IT66ZZZA1B2C3D4E5F6G7H8"), SDD files
    -- the creditor's structured address in SDD files; when empty, CAP and town come from
    -- CapLocalDitta ("20100 Milano") and the country is Italy
    CapDitta      TEXT,
    LocalitaDitta TEXT,
    NazioneDitta  TEXT
);

CREATE TABLE IndSped (
    IndSped   INTEGER NOT NULL,
    Gruppo    INTEGER NOT NULL,
    Mastro    INTEGER NOT NULL,
    Conto     INTEGER NOT NULL,
    RagSoc    TEXT,
    RagSoc2   TEXT,
    Indirizzo TEXT,
    CAP       TEXT,
    Localita  TEXT,
    Pr        TEXT,
    PRIMARY KEY (IndSped, Gruppo, Mastro, Conto)
);

CREATE TABLE Scadenze (
    Anno            INTEGER NOT NULL,
    NumProg         INTEGER NOT NULL,
    Tipo            INTEGER,
    GruppoScad      INTEGER,
    MastroScad      INTEGER,
    ContoScad       INTEGER,
    EntrataUscita   TEXT,
    DataScad        TEXT,
    ImportoScad     REAL,
    ImportoScadEuro REAL,
    Moneta          TEXT,
    Pagamento       TEXT,
    PagTipo         TEXT,
    BancaCF         TEXT,
    RagRB           TEXT,
    PreProt         TEXT,
    NumProt         INTEGER,
    DataProt        TEXT,
    NumReg          INTEGER,
    Prefisso        TEXT,
    NumDoc          TEXT,
    DataDoc         TEXT,
    NumDist         INTEGER,
    DataDist        TEXT,
    BanPresEffetti  TEXT,
    NumEffetto      INTEGER,
    DataEffetto     TEXT,
    CIG             TEXT,
    CUP             TEXT,
    PRIMARY KEY (Anno, NumProg)
);

CREATE INDEX Scadenze_Distinta ON Scadenze (NumDist, DataDist);
CREATE INDEX Scadenze_DataDist ON Scadenze (DataDist);
CREATE INDEX Scadenze_Conto ON Scadenze (Tipo, GruppoScad, MastroScad, ContoScad);

-- SEPA Direct Debit mandates of the customers (account key as in PianoConti).
-- TipoSeq: FRST, RCUR, OOFF or FNAL; Iban empty = the customer's IBAN; DataFine null = open.
CREATE TABLE Mandati (
    IdMandato TEXT NOT NULL PRIMARY KEY,
    Tipo      INTEGER NOT NULL,
    Gruppo    INTEGER NOT NULL,
    Mastro    INTEGER NOT NULL,
    Conto     INTEGER NOT NULL,
    DataFirma TEXT NOT NULL,
    TipoSeq   TEXT NOT NULL,
    Iban      TEXT,
    -- scheme: CORE or B2B; empty = CORE
    Schema    TEXT,
    DataFine  TEXT
);

CREATE INDEX Mandati_Conto ON Mandati (Tipo, Gruppo, Mastro, Conto);
