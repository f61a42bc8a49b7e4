#pragma once

// The program's print windows: the screen destination opens the preview, and every print
// context created afterwards shows the print-in-progress window. Called once by the program.
void RegistraFinestreStampa();
