#pragma once
#include <QString>

class Messaggi;
class MenuLink;

// The two initialisation files of a run: the terminal's file (read and written first) and the
// common file shared by all workstations. Kept in the start-up state; build one on the spot:
//   FileIni{stato.osFileIni, stato.osFileIniComune}
struct FileIni {
    QString terminale; // full path of the terminal's file
    QString comune; // the common file as read from the terminal's file; may be empty

    // The common file as a path: backslashes become "/", a relative name is taken from the
    // terminal's file's folder. Empty when there is no common file.
    QString PercorsoComune() const;
    // The common file counts only when it is not empty and is not the terminal's file
    // (compared ignoring case).
    bool ComuneConta() const;
};

// A file named in an initialisation file: backslashes become "/", a relative name is taken from
// the folder of that initialisation file (never from the current folder).
QString PercorsoDaIni(const QString& fileIni, const QString& nome);

// Reads a key from the terminal's file, then from the common file. The value found (or the default)
// goes into variabile; returns the length of the value found as decimal text, "0" when the key is in
// neither file, even when a default was given.
QString LeggiIni(
    const FileIni& file, const QString& sezione, const QString& chiave, const QString& predefinito, QString& variabile);
// Convenience: the value (or the default) only.
QString LeggiIni(const FileIni& file, const QString& sezione, const QString& chiave, const QString& predefinito = {});

// Writes (or deletes) one key or a whole section. The file: fileScelto when given; else the file
// whose key has a non-empty value, terminal's first, then common; a new key goes to the common file
// when it counts and livello >= 2, else to the terminal's file (unless creaSeManca is false: failure
// "durante la ricerca"). Deleting a section removes it with all its keys; deleting a missing key
// succeeds. With mostraErrori the failure text is shown in a plain message box (messaggi may be
// null otherwise). A value the file's encoding cannot hold (a Windows-1252 file and "Łódź") is not
// written: the key keeps its value, a warning naming value, key and file goes to messaggi when
// given (whatever mostraErrori), and the result is false. A missing file is created; the file is
// replaced through a temporary file.
bool AggiornaIni(const FileIni& file, Messaggi* messaggi, const QString& sezione, const QString& chiave,
    const QString& valore, bool mostraErrori = false, bool creaSeManca = true, int livello = 0,
    bool cancellaSezione = false, bool cancellaChiave = false, const QString& fileScelto = {});

// A per-user parameter of the menu program: value "Personal." + gruppo + ".§" + chiave; the answer
// "§ç~$!^" means not set and gives the default. Errors of the menu link propagate (ErroreTelvar).
QString LeggiPersonal(MenuLink& menu, const QString& gruppo, const QString& chiave, const QString& predefinito = {});
