/*
 * Connects the menu link to start-up. The receiver installs a command handler on the link, records
 * the last command and parameter, and forwards each command to EseguiComandoMenu. That function
 * acts on Avvio and its StatoAvvio and returns the answer the menu expects. Commands are matched
 * case-insensitively, and an unknown one gets an empty string.
 */
#include "ScMenuComandiClie.h"

#include "Avvio.h"
#include "FormFunzione.h"
#include "FunzioniForm.h"
#include "Gen.h"
#include "MenuLink.h"
#include "MenuLinkSocket.h"
#include "Messaggi.h"

#include <QApplication>

ScMenuComandiClie::ScMenuComandiClie(Avvio& avvio)
    : m_avvio(avvio)
{
    // A factory supplied by Avvio takes precedence. The lost-menu signal is wired only when the
    // dynamic cast shows the link is a MenuLinkSocket.
    MenuLink* link = avvio.creaMenuLink ? avvio.creaMenuLink(this) : new MenuLinkSocket(this);
    setOgMenuClient(link);
    if (auto* socket = dynamic_cast<MenuLinkSocket*>(link))
        connect(socket, &MenuLinkSocket::MenuPerso, this, [this] { m_avvio.MenuPerso(); });
}

// Clearing the link removes the handler, which captures this, before the object is destroyed.
ScMenuComandiClie::~ScMenuComandiClie() { setOgMenuClient(nullptr); }

void ScMenuComandiClie::setOgMenuClient(MenuLink* pgMenuClient)
{
    // The old link's handler is cleared before switching, so that link can no longer call into
    // this object.
    if (m_menu)
        m_menu->ImpostaGestoreComando({});
    m_menu = pgMenuClient;
    if (m_menu)
        m_menu->ImpostaGestoreComando(
            [this](const QString& idMenu, const QString& keySec, const QString& com, const QVariant& param) {
                return mgMenuClient_EseguiComando(idMenu, keySec, com, param);
            });
}

QVariant ScMenuComandiClie::mgMenuClient_EseguiComando(
    const QString& psIdMenu, const QString& psKeySec, const QString& psCom, const QVariant& pvParam)
{
    UltCom = psCom;
    // For a list parameter UltParam keeps the first element: ["A","B"] gives "A", and an empty
    // list gives an empty string.
    if (pvParam.typeId() == QMetaType::QVariantList || pvParam.typeId() == QMetaType::QStringList)
        UltParam = pvParam.toList().value(0).toString();
    else
        UltParam = pvParam.toString();
    UltParamVar = pvParam;
    return EseguiComandoMenu(m_avvio, psIdMenu, psKeySec, psCom, pvParam);
}

namespace {
QString Riepilogo(const QString& titolo, const QVariant& param)
{
    QStringList righe { titolo };
    const QVariantList elementi = param.toList();
    // A non-empty scalar adds one line and a list adds one line per element; all lines are joined
    // with CRLF under the title.
    if (elementi.isEmpty() && !param.toString().isEmpty())
        righe.append(param.toString());
    for (const QVariant& e : elementi)
        righe.append(e.toString());
    return righe.join(QStringLiteral("\r\n"));
}
} // namespace

QVariant EseguiComandoMenu(
    Avvio& avvio, const QString& psIdMenu, const QString& psKeySec, const QString& psCom, const QVariant& pvParam)
{
    Q_UNUSED(psIdMenu);
    StatoAvvio& stato = avvio.Stato();
    const QString comando = psCom.toLower();
    QVariant risposta = QString();

    if (comando == QLatin1String("fine")) {
        // Both flags are raised only around ChiudiPrincipale, so the forms it unloads see that a
        // "fine" is being served; both are lowered again before returning.
        stato.obChiusura = true;
        stato.obFineInCorso = true;
        avvio.ChiudiPrincipale();
        stato.obFineInCorso = false;
        // The answer tells the menu how closing went: empty when no form is left, otherwise the
        // closing note (for example "Maschera Modal") or "No Chiudi".
        if (avvio.Forms().Conta() == 0)
            risposta = QString();
        else if (!Gen::Vuoto(stato.osNotaChiusura))
            risposta = stato.osNotaChiusura;
        else
            risposta = QStringLiteral("No Chiudi");
        stato.obChiusura = false;
    } else if (comando == QLatin1String("esiste")) {
        risposta = true;
    } else if (comando == QLatin1String("ritornoa")) {
        const QString nomeForm = pvParam.toString();
        // An empty or unloaded form name only gives the active window the focus; otherwise the
        // named form is launched again.
        if (Gen::Vuoto(nomeForm) || !avvio.FormCaricata(nomeForm)) {
            // No lookup-help window here: just give the active form the focus.
            if (QWidget* attiva = QApplication::activeWindow())
                attiva->setFocus();
        } else {
            avvio.LanciaForm(nomeForm, false, {}, {}, {}, {});
        }
    } else if (comando == QLatin1String("attiva")) {
        if (stato.ogMenu) {
            stato.ogMenu->AttivaChiave(psKeySec);
            const DatiLancio dati = stato.ogMenu->LeggiDatiLancio();
            // The form name is the F item of the launch parameter, trimmed; the launcher fields
            // come from the menu's launch data.
            avvio.LanciaForm(Gen::EstraiParametro(dati.osParam, QLatin1Char('F')).trimmed(), true, psKeySec,
                dati.osChiLancia, dati.osKeySecLancia, dati.osParamLancia);
        }
    } else if (comando == QLatin1String("preppassaa")) {
        for (QWidget* w : avvio.Forms().Elenco()) {
            if (auto* f = qobject_cast<FormFunzione*>(w)) {
                // A failure in one form is swallowed so every later function form still gets
                // PassaA.
                try {
                    f->PassaA();
                } catch (...) {
                }
            }
        }
    } else if (comando == QLatin1String("passaa")) {
        if (stato.ogMenu) {
            const DatiLancio dati = stato.ogMenu->LeggiDatiLancio();
            avvio.LanciaForm(
                pvParam.toString(), false, psKeySec, dati.osChiLancia, dati.osKeySecLancia, dati.osParamLancia);
        }
    } else if (comando == QLatin1String("keyprgprim")) {
        risposta = stato.osLanciaKeyPrim;
    } else if (comando == QLatin1String("keyprgsec")) {
        risposta = stato.osLanciaKeySec;
    } else if (comando == QLatin1String("paramprgclie")) {
        risposta = QStringLiteral("$Default$");
    } else if (comando == QLatin1String("comandoprgclie")) {
        risposta = QString();
    } else if (comando == QLatin1String("feinvio")) {
        avvio.Msg().msgCom(Riepilogo(QStringLiteral("Invio fatture elettroniche:"), pvParam));
    } else if (comando == QLatin1String("feattesa")) {
        avvio.Msg().msgCom(Riepilogo(QStringLiteral("Fatture elettroniche in attesa:"), pvParam));
    }
    return risposta;
}
