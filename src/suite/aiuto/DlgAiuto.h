#pragma once
#include "AiutoBanche.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QTableWidget;

// The lookup help window ("Aiuto"): a list of banks to pick from, narrowed by what is typed.
// Enter or a double click picks the selected bank; Esc closes without a choice.
class DlgAiuto : public QDialog {
    Q_OBJECT
public:
    DlgAiuto(Database& db, QString connessione, const QString& iniziale = {}, QWidget* parent = nullptr);

    // The bank picked, once the dialog was accepted.
    std::optional<BancaTrovata> Scelta() const { return m_scelta; }

    // Run on every lookup window before it opens (its screen factor "Help" and the help key);
    // set by the start-up, empty without one.
    static inline std::function<void(QWidget*)> prepara;

    // Opens the dialog modally; the bank picked or nullopt.
    static std::optional<BancaTrovata> ScegliBanca(
        Database& db, const QString& connessione, const QString& iniziale = {}, QWidget* parent = nullptr);

private:
    void Aggiorna();
    void Conferma();

    Database& m_db;
    QString m_conn;
    QLineEdit* m_filtro;
    QTableWidget* m_tabella;
    std::vector<BancaTrovata> m_banche;
    std::optional<BancaTrovata> m_scelta;
};
