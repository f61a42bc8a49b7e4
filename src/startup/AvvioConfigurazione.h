#pragma once

class Avvio;

// Wires into the start-up the steps that belong to the settings and the database: the terminal's
// and common files, the company database and the company defaults, the screen
// factors, the image directory, the personal values, the beep and the minimum date.
void CollegaConfigurazione(Avvio& avvio);
