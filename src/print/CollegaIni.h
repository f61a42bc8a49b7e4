#pragma once
struct ContestoStampa;
struct FileIni;
class MenuLink;

// Points the print context at the run's initialisation files (and the menu's per-user values).
void CollegaIni(ContestoStampa& ctx, const FileIni& file, MenuLink* menu = nullptr);
