-- Menu (common) database tables read by Telvar Effetti (SQLite).

CREATE TABLE MenuDett (
    Chiave    TEXT NOT NULL,
    ChiaveSec TEXT NOT NULL DEFAULT '',
    Caption   TEXT,
    DescPrg   TEXT,
    PRIMARY KEY (Chiave, ChiaveSec)
);

CREATE TABLE StaLasFontPers (
    Progressivo INTEGER NOT NULL PRIMARY KEY,
    Nome        TEXT,
    Size        REAL,
    Bold        INTEGER,
    Italic      INTEGER,
    Strike      INTEGER,
    Underline   INTEGER
);

CREATE TABLE Appoggio (
    Codice TEXT NOT NULL PRIMARY KEY,
    Descr1 TEXT,
    Descr2 TEXT,
    Descr3 TEXT,
    Memo1  TEXT,
    Memo2  TEXT,
    Memo3  TEXT
);
