#pragma once
#include <QString>

// The beep setting "BeepCome": blank = the standard beep; "frequency[;duration ms]" = a tone
// (20 ms when no duration); anything else = a sound file to play.
struct ComandoSuono {
    enum class Tipo { Beep, Tono, File } tipo = Tipo::Beep;
    double frequenza = 0;
    double durataMs = 0;
    QString file;
};
ComandoSuono InterpretaBeepCome(const QString& beepCome);

// Sounds the setting. There is no tone call on Linux: the tone is synthesised as the 8-bit
// 11025 Hz WAV (Gen::SintetizzaTono), written to a file of the temporary folder and played, like a
// sound file, by "aplay" (run directly with fixed arguments, not waited for) when it is installed;
// otherwise, and for a missing file, the standard beep.
void Segnale(const QString& beepCome);
