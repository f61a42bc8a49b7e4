#pragma once
#include <QString>
#include <functional>
#include <memory>

struct ContestoStampa;
class FinestraStampaInCorso;
class Messaggi;
struct FileIni;
class MenuLink;

// Points the print context at the run's initialisation files (and the menu's per-user values).
void CollegaIni(ContestoStampa& ctx, const FileIni& file, MenuLink* menu = nullptr);

// The print context of a function form: menu link, messages, the run's initialisation files,
// image directory and program key, with the job-file prefix of this process.
std::unique_ptr<ContestoStampa> CreaContestoStampa(MenuLink* menu, Messaggi* messaggi, const FileIni& file,
    const QString& dirImmagini, const QString& chiaveProgramma);

// The program's print-in-progress window, handed to every print context created afterwards
// (headless programs register none).
void RegistraFinestraInCorso(std::function<std::shared_ptr<FinestraStampaInCorso>()> crea);
