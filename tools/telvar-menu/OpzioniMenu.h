#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// What the stand-in menu is told on its command line.
struct OpzioniMenu {
    bool invia = false; // "send": forward one command to a linked program
    QString idMenu = QStringLiteral("telvar");
    QString valori; // values file
    QString percorsoIni; // PercorsoIni
    QString dbMenu; // menu (common) database answering "GetParamDbMenu"
    QDate dataLavoro = QDate::currentDate();
    QString terminale;
    QString param, chiLancia, keySecLancia, paramLancia, tipoForm; // DatiLancio
    bool headless = false;
    QString programma; // telvar-effetti to launch
    QString lancia; // form to launch (F)
    QString chiave = QStringLiteral("46"), keySec, iniTerminale; // P and I of the launch
    QStringList opzioniSatellite;
    bool richiesteSingole = false; // no "Letture": single requests only
    // send
    QString comando;
    QStringList parametri;

    bool aiuto = false, versione = false;
    bool dittaUtente = false; // the user's company, from the user's configuration folder (desktop entry)

    QString errore; // set when the command line is wrong
};

OpzioniMenu LeggiOpzioni(const QStringList& argomenti);
QString UsoMenu();
