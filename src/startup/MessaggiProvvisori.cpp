/*
 * Implements the provisional message channels: plain QMessageBox and QInputDialog when
 * interactive, and lines on standard error with default answers otherwise. msgCom and MsgBox are
 * the two display paths. MsgErrfrm and MsgErrore only build the error text with
 * Gen::TestoErroreCorrente and pass it on, while MsgErroreMenu tries the menu link first. The
 * m_aperto flag stops msgCom from stacking a second box while one is open.
 */
#include "MessaggiProvvisori.h"

#include "Gen.h"
#include "MenuLink.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace {
void Stampa(const QString& tipo, const QString& testo)
{
    // CRLF breaks become plain newlines so each message prints without stray carriage returns, and
    // the flush pushes the line out before any later output.
    std::fprintf(stderr, "%s: %s\n", qPrintable(tipo), qPrintable(QString(testo).replace(QLatin1String("\r\n"), QLatin1String("\n"))));
    std::fflush(stderr);
}
} // namespace

MessaggiProvvisori::MessaggiProvvisori(std::function<MenuLink*()> menu, bool interattivo)
    : m_menu(std::move(menu)), m_interattivo(interattivo)
{
}

int MessaggiProvvisori::msgCom(const QString& psLabel, const QString& psCom1, const std::optional<QString>& pvCom2,
                               const std::optional<QString>& pvCom3, const std::optional<QString>& pvTitolo, int,
                               bool pbSuona, int, std::optional<double>, int piComDefault, std::optional<double>, bool)
{
    // While a box opened here is still showing, a nested call answers 0 at once instead of opening
    // another.
    if (m_aperto)
        return 0;
    if (pbSuona)
        Segnale();
    if (!m_interattivo) {
        Stampa(QStringLiteral("msgCom"), psLabel);
        // The default button number becomes the answer when it is 1 to 3, otherwise 1; for
        // example, piComDefault 5 gives 1.
        return piComDefault >= 1 && piComDefault <= 3 ? piComDefault : 1;
    }
    m_aperto = true;
    QMessageBox box;
    box.setWindowTitle(pvTitolo.value_or(QApplication::applicationName()));
    box.setText(psLabel);
    // Buttons are kept in creation order so the one clicked maps to 1, 2 or 3.
    QList<QAbstractButton*> pulsanti{box.addButton(psCom1, QMessageBox::AcceptRole)};
    if (pvCom2)
        pulsanti.append(box.addButton(*pvCom2, QMessageBox::RejectRole));
    if (pvCom3)
        pulsanti.append(box.addButton(*pvCom3, QMessageBox::ActionRole));
    box.exec();
    m_aperto = false;
    // If clickedButton is not one of the added buttons, indexOf gives -1 and the answer is 0.
    return int(pulsanti.indexOf(box.clickedButton())) + 1;
}

int MessaggiProvvisori::MsgErrfrm(const std::optional<QString>& pvError, std::optional<long> pverr,
                                  const QString& psMsgAggPri, const QString& psMsgAggDop,
                                  const std::optional<QString>& pvTitolo)
{
    return msgCom(Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, false), QStringLiteral("&Ok"), {},
                  {}, pvTitolo);
}

int MessaggiProvvisori::MsgErrore(const std::optional<QString>& pvError, std::optional<long> pverr,
                                  const QString& psMsgAggPri, const QString& psMsgAggDop)
{
    return MsgBox(Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, false), 48);
}

void MessaggiProvvisori::MsgErroreMenu(const std::optional<QString>& pvError, std::optional<long> pverr,
                                       const QString& psMsgAggPri, const QString& psMsgAggDop)
{
    const QString testo = Gen::TestoErroreCorrente(pvError, pverr, psMsgAggPri, psMsgAggDop, true);
    try {
        MenuLink* menu = m_menu ? m_menu() : nullptr;
        // A missing link is thrown so it takes the same standard-error path as a failure inside
        // InviaComando.
        if (!menu)
            throw 0;
        menu->InviaComando(QStringLiteral("MsgBox"), QStringLiteral("Tutti"), testo);
    } catch (...) {
        Stampa(QStringLiteral("MsgErroreMenu"), testo);
    }
}

void MessaggiProvvisori::Segnale()
{
    QApplication::beep();
}

int MessaggiProvvisori::MsgBox(const QString& testo, int stile, const QString& titolo)
{
    // The low three bits choose the button set; the bits under mask 0x70 choose the icon below.
    const int pulsanti = stile & 7;
    if (!m_interattivo) {
        Stampa(QStringLiteral("MsgBox"), testo);
        // Without a user, the positive choice is assumed: Yes for the Yes/No styles, Ok for the
        // others.
        return pulsanti == StileMsg::SiNo || pulsanti == StileMsg::SiNoAnnulla ? StileMsg::RispSi : StileMsg::RispOk;
    }
    QMessageBox box;
    box.setWindowTitle(titolo.isEmpty() ? QApplication::applicationName() : titolo);
    box.setText(testo);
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
    switch (pulsanti) {
    case StileMsg::OkAnnulla:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case StileMsg::SiNoAnnulla:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case StileMsg::SiNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Ok, and any result not listed here, is reported as RispOk.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return StileMsg::RispAnnulla;
    case QMessageBox::Yes:
        return StileMsg::RispSi;
    case QMessageBox::No:
        return StileMsg::RispNo;
    default:
        return StileMsg::RispOk;
    }
}

std::optional<QString> MessaggiProvvisori::InputBox(const QString& prompt, const QString& titolo,
                                                    const QString& predefinito)
{
    if (!m_interattivo) {
        Stampa(QStringLiteral("InputBox"), prompt);
        // Without a user, the default text comes back as if it had been confirmed, so this branch
        // never gives nullopt.
        return predefinito;
    }
    bool ok = false;
    const QString r = QInputDialog::getText(nullptr, titolo, prompt, QLineEdit::Normal, predefinito, &ok);
    // Cancel gives nullopt, so callers can tell it apart from a confirmed empty text.
    return ok ? std::optional<QString>(r) : std::nullopt;
}
