/*
 * Shows a filterable table of banks and returns the one picked. Each change of the filter text
 * calls Aggiorna, which reloads the list through AiutoBanche::Elenco and rebuilds every row.
 * m_banche and the table rows keep the same order, so Conferma maps the current row index back to
 * a BancaTrovata and stores it in m_scelta before it accepts. ScegliBanca puts construction, the
 * optional prepara hook and exec into one call.
 */
#include "DlgAiuto.h"

#include "ErroreTelvar.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

DlgAiuto::DlgAiuto(Database& db, QString connessione, const QString& iniziale, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_conn(std::move(connessione))
{
    setWindowTitle(QStringLiteral("Aiuto"));
    setObjectName(QStringLiteral("DlgAiuto"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Cerca banca (codice o descrizione):"), this));
    m_filtro = new QLineEdit(this);
    m_filtro->setObjectName(QStringLiteral("txtFiltro"));
    lay->addWidget(m_filtro);
    m_tabella = new QTableWidget(this);
    m_tabella->setObjectName(QStringLiteral("grdBanche"));
    // Five columns, which Aggiorna fills in this order: code, description, ABI, CAB and the
    // account.
    m_tabella->setColumnCount(5);
    m_tabella->setHorizontalHeaderLabels({ QStringLiteral("Banca"), QStringLiteral("Descrizione"),
        QStringLiteral("ABI"), QStringLiteral("CAB"), QStringLiteral("Conto") });
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabella->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the description column stretches with the window.
    m_tabella->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_tabella->verticalHeader()->hide();
    lay->addWidget(m_tabella);
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bottoni->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Scegli"));
    bottoni->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Chiudi"));
    lay->addWidget(bottoni);
    connect(bottoni, &QDialogButtonBox::accepted, this, &DlgAiuto::Conferma);
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click goes through the same Conferma as the Scegli button.
    connect(m_tabella, &QTableWidget::cellDoubleClicked, this, [this] { Conferma(); });
    // Each keystroke reruns the whole query; nothing is kept between calls.
    connect(m_filtro, &QLineEdit::textChanged, this, [this] { Aggiorna(); });
    resize(640, 400);
    // The first fill runs with an empty filter, so the loop below searches every bank for the
    // initial code (in any case) and its selection replaces the row 0 that Aggiorna chose.
    Aggiorna();
    // Start on the bank already in the field, with the whole list to move through.
    for (int i = 0; i < int(m_banche.size()); ++i)
        if (m_banche[size_t(i)].Banca.compare(iniziale.trimmed(), Qt::CaseInsensitive) == 0)
            m_tabella->selectRow(i);
    // Focus goes to the filter so typing narrows the list at once; the selection set above stays.
    m_filtro->setFocus();
}

void DlgAiuto::Aggiorna()
{
    // Rows from an earlier filter are replaced: setRowCount drops the extra rows and setItem
    // replaces each cell.
    m_banche = AiutoBanche::Elenco(m_db, m_conn, m_filtro->text());
    m_tabella->setRowCount(int(m_banche.size()));
    for (int i = 0; i < int(m_banche.size()); ++i) {
        const BancaTrovata& b = m_banche[size_t(i)];
        // The account shows as Gruppo.Mastro.Conto, for example "12.3.45", and only when Gruppo is
        // filled.
        const QString conto
            = b.Gruppo.isEmpty() ? QString() : b.Gruppo + QLatin1Char('.') + b.Mastro + QLatin1Char('.') + b.Conto;
        const QString celle[] = { b.Banca, b.Descrizione, b.ABI, b.CAB, conto };
        for (int c = 0; c < 5; ++c)
            m_tabella->setItem(i, c, new QTableWidgetItem(celle[c]));
    }
    // The first row is selected after each refill, so Scegli picks it without moving; an empty
    // list selects nothing.
    if (!m_banche.empty())
        m_tabella->selectRow(0);
}

void DlgAiuto::Conferma()
{
    // currentRow is -1 when the table is empty, and then Conferma returns without a choice.
    const int riga = m_tabella->currentRow();
    if (riga < 0 || riga >= int(m_banche.size()))
        return;
    m_scelta = m_banche[size_t(riga)];
    accept();
}

std::optional<BancaTrovata> DlgAiuto::ScegliBanca(
    Database& db, const QString& conn, const QString& iniziale, QWidget* parent)
{
    DlgAiuto dlg(db, conn, iniziale, parent);
    // The hook runs after the list is filled and before exec, so it sees the finished window.
    if (prepara)
        prepara(&dlg);
    // Chiudi or Esc gives nullopt; Conferma sets m_scelta before it calls accept.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.Scelta();
}
