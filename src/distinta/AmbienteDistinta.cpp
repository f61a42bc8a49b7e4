#include "AmbienteDistinta.h"

#include "ContestoStampa.h"
#include "Database.h"
#include "Gen.h"
#include "MenuLink.h"
#include "Query.h"

QString AmbienteDistinta::Personal(const QString& gruppo, const QString& chiave, const QString& predefinito) const
{
    return leggiPersonal ? leggiPersonal(gruppo, chiave, predefinito) : predefinito;
}

QString AmbienteDistinta::Valore(const QString& nome) const { return menu ? menu->LeggiValore(nome) : QString(); }

void AmbienteDistinta::LeggiDefaultDitta()
{
    auto valore = [this](const char* nome, const char* predefinito) {
        const QString v = Valore(QString::fromLatin1(nome));
        return Gen::Vuoto(v) ? QString::fromLatin1(predefinito) : v.trimmed();
    };
    codiceLira = valore("Ditta.CodLira", "L.");
    const QString euro = valore("Ditta.CodEuro", "Euro");
    cambioLiraEuro = Gen::ConvertiReale(valore("Ditta.CambioLiraEuro", "1936,27"));
    operatoreCambio = valore("Ditta.OperCambio", "/");
    decimaliEuro = 2;
    if (!db)
        return;
    Query q;
    const QString k = q.ApriQuery(*db, connessione, QStringLiteral("Monete"),
        QStringLiteral("Select * from Monete") + QStringLiteral(" where moneta = ")
            + Gen::ValoreSql(euro, TipoValore::Testo, db->Dialetto(connessione)),
        false, 4);
    if (!q.NessunaRiga(k))
        decimaliEuro = Gen::ConvertiIntero(q.Campo(k, QStringLiteral("NumDec")));
    q.ChiudiQuery(k);
}

double AmbienteDistinta::LireInEuro(double lire) const
{
    if (lireInEuro)
        return lireInEuro(lire);
    double v = lire;
    if (operatoreCambio == QLatin1String("/")) {
        if (cambioLiraEuro != 0)
            v = v / cambioLiraEuro;
    } else {
        v = v * cambioLiraEuro;
    }
    return Gen::Arrotonda(v, QStringLiteral("A"), 1, -decimaliEuro);
}

namespace JobDistinta {

ContestoStampa& Contesto(const AmbienteDistinta& amb, std::unique_ptr<ContestoStampa>& proprio)
{
    if (amb.stampa)
        return *amb.stampa;
    if (!proprio) {
        proprio = std::make_unique<ContestoStampa>();
        proprio->menu = amb.menu;
        proprio->messaggi = amb.messaggi;
        proprio->LeggiPersonal = amb.leggiPersonal;
        proprio->prefissoLavoro = Gen::PrefissoLavoro();
    }
    return *proprio;
}

} // namespace JobDistinta
