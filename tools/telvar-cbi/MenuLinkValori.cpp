/*
 * Answers a menu link from a values file loaded once at construction. Reads and writes go to the
 * in-memory values, so nothing written reaches the file. "GetParamDbMenu" data come from the menu
 * database set by ImpostaDbMenu. Launches and commands throw ErroreTelvar with code 91.
 */
#include "MenuLinkValori.h"

#include "DbMenu.h"
#include "ErroreTelvar.h"

#include <QFileInfo>

MenuLinkValori::MenuLinkValori(const QString& fileValori, QDate dataLavoro, QString fileIni)
    : m_data(dataLavoro)
    , m_ini(std::move(fileIni))
{
    // With no values file, every read returns its default.
    if (!fileValori.isEmpty())
        m_valori.Carica(fileValori);
}

void MenuLinkValori::LanciaProgramma(const QString& chiave, const QString&, const QString&)
{
    throw ErroreTelvar(91, QStringLiteral("Nessun programma menu collegato: impossibile lanciare %1").arg(chiave),
        QStringLiteral("MenuLinkValori"));
}

QVariant MenuLinkValori::InviaComando(const QString& comando, const QString&, const QVariant&)
{
    throw ErroreTelvar(91, QStringLiteral("Nessun programma menu collegato: comando %1 non inviato").arg(comando),
        QStringLiteral("MenuLinkValori"));
}

QString MenuLinkValori::LeggiValore(const QString& nome, const QString& predefinito)
{
    return m_valori.Valore(nome).value_or(predefinito);
}

QVariant MenuLinkValori::LeggiDato(const QString& nome, const QVariant& predefinito)
{
    // Names other than "GetParamDbMenu…" (in any case) are answered as plain values, with the
    // default turned to text.
    if (!nome.startsWith(QLatin1String("GetParamDbMenu"), Qt::CaseInsensitive))
        return LeggiValore(nome, predefinito.toString());
    // With no database file, or a path that is not a file, the answer is an invalid QVariant
    // rather than the default.
    return m_dbMenu.isEmpty() || !QFileInfo(m_dbMenu).isFile() ? QVariant() : InterrogaDbMenu(m_dbMenu, nome);
}

void MenuLinkValori::ScriviValore(const QString& nome, const QString& valore) { m_valori.Imposta(nome, valore); }
