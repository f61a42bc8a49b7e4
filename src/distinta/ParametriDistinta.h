#pragma once
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

struct AmbienteDistinta;

// The run parameters of the bills list, checked: the worker's own record, filled once by the
// form or by the command line.
struct ParametriDistinta {
    long olNumDistDa = 0;
    long olNumDistA = 0;
    qint16 oiAnno = 0;
    QDate otDataDistDa, otDataDistA;
    QDate otDataScadDa, otDataScadA;
    QString osBancaDa, osBancaA;
    qint16 oiNumCopie = 1;
    qint16 oiStaIndirizzo = 0;
    qint16 oiStaTotali = 0;
    qint16 oiTotDist = 0;
    qint16 oiStaImpEuro = 1;
    bool obRottDopo10 = false;
    qint16 oiOrdin = 0; // 1: by name (then account), else by due date
    bool obStaCUPCIG = false;
};

// The fields as the clerk typed them (form) or as the options gave them (command line).
struct CampiDistinta {
    QString numDa, numA, anno, dataDa, dataA, scadDa, scadA, bancaDa, bancaA;
    QString copie = QStringLiteral("1");
    bool indirizzi = false, subtotali = false, soloTotali = false, perNome = false, cupCig = false;
};

enum class CampoDistinta { NumDa, NumA, Anno, DataDa, DataA, ScadDa, ScadA, BancaDa, BancaA, Copie };

struct ErroreCampiDistinta {
    CampoDistinta campo;
    QString messaggio;
};

// The checks of the print button, in the order the clerk reads the form: the first one failing,
// or nothing and the parameters filled. opzione names a field's option on the command line
// (the message then names it); the form passes none.
std::optional<ErroreCampiDistinta> ControllaCampiDistinta(
    const CampiDistinta& campi, ParametriDistinta& par, const std::function<QString(CampoDistinta)>& opzione = {});

// "RottDopo10" of the personal values (group "Riba"): "S" in any case.
bool RottDopo10(const AmbienteDistinta& amb);
