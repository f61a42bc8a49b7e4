#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// The collection of loaded forms, in loading order (the main window first).
class FormCaricate {
public:
    void Aggiungi(QWidget* form);
    void Rimuovi(QWidget* form);
    QList<QWidget*> Elenco() const;
    int Conta() const { return int(Elenco().size()); }
    QWidget* At(int i) const;
    bool Contiene(const QWidget* form) const;

private:
    mutable QList<QPointer<QWidget>> m_form;
};

// Name of a loaded form (its object name).
inline QString NomeForm(const QWidget* w) { return w ? w->objectName() : QString(); }

// Shows a loaded form: stato 2 maximised, 1 minimised, 0 normal, -1 as designed.
// Returns 0, or a negative code when the form cannot be shown (-191 no form, -105 refused).
long MostraForm(QWidget* form, int stato, int flag = 0);

// True when a loaded form forbids closing now (a function form that says it is busy, or any
// window with the property "occupata" set).
bool FormOccupate(const QList<QWidget*>& forms);
