#pragma once
#include <QString>
#include <QWidget>

class Avvio;

// Base of the two function forms (FrmStaRiBa, FrmStaDeffet): the launch keys the start-up hands
// them, the load state, the menu methods, and the return to the launcher or the menu when the
// form is unloaded. A form overrides Form_Load (setting oiLoadOk to 1 at its end), and may
// override Form_QueryUnload / Form_Unload / AttivatoDaAltri / Occupata.
class FormFunzione : public QWidget {
    Q_OBJECT
    // Read by the screen scaling (the window's own key is program key + "-" + osKeySec).
    Q_PROPERTY(QString osKeySec MEMBER osKeySec)
public:
    FormFunzione(Avvio& avvio, const QString& nome, QWidget* parent = nullptr);

    QString osKeySec; // secondary key the form runs under
    QString osKeyLancia; // launching program's key (empty: launched from the menu)
    QString osKeySecLancia;
    QString osParamLancia;
    QString osParam; // launch parameter text
    int oiLoadOk = -1; // -1 while loading or after a failed load, 1 when loaded

    // Loads the form: runs Form_Load and, when it succeeded, unloads the connection window.
    // The form is then in the collection of loaded forms (also after a failed load, until
    // the start-up unloads it).
    void Carica();
    bool Caricata() const { return m_caricata; }

    // Another program re-activated the form with new keys.
    virtual void AttivatoDaAltri() { }
    // The open form is launched again with these launch parameters (another variant of the
    // same function may be asked for).
    virtual void AdattaAlLancio(const QString& param) { Q_UNUSED(param); }
    // Offers the form in the menu's pass-to list.
    virtual void PassaA();
    // Back to the menu.
    virtual void MenuFrm();
    // True while the form must not be closed (a print running).
    virtual bool Occupata() const { return false; }

    Avvio& avvio() const { return m_avvio; }

signals:
    void Mostrata();

protected:
    virtual void Form_Load() { oiLoadOk = 1; }
    // false refuses the unload.
    virtual bool Form_QueryUnload() { return true; }
    virtual void Form_Unload() { }

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    Avvio& m_avvio;
    bool m_caricata = false;
    bool m_scaricata = false;
};
