#include "AmbienteDistinta.h"

#include "FinestraStampaInCorso.h"
#include "FontStampa.h"
#include "Gen.h"
#include "MenuLink.h"
#include "OpzSta.h"
#include "Stampa.h"

QString AmbienteDistinta::Personal(const QString& gruppo, const QString& chiave, const QString& predefinito) const
{
    return leggiPersonal ? leggiPersonal(gruppo, chiave, predefinito) : predefinito;
}

QString AmbienteDistinta::Valore(const QString& nome) const
{
    return menu ? menu->LeggiValore(nome) : QString();
}

double AmbienteDistinta::LireInEuro(double lire) const
{
    if (lireInEuro)
        return lireInEuro(lire);
    return Gen::Arrotonda(lire / 1936.27, QStringLiteral("A"), 1, -decimaliEuro);
}

namespace JobDistinta {

void Prepara(const AmbienteDistinta& amb, Stampa& s, const QString&)
{
    s.setMessaggi(amb.messaggi);
    if (amb.menu)
        s.setNomeTerminale(amb.menu->Terminale());
    s.setPrefissoLavoro(Gen::PrefissoLavoro());
    s.setMostraMessaggi(true);
    s.setStileEtichette(QStringLiteral("CorpoLab"));
    s.setStileCampi(QStringLiteral("CorpoCampo"));
    s.ImpostaParametro(QStringLiteral("UltRigaGrigia"), 12, true);
    s.ImpostaParametro(QStringLiteral("AttendiPdfNoStampa"), 12, true);
}

void IniParam(const AmbienteDistinta&, Stampa& s, const QString& sezione)
{
    s.setSezioneStampa(sezione);
}

namespace {
void Definisci(Stampa& s, const char* stile, const char* nome, double size, bool bold)
{
    FontStampa f;
    f.Name = QString::fromLatin1(nome);
    f.Size = size;
    f.Bold = bold;
    s.DefinisciStile(QString::fromLatin1(stile), f);
}
} // namespace

void StiliTesta(const AmbienteDistinta&, Stampa& s)
{
    Definisci(s, "TestaAzienda", "arial", 9, false);
    Definisci(s, "Titolo", "arial", 9, true);
    Definisci(s, "TestaData", "arial", 10, false);
    Definisci(s, "TestaTitolo", "arial", 12, true);
    s.ImpostaParametro(QStringLiteral("AttendiPdfNoStampa"), 12, 0);
}

void StiliCorpo(const AmbienteDistinta&, Stampa& s)
{
    Definisci(s, "CorpoLab", "arial", 8, true);
    Definisci(s, "CorpoLab2", "arial", 10, false);
    Definisci(s, "CorpoCampo", "arial", 8, false);
    Definisci(s, "CorpoLabComp", "arial", 7, true);
    Definisci(s, "CorpoCampoComp", "arial", 7, false);
    Definisci(s, "LarghezzaFissa", "Courier New", 8, false);
}

int ImpostaCopie(const AmbienteDistinta&, Stampa&, int copie)
{
    return copie < 1 ? 1 : copie;
}

void StampaTesta(const AmbienteDistinta& amb, Stampa& s, const QString& titolo, int pagina, bool nascondiVersione,
                 const QString& suffissoDitta)
{
    QString versione = QStringLiteral("Corvane ") + amb.Valore(QStringLiteral("versione"));
    if (nascondiVersione)
        versione = QString(versione.size(), QLatin1Char(' '));
    QString ditta;
    if (const QString studio = amb.Valore(QStringLiteral("studio")); !studio.isEmpty())
        ditta = QStringLiteral("Studio: ") + studio + QLatin1Char(' ');
    ditta += QStringLiteral("Ditta: ") + amb.Valore(QStringLiteral("ditta.ragsoc"));
    if (!suffissoDitta.isEmpty())
        ditta += QLatin1Char(' ') + suffissoDitta;
    const QDate oggi = amb.menu ? amb.menu->DataLavoro() : QDate::currentDate();
    const QString data = Gen::FormattaData(oggi, QStringLiteral("dd/mm/yyyy"));
    const int n = pagina == 0 ? s.NumeroPagina() : pagina;
    const QString pag = QStringLiteral("Pag. ") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    if (auto* f = s.FormStampaInCorso())
        f->ImpostaPagina(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
    s.ModoTesto(0);
    s.Stile(QStringLiteral("TestaAzienda"));
    s.LimiteSin(0);
    s.LimiteDes(0);
    s.Allineamento(QStringLiteral("S"));
    s.StampaTesto(0, versione, true);
    if (s.StampaFermata())
        return;
    s.Allineamento(QStringLiteral("D"));
    s.StampaTesto(0, ditta, true);
    s.NuovaRiga();
    s.NuovaRiga();
    s.Stile(QStringLiteral("TestaData"));
    s.Allineamento(QStringLiteral("S"));
    s.StampaTesto(0, data, true);
    s.Stile(QStringLiteral("TestaTitolo"));
    s.Allineamento(QStringLiteral("C"));
    s.StampaTesto(0, titolo, true);
    s.Stile(QStringLiteral("TestaData"));
    s.Allineamento(QStringLiteral("D"));
    s.StampaTesto(0, pag, true);
    s.NuovaRiga();
}

} // namespace JobDistinta
