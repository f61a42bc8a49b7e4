#pragma once
#include "Comandi.h"
#include "Database.h"
#include "DatiDitta.h"
#include "IniFile.h"
#include "MenuLinkValori.h"
#include "MessaggiConsole.h"

#include <memory>

struct AmbienteRiBa;

// What the menu and start-up give the program, headless: the values file behind a menu link,
// the initialisation files, the company database, the company values the workers need.
class ContestoCbi {
public:
    // Throws ErroreTelvar with a message naming what is wrong (a values file, terminal's file or
    // common file that does not exist, the database), before anything is read or written.
    explicit ContestoCbi(const OpzioniGlobali& opz);

    QString Ini(const QString& sezione, const QString& chiave, const QString& predefinito = {}) const;
    // The menu database named by the initialisation files ("DriveDB" + "NomeDB" of [Menu]); a
    // relative name is beside the terminal's file, as the menu finds it. Empty when none is named.
    QString FileDbMenu() const;
    AmbienteRiBa Ambiente();
    DialettoSql Dialetto() const { return db.Dialetto(conn); }
    QString Sql(const QVariant& v, int tipo) const;

    OpzioniGlobali opz;
    MenuLinkValori menu;
    MessaggiConsole msg;
    FileIni ini;
    Database db;
    QString conn;
    DatiDitta ditta;
};
