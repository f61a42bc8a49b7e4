#pragma once
#include "StatoAvvio.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class Messaggi;
class MenuLink;
class FormCaricate;
class FormFunzione;
class FrmConn;
class FrmPrincipale;
class QWidget;
class ScMenuComandiClie;

// The start-up module: the start-up sequence, the launch and re-activation of the function
// forms, and the orderly closing through the hidden main window's close timer.
// One per program run; the start-up state it fills is handed to whoever needs it.
class Avvio : public QObject {
    Q_OBJECT
public:
    explicit Avvio(Messaggi& messaggi, QObject* parent = nullptr);
    ~Avvio() override;

    StatoAvvio& Stato() { return m_stato; }
    Messaggi& Msg() { return m_msg; }
    FormCaricate& Forms() { return *m_forms; }
    FrmPrincipale* Principale() const;
    FrmConn* Connessione() const;
    ScMenuComandiClie* Ricevitore() const;

    // How each function form is made (the executable registers the two forms).
    using FabbricaForm = std::function<FormFunzione*(Avvio&)>;
    void RegistraForm(const QString& nome, FabbricaForm fabbrica);
    // The link object of a new menu-commands receiver; by default the local-socket link.
    std::function<MenuLink*(QObject* proprietario)> creaMenuLink;
    // Steps 7 and 8 (database and company defaults): 0 success, -1 failure already shown.
    std::function<int(Avvio&)> apriDatabase;
    // The rest of the settings read at start-up (screen factors, image folder, personal values, beep, minimum date).
    std::function<void(Avvio&)> leggiImpostazioni;

    // Start-up. rigaComando is the parameter text of the command line (letters M, P, F, I).
    // 0 when the function form is open, -1 when the start-up failed (the close timer is armed).
    int InizializzaProgramma(int numero, const QString& nome, const QString& rigaComando);

    bool LanciaForm(const QString& nomeForm, bool statoLancio, const QString& keySec, const QString& keyLancia,
        const QString& keySecLancia, const QString& paramLancia);
    bool AttivaForm(QPointer<FormFunzione>& istanza, const QString& nomeForm, bool statoLancio, const QString& keySec,
        const QString& keyLancia, const QString& keySecLancia, const QString& paramLancia, bool mostra,
        const QString& caption = {});
    int IndiceForm(const QString& nomeForm, const QString& caption = {}) const;
    bool FormCaricata(const QString& nomeForm) const;

    void MostraVersione(bool carica, bool jet);
    void MsgAvvio(const QString& testo, int stile = 0, bool chiudi = false);
    void ScaricaConnessione();

    bool ChiusuraAvvio();
    void RichiediChiusura(bool subito);
    bool TentaChiusura(int& modo);
    bool ChiudiPrincipale();
    bool ChiudiForms(const QString& captionPrincipale);
    void Chiusura();
    // Unloads one window; false when it refused.
    bool Scarica(QWidget* form);

    void ScaricoForm(FormFunzione* form, bool ritornaAlLanciatore);
    // The menu program went away: nothing to return to, the program closes.
    void MenuPerso();
    void TornaAlMenu();
    // Per-user value of the menu ("Personal.<group>.§<key>"), or the default when not set.
    QString LeggiPersonal(const QString& gruppo, const QString& chiave, const QString& predefinito);

signals:
    // A function form was shown.
    void FormMostrata(const QString& nome);
    // The main window was unloaded: the program has nothing left to do.
    void Terminato();

private:
    QPointer<FormFunzione>* Istanza(const QString& nome);
    void CaricaPrincipale();
    int PassiStadioC();

    Messaggi& m_msg;
    StatoAvvio m_stato;
    std::unique_ptr<FormCaricate> m_forms;
    QPointer<FrmPrincipale> m_principale;
    QPointer<FrmConn> m_conn;
    QPointer<ScMenuComandiClie> m_ricevitore;
    QHash<QString, FabbricaForm> m_fabbriche; // lower-case name -> factory
};
