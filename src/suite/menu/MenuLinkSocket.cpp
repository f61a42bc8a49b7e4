/*
 * Implements the program side of the menu link by turning each MenuLink operation into a named
 * request over a CanaleMenu. Connetti must come first: it opens the socket, installs a handler
 * that accepts only "EseguiComando" from the menu and passes it to the command handler, then
 * registers with a "Connetti" request. Chiama is the single path for every outgoing request. While
 * a preload from PrecaricaLetture is held, Chiama answers matching reads from the cached replies
 * instead of the socket. The cache is dropped on writes, incoming commands, reconnection and
 * FineLetture.
 */
#include "MenuLinkSocket.h"

#include "CanaleMenu.h"
#include "ErroreTelvar.h"

#include <QJsonArray>
#include <QJsonDocument>

MenuLinkSocket::MenuLinkSocket(QObject* parent)
    : QObject(parent)
{
}

MenuLinkSocket::~MenuLinkSocket() { delete m_canale; }

// A channel refused for belonging to another user still exists but is not connected, so both
// checks are needed.
bool MenuLinkSocket::Collegato() const { return m_canale && m_canale->Connesso(); }

QVariant MenuLinkSocket::Chiama(const QString& op, const QVariantList& args)
{
    if (!Collegato())
        throw ErroreTelvar(5, QStringLiteral("Il menu principale non è collegato"), QStringLiteral("MenuLink"));
    // A cached entry is either {true, result} or {false, number, text}. A hit returns the result
    // or throws the same error the single request would have, so callers cannot tell the
    // difference.
    if (!m_letture.isEmpty()) {
        const auto it = m_letture.constFind(ChiaveLettura(op, args));
        if (it != m_letture.cend()) {
            if (it->value(0).toBool())
                return it->value(1);
            throw ErroreTelvar(long(it->value(1).toLongLong()), it->value(2).toString(), QStringLiteral("MenuLink"));
        }
    }
    // The name of a value read, never a value written.
    qCDebug(lcMenuLink).noquote() << "Richiesta al menu:" << op
                                  << (op == QLatin1String("LeggiValore") ? args.value(0).toString() : QString());
    // Blocks for the reply with the channel's default wait, while requests from the menu stay
    // queued.
    return m_canale->Chiama(op, args);
}

// Example: op "LeggiValore" with args {"Ditta", ""} gives the key "leggivalore\n[\"Ditta\",\"\"]".
// The op is lowercased, so spellings that differ only in case share an entry.
QString MenuLinkSocket::ChiaveLettura(const QString& op, const QVariantList& args)
{
    // Names and defaults as they travel: a null default and an empty one are different reads.
    return op.toLower() + QLatin1Char('\n')
        + QString::fromUtf8(QJsonDocument(CanaleMenu::ValoreJson(args).toArray()).toJson(QJsonDocument::Compact));
}

bool MenuLinkSocket::PrecaricaLetture(const QList<LetturaMenu>& letture)
{
    // The previous preload is dropped first, so whenever this returns false, every read goes to
    // the menu.
    m_letture.clear();
    if (m_senzaLetture || letture.isEmpty() || !Collegato())
        return false;
    QVariantList richieste;
    for (const LetturaMenu& l : letture)
        richieste.append(QVariant(QVariantList { l.op, QVariant(l.args) }));
    QVariantList risposte;
    try {
        risposte = m_canale->Chiama(QStringLiteral("Letture"), { QVariant(richieste) }).toList();
    } catch (const ErroreTelvar& e) {
        // A menu that answers single requests only refuses it as an unknown operation: from now
        // on every read goes on its own. A link that broke is left for the next read to report.
        qCDebug(lcMenuLink).noquote() << "Letture non offerte dal menu:" << e.Descrizione();
        if (Collegato())
            m_senzaLetture = true;
        return false;
    }
    // A reply list of a different length cannot be matched to the reads. Nothing is cached, and
    // every read falls back to its own request.
    if (risposte.size() != letture.size())
        return false;
    for (qsizetype i = 0; i < letture.size(); ++i) {
        const QVariantList r = risposte.at(i).toList();
        // Empty slots are not cached, so those reads still go to the menu one by one.
        if (!r.isEmpty())
            m_letture.insert(ChiaveLettura(letture.at(i).op, letture.at(i).args), r);
    }
    return true;
}

void MenuLinkSocket::FineLetture() { m_letture.clear(); }

void MenuLinkSocket::Connetti(const QString& idMenu, const QString& chiave, const QString& chiaveSec)
{
    // Reconnecting discards the old channel and all preload state, including the "no Letture"
    // flag, because the new menu may offer the request.
    delete m_canale;
    m_letture.clear();
    m_senzaLetture = false;
    const QString percorso = PercorsoCanaleMenu(idMenu);
    QString motivo;
    SocketUnix* socket = SocketUnix::Connetti(percorso, &motivo);
    if (!socket) {
        throw ErroreTelvar(
            5, QStringLiteral("Il menu principale non è in esecuzione (%1)").arg(motivo), QStringLiteral("MenuLink"));
    }
    // The constructor checks the peer's user. A refused peer is reported here, before any request
    // is sent.
    m_canale = new CanaleMenu(socket, this);
    if (!m_canale->Connesso())
        throw ErroreTelvar(
            5, QStringLiteral("Il menu principale non è dello stesso utente"), QStringLiteral("MenuLink"));
    m_idMenu = idMenu;
    // Argument order from the menu is idMenu, keySec, command, parameter. Any other op is answered
    // with error 438. Without a command handler, the answer is an empty string.
    m_canale->ImpostaGestore([this](const QString& op, const QVariantList& a) -> QVariant {
        if (op.compare(QLatin1String("EseguiComando"), Qt::CaseInsensitive) != 0)
            throw ErroreTelvar(438, QStringLiteral("Operazione non disponibile: %1").arg(op));
        // A command may change what the menu would answer (a new launch's data).
        m_letture.clear();
        if (!m_gestore)
            return QString();
        return m_gestore(a.value(0).toString(), a.value(1).toString(), a.value(2).toString(), a.value(3));
    });
    connect(m_canale, &CanaleMenu::Disconnesso, this, &MenuLinkSocket::MenuPerso);
    // Registers this program with the menu under its keys. A refusal or a timeout reaches the
    // caller as ErroreTelvar.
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
    // The menu sends the date as ISO text (yyyy-MM-dd). Missing or malformed text becomes error
    // 13.
    const QDate d = QDate::fromString(Chiama(QStringLiteral("DataLavoro")).toString(), Qt::ISODate);
    if (!d.isValid())
        throw ErroreTelvar(13, QStringLiteral("Data di lavoro del menu non valida"), QStringLiteral("MenuLink"));
    return d;
}

QString MenuLinkSocket::PercorsoIni() { return Chiama(QStringLiteral("PercorsoIni")).toString(); }

DatiLancio MenuLinkSocket::LeggiDatiLancio()
{
    // Fields arrive by position, in the order the menu builds them. A missing position becomes an
    // empty string.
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
    // This sends the same request as LeggiValore, but keeps the variant, so list answers such as
    // GetParamDbMenu rows survive. A null default also travels as null rather than as empty text.
    return Chiama(QStringLiteral("LeggiValore"), { nome, predefinito });
}

void MenuLinkSocket::ScriviValore(const QString& nome, const QString& valore)
{
    // A write can change what later reads would return, so the preload is dropped before sending.
    m_letture.clear();
    Chiama(QStringLiteral("ScriviValore"), { nome, valore });
}
