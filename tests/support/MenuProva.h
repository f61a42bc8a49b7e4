#pragma once
#include "MenuLink.h"

#include <QHash>
#include <QStringList>

// The menu program's side for one test: its named and per-user values, and what it was asked.
class MenuProva : public MenuLink {
public:
    QHash<QString, QString> valori;
    QStringList registro;

    void MostraMenu(const QString& d) override { registro << QStringLiteral("MostraMenu ") + d; }
    void Disconnetti() override { }
    void Connetti(const QString&, const QString&, const QString&) override { }
    void LanciaProgramma(const QString&, const QString&, const QString&) override { }
    QVariant InviaComando(const QString& c, const QString&, const QVariant& p) override
    {
        registro << c + QLatin1Char(' ') + p.toString();
        return QString();
    }
    void AggiungiPassaA(const QString& d, const QString& f, const QString& k) override
    {
        registro << QStringLiteral("PassaA %1|%2|%3").arg(d, f, k);
    }
    QDate DataLavoro() override { return QDate(2024, 6, 3); }
    QString PercorsoIni() override { return {}; }
    DatiLancio LeggiDatiLancio() override { return {}; }
    QString Terminale() override { return QStringLiteral("T1"); }
    void AttivaChiave(const QString&) override { }
    void RilasciaChiave(const QString&) override { }
    QString LeggiValore(const QString& nome, const QString& predefinito) override
    {
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
                return it.value();
        return nome.startsWith(QLatin1String("Personal.")) ? QStringLiteral("§ç~$!^") : predefinito;
    }
    void ScriviValore(const QString& n, const QString& v) override { valori.insert(n, v); }
};
