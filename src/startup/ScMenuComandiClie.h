#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

class Avvio;
class MenuLink;

// The menu-commands receiver: holds the menu link and takes in its commands (EseguiComando).
class ScMenuComandiClie : public QObject {
    Q_OBJECT
public:
    // Class_Initialize: creates a new link object (Avvio::creaMenuLink, else the local socket).
    explicit ScMenuComandiClie(Avvio& avvio);
    // Class_Terminate: drops the link.
    ~ScMenuComandiClie() override;

    MenuLink* ogMenuClient() const { return m_menu; }
    void setOgMenuClient(MenuLink* pgMenuClient);

    // Kept for the component's other users.
    QString UltCom;
    QString UltParam; // first element when the parameter is an array
    QVariant UltParamVar;

    QVariant mgMenuClient_EseguiComando(
        const QString& psIdMenu, const QString& psKeySec, const QString& psCom, const QVariant& pvParam);

private:
    Avvio& m_avvio;
    MenuLink* m_menu = nullptr; // mgMenuClient
};

// The dispatcher of the menu's commands; returns the answer for the menu (empty when unknown).
QVariant EseguiComandoMenu(
    Avvio& avvio, const QString& psIdMenu, const QString& psKeySec, const QString& psCom, const QVariant& pvParam);
