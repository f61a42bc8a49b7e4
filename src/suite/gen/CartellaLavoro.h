#pragma once
#include <QString>

// The run's private working folder (preview pages, job files): one per process, mode 0700,
// under $XDG_RUNTIME_DIR/telvar or the user's cache folder. Created on first use, removed
// when the application ends; folders left by runs that died are removed at the next start.
namespace CartellaLavoro {

// The folder, created when needed; empty when no private folder can be made.
QString Percorso();
// Removes the folder of this run (also registered to run when the application ends).
void Pulisci();
// Where the run folders live (for tests and the clean-up of dead runs).
QString Base();
// Removes the folders of runs whose process no longer exists; returns how many.
int PulisciAbbandonate();

} // namespace CartellaLavoro
