#include "MenuLinkSocket.h"

#include "CanaleMenu.h"
#include "ErroreTelvar.h"

MenuLinkSocket::MenuLinkSocket(QObject* parent)
    : QObject(parent)
{
}

MenuLinkSocket::~MenuLinkSocket() { delete m_canale; }

bool MenuLinkSocket::Collegato() const { return m_canale && m_canale->Connesso(); }

QVariant MenuLinkSocket::Chiama(const QString& op, const QVariantList& args)
{
    if (!Collegato())
        throw ErroreTelvar(5, QStringLiteral("Il menu principale non è collegato"), QStringLiteral("MenuLink"));
    return m_canale->Chiama(op, args);
}

void MenuLinkSocket::Connetti(const QString& idMenu, const QString& chiave, const QString& chiaveSec)
{
    delete m_canale;
    const QString percorso = PercorsoCanaleMenu(idMenu);
    QString motivo;
    SocketUnix* socket = SocketUnix::Connetti(percorso, &motivo);
    if (!socket) {
        throw ErroreTelvar(
            5, QStringLiteral("Il menu principale non è in esecuzione (%1)").arg(motivo), QStringLiteral("MenuLink"));
    }
    m_canale = new CanaleMenu(socket, this);
    if (!m_canale->Connesso())
        throw ErroreTelvar(
            5, QStringLiteral("Il menu principale non è dello stesso utente"), QStringLiteral("MenuLink"));
    m_idMenu = idMenu;
    m_canale->ImpostaGestore([this](const QString& op, const QVariantList& a) -> QVariant {
        if (op.compare(QLatin1String("EseguiComando"), Qt::CaseInsensitive) != 0)
            throw ErroreTelvar(438, QStringLiteral("Operazione non disponibile: %1").arg(op));
        if (!m_gestore)
            return QString();
        return m_gestore(a.value(0).toString(), a.value(1).toString(), a.value(2).toString(), a.value(3));
    });
    connect(m_canale, &CanaleMenu::Disconnesso, this, &MenuLinkSocket::MenuPerso);
    m_canale->Chiama(QStringLiteral("Connetti"), { idMenu, chiave, chiaveSec });
}

void MenuLinkSocket::Disconnetti()
{
    // The channel stays open until this object goes, so that the answer to the command being
    // served ("fine") still reaches the menu.
    if (Collegato())
        m_canale->Chiama(QStringLiteral("Disconnetti"), {});
}

void MenuLinkSocket::MostraMenu(const QString& destinatario) { Chiama(QStringLiteral("MostraMenu"), { destinatario }); }

void MenuLinkSocket::LanciaProgramma(const QString& chiave, const QString& chiaveSec, const QString& param)
{
    Chiama(QStringLiteral("LanciaProgramma"), { chiave, chiaveSec, param });
}

QVariant MenuLinkSocket::InviaComando(const QString& comando, const QString& destinatario, const QVariant& param)
{
    return Chiama(QStringLiteral("InviaComando"), { comando, destinatario, param });
}

void MenuLinkSocket::AggiungiPassaA(const QString& descrizione, const QString& nomeForm, const QString& chiaveSec)
{
    Chiama(QStringLiteral("AggiungiPassaA"), { descrizione, nomeForm, chiaveSec });
}

QDate MenuLinkSocket::DataLavoro()
{
    const QDate d = QDate::fromString(Chiama(QStringLiteral("DataLavoro")).toString(), Qt::ISODate);
    if (!d.isValid())
        throw ErroreTelvar(13, QStringLiteral("Data di lavoro del menu non valida"), QStringLiteral("MenuLink"));
    return d;
}

QString MenuLinkSocket::PercorsoIni() { return Chiama(QStringLiteral("PercorsoIni")).toString(); }

DatiLancio MenuLinkSocket::LeggiDatiLancio()
{
    const QVariantList l = Chiama(QStringLiteral("DatiLancio")).toList();
    DatiLancio d;
    d.osParam = l.value(0).toString();
    d.osChiLancia = l.value(1).toString();
    d.osKeySecLancia = l.value(2).toString();
    d.osParamLancia = l.value(3).toString();
    d.osTipoForm = l.value(4).toString();
    return d;
}

QString MenuLinkSocket::Terminale() { return Chiama(QStringLiteral("Terminale")).toString(); }

void MenuLinkSocket::AttivaChiave(const QString& chiaveSec) { Chiama(QStringLiteral("AttivaChiave"), { chiaveSec }); }

void MenuLinkSocket::RilasciaChiave(const QString& chiaveSec)
{
    Chiama(QStringLiteral("RilasciaChiave"), { chiaveSec });
}

QString MenuLinkSocket::LeggiValore(const QString& nome, const QString& predefinito)
{
    return Chiama(QStringLiteral("LeggiValore"), { nome, predefinito }).toString();
}

QVariant MenuLinkSocket::LeggiDato(const QString& nome, const QVariant& predefinito)
{
    return Chiama(QStringLiteral("LeggiValore"), { nome, predefinito });
}

void MenuLinkSocket::ScriviValore(const QString& nome, const QString& valore)
{
    Chiama(QStringLiteral("ScriviValore"), { nome, valore });
}
