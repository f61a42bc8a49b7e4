#pragma once

class Avvio;

// Wires the start-up steps that belong to the settings and the database (the terminal's and
// common files, the company database, the company defaults, the screen factors, the image
// directory, the beep and the minimum date) into the start-up.
void CollegaConfigurazione(Avvio& avvio);
