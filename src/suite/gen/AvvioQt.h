#pragma once

// What every program of ours does around the creation of its Qt application object.
namespace AvvioQt {

// Before the application object: without XDG_RUNTIME_DIR (cron jobs, su, ssh sessions) Qt warns
// and leaves an empty /tmp/runtime-<user> behind. A private folder of ours is used instead,
// the same for every program of the user (the menu link finds its socket there), and removed
// at exit when nothing is left in it.
void PreparaCartellaRuntime();

// After the application object: Qt's own texts (file dialog, context menus, standard buttons)
// in Italian, from Qt's translations (package qt6-translations-l10n). False when they are not
// installed: the program runs with Qt's English texts.
bool CaricaTraduzioniQt();

} // namespace AvvioQt
