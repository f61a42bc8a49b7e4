#pragma once
#include "IniFile.h"

#include <QString>

class Messaggi;
struct PercorsiSistema;

// The start-up search for the initialisation files, called by the start-up connection
// (ApriDatabaseAvvio) before it opens the company database. Both show their own message on
// failure; the caller then closes the program (Chiusura) and reports the failure.

// Finds the terminal's file when the menu link gives no path (PercorsoIni empty):
//  1. parametroI (letter I of the command line, trimmed) when that file exists;
//  2. key "IniPrincipale" of "Setup" in the installation file, when it names an existing file;
//  3. the first existing of: system folder/nomeFile, program folder/main/nomeFile,
//     current folder/nomeFile, program folder/nomeFile.
// nomeFile is "telvar.ini". Returns the path; empty after the message "File ini non trovato".
QString CercaFileTerminale(
    const QString& parametroI, const QString& nomeFile, const PercorsiSistema& percorsi, Messaggi& messaggi);

// Chooses the common file (file.terminale must be set) and stores it in file.comune:
// with "NumIni" n >= 1 of "Parametri Generali" the operator picks a number in the input box
// "Scelta dell'INI" (0 = the usual one); entry k is "OrdIniDBase" + k of "Lista File Ini", the
// usual one "OrdIniDBase" of "Parametri Generali" (missing: message "File di inizializzazione non
// trovato" and failure). When "VisParam" of the terminal's file is "TUTTO" or "DB1" the operator
// confirms the parameters read (nomeDb and connect are shown): Yes goes on, No chooses again,
// Cancel fails. Returns 0 on success, -1 on failure.
int ScegliFileComune(FileIni& file, Messaggi& messaggi, const QString& nomeDb, const QString& connect);
