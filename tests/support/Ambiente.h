#pragma once
// What one report form gives the print component: the run's initialisation files (the
// terminal's and, when given, the common one), the program's print state, the menu and the
// message channels, and its print options record, loaded as the bank receipts form loads it.
#include "CollegaIni.h"
#include "ContestoStampa.h"
#include "IniFile.h"
#include "MenuProva.h"
#include "MessaggiProva.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "TempDir.h"

#include <QFile>

struct Ambiente {
    TempDir dir;
    FileIni file;
    MenuProva menu;
    MessaggiProva msg;
    ContestoStampa ctx;
    OpzSta opz;

    // terminale: text of the terminal's file; comune: text of the common file.
    explicit Ambiente(const QByteArray& terminale, const QByteArray& comune = {})
    {
        file.terminale = dir.scrivi(QStringLiteral("telvar.ini"), terminale);
        if (!comune.isEmpty())
            file.comune = dir.scrivi(QStringLiteral("comune.ini"), comune);
        menu.dataLavoro = QDate(2024, 3, 5);
        ctx.chiaveProgramma = QStringLiteral("EFF");
        CollegaIni(ctx, file, &menu);
        ctx.messaggi = &msg;
    }
    // The bank receipts form's load: section "EFF" + "RB".
    void Carica() { OpzioniStampa::IniOpzSta(ctx, opz, QStringLiteral("RB")); }
    QByteArray Terminale() const { return leggi(file.terminale); }
    QByteArray Comune() const { return leggi(file.comune); }
    static QByteArray leggi(const QString& percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
