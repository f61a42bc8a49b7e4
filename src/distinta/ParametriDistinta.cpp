/*
 * Checks the bills-list fields typed on the form or given on the command line and fills
 * ParametriDistinta from them, but only when every check passes. ControllaCampiDistinta stops at
 * the first failing check and returns that field with its message. The optional opzione callback
 * puts the command-line option name into the messages. RottDopo10 reads one personal value through
 * AmbienteDistinta.
 */
#include "ParametriDistinta.h"

#include "AmbienteDistinta.h"
#include "Gen.h"

#include <QRegularExpression>

namespace {

// Digits only and as many as the form's fields take: the worker holds both in 16 bits.
bool cifre(const QString& testo, int massimo)
{
    // The pattern is anchored at both ends and applied after trimming. With massimo 4, "2024" and
    // " 7 " pass, while "12345", "-1" and an empty text fail.
    return QRegularExpression(QStringLiteral("^[0-9]{1,%1}$").arg(massimo)).match(testo.trimmed()).hasMatch();
}

} // namespace

std::optional<ErroreCampiDistinta> ControllaCampiDistinta(
    const CampiDistinta& c, ParametriDistinta& par, const std::function<QString(CampoDistinta)>& opzione)
{
    auto errore = [](CampoDistinta campo, const QString& testo) {
        return std::optional<ErroreCampiDistinta>(ErroreCampiDistinta { campo, testo });
    };
    // " dopo --year" on the command line, nothing on the form.
    auto dopo
        = [&opzione](CampoDistinta campo) { return opzione ? QStringLiteral(" dopo ") + opzione(campo) : QString(); };
    // A field is wrong only when it has text yet converts to 0. An empty field passes and leaves
    // that bound open.
    auto numeroErrato = [](const QString& t) { return Gen::ConvertiNumero(t) == 0 && !t.trimmed().isEmpty(); };
    // When both numbers are wrong, the error points at NumDa, the first of the two on the form.
    if (numeroErrato(c.numDa) || numeroErrato(c.numA))
        return errore(numeroErrato(c.numDa) ? CampoDistinta::NumDa : CampoDistinta::NumA,
            QStringLiteral("Si prega di inserire i numeri distinta corretti"));
    if (Gen::ControllaIntervallo(c.numDa, c.numA, TipoValore::Lungo) == 1)
        return errore(
            CampoDistinta::NumDa, QStringLiteral("Si prega di inserire i numeri distinta in ordine crescente"));
    // A date that is not one is refused, never taken as no bound.
    const std::pair<const QString*, CampoDistinta> date[] = { { &c.dataDa, CampoDistinta::DataDa },
        { &c.dataA, CampoDistinta::DataA }, { &c.scadDa, CampoDistinta::ScadDa }, { &c.scadA, CampoDistinta::ScadA } };
    // Entries for empty fields stay null QDates. The index order matches the date array: lette[0]
    // and lette[1] are the batch dates, lette[2] and lette[3] the due dates.
    QDate lette[4];
    for (int i = 0; i < 4; ++i) {
        const auto& [testo, campo] = date[i];
        if (testo->trimmed().isEmpty())
            continue;
        const QDate d = Gen::ConvertiData(*testo);
        // A date equal to Gen::DataNulla is refused just like an invalid QDate.
        if (d == Gen::DataNulla() || !d.isValid())
            return errore(campo, QStringLiteral("data non valida%1: %2").arg(dopo(campo), *testo));
        lette[i] = d;
    }
    if (Gen::ControllaIntervallo(lette[0], lette[1], TipoValore::Data) == 1)
        return errore(
            CampoDistinta::DataDa, QStringLiteral("Si prega di inserire le date distinta in ordine crescente"));
    // An empty or zero year is reported as missing before the digit check, so the clerk is asked
    // for the year rather than told it is invalid.
    if (Gen::ConvertiIntero(c.anno) == 0)
        return errore(CampoDistinta::Anno,
            QStringLiteral("Si prega di inserire l'anno della distinta")
                + (opzione ? QStringLiteral(" (%1)").arg(opzione(CampoDistinta::Anno)) : QString()));
    // Four digits at most keeps the year within the 16-bit oiAnno filled below.
    if (!cifre(c.anno, 4))
        return errore(CampoDistinta::Anno,
            QStringLiteral("anno della distinta non valido%1: %2 (al massimo 4 cifre)")
                .arg(dopo(CampoDistinta::Anno), c.anno));
    // The due-date range is checked after the year, keeping the form's reading order.
    if (Gen::ControllaIntervallo(lette[2], lette[3], TipoValore::Data) == 1)
        return errore(
            CampoDistinta::ScadDa, QStringLiteral("Si prega di inserire le date scadenza in ordine crescente"));
    // Bank codes are compared as the selection compares them: regardless of case.
    if (Gen::ControllaIntervallo(c.bancaDa.toUpper(), c.bancaA.toUpper(), TipoValore::Testo) == 1)
        return errore(CampoDistinta::BancaDa, QStringLiteral("Si prega di inserire le banche in ordine crescente"));
    // Copies must be at least 1 and have at most three digits (999 at most), which fits
    // oiNumCopie's 16 bits.
    if (Gen::ConvertiIntero(c.copie) <= 0)
        return errore(CampoDistinta::Copie, QStringLiteral("Obbligatorio indicare il nr. di copie da stampare."));
    if (!cifre(c.copie, 3))
        return errore(CampoDistinta::Copie,
            QStringLiteral("nr. di copie non valido%1: %2 (al massimo 3 cifre)")
                .arg(dopo(CampoDistinta::Copie), c.copie));

    // This is reached only after every check has passed, so par is left untouched whenever an
    // error is returned.
    par.olNumDistDa = long(Gen::ConvertiNumero(c.numDa));
    par.olNumDistA = long(Gen::ConvertiNumero(c.numA));
    par.oiAnno = qint16(Gen::ConvertiIntero(c.anno));
    par.otDataDistDa = lette[0];
    par.otDataDistA = lette[1];
    par.otDataScadDa = lette[2];
    par.otDataScadA = lette[3];
    par.osBancaDa = c.bancaDa;
    par.osBancaA = c.bancaA;
    // The booleans become the worker's 0/1 flags. oiStaImpEuro is always 1, and obRottDopo10 is
    // not set here.
    par.oiStaIndirizzo = c.indirizzi ? 1 : 0;
    par.oiStaTotali = c.subtotali ? 1 : 0;
    par.oiTotDist = c.soloTotali ? 1 : 0;
    par.oiOrdin = c.perNome ? 1 : 0;
    par.obStaCUPCIG = c.cupCig;
    par.oiStaImpEuro = 1;
    par.oiNumCopie = qint16(Gen::ConvertiIntero(c.copie));
    return std::nullopt;
}

// With no personal-value reader or no stored value the default "N" applies. The result is true
// only for "S" or "s".
bool RottDopo10(const AmbienteDistinta& amb)
{
    return amb.Personal(QStringLiteral("Riba"), QStringLiteral("RottDopo10"), QStringLiteral("N"))
               .compare(QLatin1String("S"), Qt::CaseInsensitive)
        == 0;
}
