#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class Database;
class Messaggi;
class QLabel;
class QLineEdit;
class QTableWidget;
struct ContestoStampa;

// A customer account (PianoConti, Tipo 1) with its four e-mail addresses: main, administrative,
// commercial, shipping (columns Email, Email2, Email3, Email4).
struct ClienteEmail {
    QString conto; // "Gruppo.Mastro.Conto"
    QString descrizione;
    std::array<QString, 4> email;
};

namespace AiutoEmailClienti {

// The customers with at least one address, by description. Throws ErroreTelvar (a company
// database without the e-mail columns among the reasons).
std::vector<ClienteEmail> Elenco(Database& db, const QString& connessione);

// The column captions: the per-user values "DescEmailPri", "DescEmailAmm", "DescEmailComm",
// "DescEmailSped" of group "Clienti".
QStringList Didascalie(const ContestoStampa& ctx);
// The column offered first (1..4): the per-user value "EmailPredef" of group "StAltro".
int ColonnaPredefinita(const ContestoStampa& ctx);

} // namespace AiutoEmailClienti

// The lookup list of the customers' addresses: narrowed by what is typed; Enter or a double
// click takes the address of the cell (or the row's address of the default column); Esc closes
// without a choice.
class DlgEmailClienti : public QDialog {
    Q_OBJECT
public:
    DlgEmailClienti(std::vector<ClienteEmail> clienti, const QStringList& didascalie, int predefinita,
        const QString& attuale = {}, QWidget* parent = nullptr);

    std::optional<QString> Scelta() const { return m_scelta; }
    QTableWidget* Griglia() const { return m_tabella; }
    QLineEdit* Filtro() const { return m_filtro; }

    // Opens the list on the company database of ctx; the address picked or nullopt. Shows a
    // message (and gives nullopt) when the addresses cannot be read.
    static std::optional<QString> Scegli(ContestoStampa& ctx, Messaggi& msg, const QString& attuale, QWidget* parent);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void Aggiorna();
    void Conferma();

    std::vector<ClienteEmail> m_clienti;
    std::vector<int> m_visibili; // index in m_clienti of each row shown
    int m_predefinita; // column of the default address in the grid
    QLineEdit* m_filtro;
    QTableWidget* m_tabella;
    QLabel* m_conteggio;
    std::optional<QString> m_scelta;
};
