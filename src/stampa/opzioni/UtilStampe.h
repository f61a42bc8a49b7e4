#pragma once
#include "FontStampa.h"

#include <QDateTime>
#include <QString>

struct ContestoStampa;
class OpzSta;
class Stampa;

// Set-up of every print job: what the component is given, margins and spacing, the named
// styles with the operator's overrides, and the common page header.
namespace UtilStampe {

// The optional values of IniParamStampa, as texts (defaults of the margin table).
struct ParametriMargini {
    QString MrSin = QStringLiteral("1"), MrDes = QStringLiteral("1"), MrAlt = QStringLiteral("10"),
            MrBas = QStringLiteral("10"), Fatt = QStringLiteral("1"), Dx = QStringLiteral("1"),
            Dy = QStringLiteral("1"), ForzaVert = QStringLiteral("0"), Interl = QStringLiteral("0");
};

void PreparaStampa(ContestoStampa& ctx, Stampa& job);
// mode 0 everything, 1 stop after the printer step, 2 skip the printer step. The margins come
// from the files; forcing portrait comes from the job's options when it has them.
void IniParamStampa(
    ContestoStampa& ctx, const QString& sezione, Stampa& job, const ParametriMargini& def = {}, int modo = 0);
void StiliTesta(ContestoStampa& ctx, Stampa& job, FontStampa& font);
void StiliCorpo(ContestoStampa& ctx, Stampa& job, FontStampa& font);
void FontPersonali(ContestoStampa& ctx, Stampa& job, const QString& chiaveConteggio);
void ApplicaFontPersonali(ContestoStampa& ctx, Stampa& job, const QString& sezione, int quanti);
void CaricaFontPersonali(ContestoStampa& ctx, Stampa& job);
FontStampa FontCampo();
// "FFPers-§-" + the number with two digits below 100, four from 100 up.
QString NomeFontPersonale(long progressivo);
// The no-copies flag for a terminal from the list of "NoCopieSta".
bool NoCopie(const QString& elenco, const QString& terminale);

// The page header. pagina 0: the job's current page; data empty: the working date.
void StampaTesta(ContestoStampa& ctx, Stampa& job, const QString& titolo, int pagina = 0, const QString& data = {},
    bool nascondiVersione = false, const QString& suffissoDitta = {}, const QString& suffissoFoglio = {},
    const QString& nomeDitta = {}, bool rigaVuota = false, int modoSalto = 0);

// Placeholders of "PdfNomeFile" (§Terminale§, §Data§...).
QString SostituisciSegnaposti(const ContestoStampa& ctx, const OpzSta& opz, const QString& modello,
    const QDateTime& adesso = QDateTime::currentDateTime());

} // namespace UtilStampe
