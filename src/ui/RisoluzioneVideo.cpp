/*
 * Keeps the process-wide video settings and chooses each window's scaling factor: its own key, the
 * general or personal base value, or the screen factor. The factor is capped so the window stays
 * on screen, then handed to ScalaControlli. ImpostaVideo must run before any AdattaForm call so
 * that Video() holds the factors, program key and reader.
 */
#include "RisoluzioneVideo.h"

#include "Gen.h"

#include <QLayout>
#include <QVariant>
#include <QWidget>

namespace {
ImpostazioniVideo& Globali()
{
    // A function-local static gives one shared instance, built on first use with the struct's
    // defaults, until ImpostaVideo replaces it.
    static ImpostazioniVideo v;
    return v;
}

double Leggi(const LeggiChiaveVideo& leggi, const QString& chiave, const QString& predefinito)
{
    // An empty reader yields the default text, so every key converts its default.
    return Gen::ConvertiReale(leggi ? leggi(chiave, predefinito) : predefinito);
}

// The size the window will have when shown: its own once it was given one, else its layout's.
QSize DimensioneProgettata(const QWidget* w)
{
    // A window that is visible, already resized or without a layout already has its final size.
    // Otherwise the layout's hint, clamped to the minimum and maximum, predicts it.
    if (w->isVisible() || w->testAttribute(Qt::WA_Resized) || !w->layout())
        return w->size();
    return w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
}
} // namespace

FattoriVideo LeggiFattoriVideo(const LeggiChiaveVideo& leggi, double fattoreSchermo)
{
    FattoriVideo f;
    f.generale = Leggi(leggi, QStringLiteral("Generale"), QStringLiteral("0"));
    // PersBase is read only when Generale is -2 (not set); otherwise it just copies Generale.
    f.persBase = f.generale != -2 ? f.generale : Leggi(leggi, QStringLiteral("PersBase"), QStringLiteral("0"));
    auto chiave = [&](const QString& nome) {
        double v = Leggi(leggi, nome, QStringLiteral("-2"));
        // Example: a missing StaVid reads -2 and takes Generale. If Generale is -2 it takes
        // PersBase, and if that is -2 or 0, the screen factor.
        if (v == -2)
            v = f.generale != -2 ? f.generale : f.persBase;
        if (v == -2 || v == 0)
            v = fattoreSchermo;
        return v;
    };
    f.staVid = chiave(QStringLiteral("StaVid"));
    f.help = chiave(QStringLiteral("Help"));
    f.msgCom = chiave(QStringLiteral("MsgCom"));
    return f;
}

void ImpostaVideo(ImpostazioniVideo impostazioni) { Globali() = std::move(impostazioni); }

const ImpostazioniVideo& Video() { return Globali(); }

double AdattaForm(QWidget* finestra, bool soloCalcolo, double& fattore, const Esclusioni& esclusioni)
{
    return AdattaForm(finestra, soloCalcolo, fattore, esclusioni, SchermoPrimario());
}

double AdattaForm(
    QWidget* finestra, bool soloCalcolo, double& fattore, const Esclusioni& esclusioni, const Schermo& schermo)
{
    if (!finestra)
        return 1;
    const ImpostazioniVideo& v = Video();
    // Reset to 1 first, so an early return leaves the window marked as unscaled.
    finestra->setProperty("odRisVidVal", 1.0);
    if (fattore == -2) {
        if (v.fattori.generale == -1)
            return 1;
        if (v.fattori.generale != -2) {
            fattore = v.fattori.generale;
        } else {
            QString chiave = finestra->property("osRisVidKey").toString();
            if (Gen::Vuoto(chiave))
                chiave = v.keyPrg + QLatin1Char('-') + finestra->property("osKeySec").toString();
            double letto = -2;
            // A reader that throws counts as a missing key, so the personal base is used.
            try {
                letto = Leggi(v.leggi, chiave, QStringLiteral("-2"));
            } catch (...) {
                letto = -2;
            }
            fattore = letto == -2 ? v.fattori.persBase : letto;
        }
    }
    if (fattore == -1)
        return 1;
    if (fattore == -2)
        fattore = 0;
    // A given or read factor is capped only in height, and only when a bottom taskbar exists. The
    // screen factor is capped in both directions.
    bool controllaAltezza = schermo.barraInBasso;
    bool controllaLarghezza = false;
    if (fattore == 0) {
        fattore = FattoreSchermo(schermo);
        controllaAltezza = controllaLarghezza = true;
    }
    if (!(fattore > 0))
        fattore = 1;

    if (fattore != 1 && !soloCalcolo) {
        // Keep the window inside the screen (above a taskbar that stays at the bottom).
        const QSize dim = DimensioneProgettata(finestra);
        const QRect esterno = finestra->isVisible() ? finestra->frameGeometry() : QRect(finestra->pos(), dim);
        const int disponibile = schermo.barraInBasso ? schermo.cimaBarra : schermo.altezza;
        const double basso = esterno.top() + esterno.height();
        const double destra = esterno.left() + esterno.width();
        // Example: window bottom at 600 px, factor 1.5, 850 px above the taskbar. Since 900 > 850,
        // the factor becomes 850 / 600, about 1.417.
        if (controllaAltezza && basso > 0 && basso * fattore > disponibile)
            fattore = disponibile / basso;
        if (controllaLarghezza && destra > 0 && destra * fattore > schermo.larghezza)
            fattore = schermo.larghezza / destra;
    }
    // Stored even when soloCalcolo is set, so callers can read the chosen factor back from the
    // window.
    finestra->setProperty("odRisVidVal", fattore);
    if (!soloCalcolo)
        ScalaControlli(finestra, fattore, esclusioni);
    return fattore;
}
