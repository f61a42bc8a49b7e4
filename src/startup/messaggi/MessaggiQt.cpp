/*
 * Implements the windowed message channels. msgCom opens a new frmMsgCom for each call, refusing
 * while one is open, and lets the preparation hook adjust it first. MsgErrfrm and MsgErrore only
 * format the error text and delegate it. MsgBox maps a StileMsg style to QMessageBox icon and
 * buttons, then maps the click back to a response code. MsgErroreMenu tries the menu link first
 * and afterwards unloads the connection window.
 */
#include "MessaggiQt.h"

#include "Gen.h"
#include "MenuLink.h"
#include "Segnale.h"
#include "frmMsgCom.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

MessaggiQt::MessaggiQt(std::function<MenuLink*()> menu)
    : m_menu(std::move(menu))
{
}

int MessaggiQt::msgCom(const QString& psLabel, const QString& psCom1, const std::optional<QString>& pvCom2,
    const std::optional<QString>& pvCom3, const std::optional<QString>& pvTitolo, int piLargForm, bool pbSuona,
    int piLatiForm, std::optional<double> pvFontSize, int piComDefault, std::optional<double> pvWidthCom,
    bool pbSempreTxt)
{
    // Only one message window at a time: a nested call returns 0 without showing anything.
    if (frmMsgCom::Aperto())
        return 0;
    // The window beeps through this object, so it follows the BeepCome setting.
    frmMsgCom finestra([this] { Segnale(); });
    if (m_prepara) {
        try {
            // An error in the preparation hook is ignored so the message is still shown.
            m_prepara(&finestra);
        } catch (...) {
        }
    }
    return finestra.msgCom(psLabel, psCom1, pvCom2, pvCom3, pvTitolo, piLargForm, pbSuona, piLatiForm, pvFontSize,
        piComDefault, pvWidthCom, pbSempreTxt);
}

int MessaggiQt::MsgErrfrm(const std::optional<QString>& pvError, std::optional<long> pverr, const QString& psMsgAggPri,
    const QString& psMsgAggDop, const std::optional<QString>& pvTitolo)
{
    return msgCom(Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, false), QStringLiteral("&Ok"), {},
        {}, pvTitolo, 80, false, 600, {}, 1, {}, false);
}

int MessaggiQt::MsgErrore(const std::optional<QString>& pvError, std::optional<long> pverr, const QString& psMsgAggPri,
    const QString& psMsgAggDop)
{
    return MsgBox(Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, false), StileMsg::Esclamativo, {});
}

void MessaggiQt::MsgErroreMenu(const std::optional<QString>& pvError, std::optional<long> pverr,
    const QString& psMsgAggPri, const QString& psMsgAggDop)
{
    const QString testo = Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, true);
    bool inviato = false;
    // The getter is asked on each call, so a link created after construction is used.
    if (MenuLink* menu = m_menu ? m_menu() : nullptr) {
        try {
            menu->InviaComando(QStringLiteral("MsgBox"), QStringLiteral("Tutti"), testo);
            inviato = true;
        } catch (...) {
        }
    }
    if (!inviato) // the menu cannot show it: do not lose the message
        MsgBox(testo, StileMsg::Esclamativo, {});
    // Runs whether or not the menu took the message.
    if (m_scaricaConnessione) {
        try {
            m_scaricaConnessione();
        } catch (...) {
        }
    }
}

void MessaggiQt::Segnale() { ::Segnale(m_beepCome); }

int MessaggiQt::MsgBox(const QString& testo, int stile, const QString& titolo)
{
    QMessageBox box;
    box.setWindowTitle(titolo.isEmpty() ? QApplication::applicationDisplayName() : titolo);
    box.setText(testo);
    // The bits under mask 0x70 choose the icon; any other value leaves the box without one.
    switch (stile & 0x70) {
    case StileMsg::Critico:
        box.setIcon(QMessageBox::Critical);
        break;
    case StileMsg::Domanda:
        box.setIcon(QMessageBox::Question);
        break;
    case StileMsg::Esclamativo:
        box.setIcon(QMessageBox::Warning);
        break;
    case StileMsg::Informazione:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    QList<std::pair<QPushButton*, int>> bottoni;
    // Each button is stored with its response code so a click maps back without relying on the
    // return value of exec.
    auto aggiungi = [&](QMessageBox::StandardButton b, int risposta) {
        bottoni.append({ box.addButton(b), risposta });
    };
    switch (stile & 7) {
    case StileMsg::OkAnnulla:
        aggiungi(QMessageBox::Ok, StileMsg::RispOk);
        aggiungi(QMessageBox::Cancel, StileMsg::RispAnnulla);
        break;
    case StileMsg::SiNoAnnulla:
        aggiungi(QMessageBox::Yes, StileMsg::RispSi);
        aggiungi(QMessageBox::No, StileMsg::RispNo);
        aggiungi(QMessageBox::Cancel, StileMsg::RispAnnulla);
        break;
    case StileMsg::SiNo:
        aggiungi(QMessageBox::Yes, StileMsg::RispSi);
        aggiungi(QMessageBox::No, StileMsg::RispNo);
        break;
    default:
        aggiungi(QMessageBox::Ok, StileMsg::RispOk);
    }
    // The first button of each set, Ok or Yes, is the default.
    box.setDefaultButton(bottoni.first().first);
    box.exec();
    // A click on one of the stored buttons returns its stored code.
    for (const auto& [b, r] : bottoni)
        if (box.clickedButton() == b)
            return r;
    // Closed without a button: Cancel when there is one, else the only sensible answer.
    return (stile & 7) == StileMsg::SiNo ? StileMsg::RispNo
        : (stile & 7) == StileMsg::Ok    ? StileMsg::RispOk
                                         : StileMsg::RispAnnulla;
}

std::optional<QString> MessaggiQt::InputBox(const QString& prompt, const QString& titolo, const QString& predefinito)
{
    bool ok = false;
    const QString r = QInputDialog::getText(nullptr, titolo, prompt, QLineEdit::Normal, predefinito, &ok);
    // Cancel gives nullopt, so callers can tell it apart from a confirmed empty text.
    if (!ok)
        return std::nullopt;
    return r;
}
