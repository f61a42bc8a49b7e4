#pragma once
#include "ConnessioneDb.h"
#include "DatiDitta.h"
#include "Gen.h"

#include <QPointer>
#include <QString>
#include <memory>

class FormFunzione;
class MenuLink;

// What start-up learns once and every later part reads. Filled by Avvio::InizializzaProgramma
// and handed by reference to whoever needs it; tests build their own.
struct StatoAvvio {
    MenuLink* ogMenu = nullptr; // the menu link (owned by the menu-commands receiver)
    QString osIdMenu; // M
    QString osKeyPrg; // P up to the first blank
    QString osKeySec; // P after the first blank
    QString osRigaComando; // the whole parameter text of the command line
    QChar ocTipoPrg = QLatin1Char('p');

    QString osFileIni; // terminal's file
    QString osFileIniComune; // common file, may be empty
    QString osNomeDb, osConnectDb; // company database name and connect text
    std::shared_ptr<Database> ogDatabase;
    QString osConnessione; // connection text of the company database
    QString osSepDec; // decimal separator
    // The connection state (databases, files) and the company defaults, once opened.
    std::shared_ptr<StatoConnessione> connessione;
    std::shared_ptr<DatiDitta> ditta;

    QString osDirImmagini;
    // Screen factors of "Risoluzione Video".
    double odRisGenerale = 0, odRisPersBase = 0, odRisStaVid = -2, odRisHelp = -2, odRisMsgCom = -2;
    QString osHlpSpost; // personal "Help"/"HlpSpost" for the lookup help
    QString osFileGuida; // help file (letter H of the launch data)

    QString osBeepCome;
    QString osDataMinima = QStringLiteral("01/01/1900");
    QString osMaxForm; // "2" when this terminal's forms open maximised

    bool obChiusura = false; // a "fine" is being served, or a form failed to load
    // True for the whole "fine": the first form unloaded must not let the next one return to its launcher.
    bool obFineInCorso = false;
    QString osNotaChiusura; // "" or "Maschera Modal"

    QString osLanciaKeyPrim, osLanciaKeySec; // program the lookup help asked to launch

    PercorsiSistema percorsi;

    QPointer<FormFunzione> frmStaRiBa, frmStaDeffet;
};
