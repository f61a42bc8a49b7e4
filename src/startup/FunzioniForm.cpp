/*
 * Keeps the loaded forms as guarded pointers, so a destroyed form drops out by itself, and adds
 * helpers that show a form and tell whether any form blocks closing. Elenco prunes dead entries
 * before each read, so Conta and At count only live widgets, in the order they were added.
 */
#include "FunzioniForm.h"

#include "FormFunzione.h"

#include <QVariant>

void FormCaricate::Aggiungi(QWidget* form)
{
    // Null is ignored and a form already present is not added again, so each form appears at most
    // once.
    if (form && !Contiene(form))
        m_form.append(form);
}

void FormCaricate::Rimuovi(QWidget* form)
{
    // The same pass also drops pointers whose widget has already been destroyed.
    m_form.removeIf([form](const QPointer<QWidget>& p) { return p.isNull() || p == form; });
}

QList<QWidget*> FormCaricate::Elenco() const
{
    m_form.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    QList<QWidget*> l;
    for (const auto& p : m_form)
        l.append(p.data());
    return l;
}

QWidget* FormCaricate::At(int i) const
{
    const auto l = Elenco();
    // A negative or too-large index gives null instead of failing.
    return i >= 0 && i < l.size() ? l[i] : nullptr;
}

bool FormCaricate::Contiene(const QWidget* form) const
{
    for (const auto& p : m_form)
        if (p == form)
            return true;
    return false;
}

long MostraForm(QWidget* form, int stato, int)
{
    if (!form)
        return -191;
    switch (stato) {
    case 2:
        form->showMaximized();
        break;
    case 1:
        form->showMinimized();
        break;
    case 0:
        form->showNormal();
        break;
    default:
        form->show();
        break;
    }
    // If the widget is still not visible after the show call, the caller gets -105 and the form is
    // neither raised nor activated.
    if (!form->isVisible())
        return -105;
    form->raise();
    form->activateWindow();
    return 0;
}

bool FormOccupate(const QList<QWidget*>& forms)
{
    for (QWidget* w : forms) {
        if (!w)
            continue;
        if (const auto* f = qobject_cast<const FormFunzione*>(w); f && f->Occupata())
            return true;
        if (w->property("occupata").toBool())
            return true;
    }
    return false;
}
