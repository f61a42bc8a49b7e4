/*
 * Lets the operator pick a customer's email address from a searchable table. Elenco reads the
 * accounts of Tipo 1 that have at least one of the four address columns filled. Didascalie and
 * ColonnaPredefinita read the column captions and the default column from the personal settings.
 * Scegli checks the company database, loads the list, shows DlgEmailClienti and returns the
 * address chosen. Inside the dialog, Aggiorna rebuilds the table from the filter, keeping
 * m_visibili as the map from table row to index in m_clienti, and Conferma uses that map.
 */
#include "AiutoEmailClienti.h"

#include "ContestoStampa.h"
#include "Database.h"
#include "DlgAiuto.h"
#include "ErroreTelvar.h"
#include "Messaggi.h"
#include "Query.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Also trims the value, so an address made only of spaces counts as none.
QString Testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const char* const kColonne[4] = { "PianoConti.Email", "PianoConti.Email2", "PianoConti.Email3", "PianoConti.Email4" };

} // namespace

namespace AiutoEmailClienti {

std::vector<ClienteEmail> Elenco(Database& db, const QString& conn)
{
    const QString sql = QStringLiteral(
        "SELECT PianoConti.Gruppo, PianoConti.Mastro, PianoConti.Conto, PianoConti.Descrizione, PianoConti.Email, "
        "PianoConti.Email2, PianoConti.Email3, PianoConti.Email4 FROM PianoConti WHERE PianoConti.Tipo = 1 "
        "ORDER BY PianoConti.Descrizione");
    Query q;
    const QString k = q.ApriQuery(db, conn, QStringLiteral("EmailClienti"), sql);
    std::vector<ClienteEmail> out;
    for (; !q.FineQuery(k); q.RigaSuccessiva(k)) {
        ClienteEmail c;
        // The account reads as gruppo.mastro.conto, for example "1.20.300", and the dialog's
        // filter searches this text too.
        c.conto = Testo(q.Campo(k, QStringLiteral("PianoConti.Gruppo"))) + QLatin1Char('.')
            + Testo(q.Campo(k, QStringLiteral("PianoConti.Mastro"))) + QLatin1Char('.')
            + Testo(q.Campo(k, QStringLiteral("PianoConti.Conto")));
        c.descrizione = Testo(q.Campo(k, QStringLiteral("PianoConti.Descrizione")));
        bool qualcuno = false;
        for (int i = 0; i < 4; ++i) {
            c.email[size_t(i)] = Testo(q.Campo(k, QString::fromLatin1(kColonne[i])));
            qualcuno = qualcuno || !c.email[size_t(i)].isEmpty();
        }
        // Customers whose four addresses are all blank are dropped, so for rows from this list
        // Conferma always finds some address.
        if (qualcuno)
            out.push_back(std::move(c));
    }
    q.ChiudiQuery(k);
    return out;
}

QStringList Didascalie(const ContestoStampa& ctx)
{
    const struct {
        const char *chiave, *predefinito;
    } voci[4] = { { "DescEmailPri", "Principale" }, { "DescEmailAmm", "Amministrativo" },
        { "DescEmailComm", "Commerciale" }, { "DescEmailSped", "Spedizioni" } };
    QStringList r;
    for (const auto& v : voci) {
        const QString predefinito = QString::fromLatin1(v.predefinito);
        // With no LeggiPersonal reader, or a blank setting, the built-in caption is used, so there
        // are always four captions, in column order.
        QString t = ctx.LeggiPersonal
            ? ctx.LeggiPersonal(QStringLiteral("Clienti"), QString::fromLatin1(v.chiave), predefinito).trimmed()
            : predefinito;
        r << (t.isEmpty() ? predefinito : t);
    }
    return r;
}

int ColonnaPredefinita(const ContestoStampa& ctx)
{
    const QString v = ctx.LeggiPersonal
        ? ctx.LeggiPersonal(QStringLiteral("StAltro"), QStringLiteral("EmailPredef"), QStringLiteral("1"))
        : QStringLiteral("1");
    // Anything outside 1..4 falls back to 1, including text that toInt reads as 0; for example " 3
    // " gives 3 and "7" gives 1.
    const int n = v.trimmed().toInt();
    return n >= 1 && n <= 4 ? n : 1;
}

} // namespace AiutoEmailClienti

// m_predefinita is a table column, not an address index: the setting is clamped to 1..4 and
// shifted past Conto and Descrizione, so 1 gives column 2 and 4 gives column 5. Aggiorna must fill
// the table before the search for attuale can find a cell.
DlgEmailClienti::DlgEmailClienti(std::vector<ClienteEmail> clienti, const QStringList& didascalie, int predefinita,
    const QString& attuale, QWidget* parent)
    : QDialog(parent)
    , m_clienti(std::move(clienti))
    , m_predefinita(1 + qBound(1, predefinita, 4))
{
    setWindowTitle(QStringLiteral("Indirizzi email dei clienti"));
    setObjectName(QStringLiteral("DlgEmailClienti"));
    auto* lay = new QVBoxLayout(this);
    auto* etichetta = new QLabel(QStringLiteral("Cerca cliente (conto, descrizione o indirizzo):"), this);
    lay->addWidget(etichetta);
    m_filtro = new QLineEdit(this);
    m_filtro->setObjectName(QStringLiteral("txtFiltro"));
    etichetta->setBuddy(m_filtro);
    lay->addWidget(m_filtro);
    m_tabella = new QTableWidget(this);
    m_tabella->setObjectName(QStringLiteral("grdEmail"));
    m_tabella->setColumnCount(6);
    // mid(0, 4) keeps at most four captions, one for each address column.
    m_tabella->setHorizontalHeaderLabels(
        QStringList { QStringLiteral("Conto"), QStringLiteral("Descrizione") } + didascalie.mid(0, 4));
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tabella->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setWordWrap(false);
    m_tabella->verticalHeader()->hide();
    m_tabella->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tabella->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lay->addWidget(m_tabella, 1);
    m_conteggio = new QLabel(this);
    m_conteggio->setObjectName(QStringLiteral("labConteggio"));
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bottoni->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Scegli"));
    bottoni->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Chiudi"));
    auto* basso = new QHBoxLayout;
    basso->addWidget(m_conteggio);
    basso->addStretch();
    basso->addWidget(bottoni);
    lay->addLayout(basso);
    connect(bottoni, &QDialogButtonBox::accepted, this, &DlgEmailClienti::Conferma);
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tabella, &QTableWidget::cellDoubleClicked, this, [this] { Conferma(); });
    connect(m_filtro, &QLineEdit::textChanged, this, [this] { Aggiorna(); });
    m_filtro->installEventFilter(this);
    resize(860, 380);
    Aggiorna();
    // Start on the address already in the box, with the whole list to move through.
    const QString a = attuale.trimmed();
    // A case-insensitive exact match in any address column replaces the default cell that Aggiorna
    // chose. Setting r to rowCount and breaking ends both loops at the first match.
    for (int r = 0; !a.isEmpty() && r < m_tabella->rowCount(); ++r)
        for (int c = 2; c < 6; ++c)
            if (m_tabella->item(r, c)->text().compare(a, Qt::CaseInsensitive) == 0) {
                m_tabella->setCurrentCell(r, c);
                r = m_tabella->rowCount();
                break;
            }
    m_filtro->setFocus();
}

void DlgEmailClienti::Aggiorna()
{
    // The trimmed filter is matched as a case-insensitive substring of the account, the
    // description or any address; an empty filter shows every customer.
    const QString f = m_filtro->text().trimmed();
    m_visibili.clear();
    for (int i = 0; i < int(m_clienti.size()); ++i) {
        const ClienteEmail& c = m_clienti[size_t(i)];
        bool ok
            = f.isEmpty() || c.conto.contains(f, Qt::CaseInsensitive) || c.descrizione.contains(f, Qt::CaseInsensitive);
        for (const QString& e : c.email)
            ok = ok || e.contains(f, Qt::CaseInsensitive);
        if (ok)
            m_visibili.push_back(i);
    }
    // The table is rebuilt from scratch on every change to the filter, and row r shows
    // m_clienti[m_visibili[r]].
    m_tabella->setRowCount(int(m_visibili.size()));
    for (int r = 0; r < int(m_visibili.size()); ++r) {
        const ClienteEmail& c = m_clienti[size_t(m_visibili[size_t(r)])];
        m_tabella->setItem(r, 0, new QTableWidgetItem(c.conto));
        m_tabella->setItem(r, 1, new QTableWidgetItem(c.descrizione));
        for (int i = 0; i < 4; ++i)
            m_tabella->setItem(r, 2 + i, new QTableWidgetItem(c.email[size_t(i)]));
    }
    // Each rebuild moves the current cell to the default column of the first row, so Conferma
    // works straight after typing.
    if (!m_visibili.empty())
        m_tabella->setCurrentCell(0, m_predefinita);
    m_conteggio->setText(QStringLiteral("Clienti: %1").arg(m_visibili.size()));
}

void DlgEmailClienti::Conferma()
{
    const int r = m_tabella->currentRow();
    // With no current row, as with an empty filtered list, the dialog stays open.
    if (r < 0 || r >= int(m_visibili.size()))
        return;
    const ClienteEmail& c = m_clienti[size_t(m_visibili[size_t(r)])];
    // The cell chosen, else the row's default address, else its first one.
    const int col = m_tabella->currentColumn();
    // Example: with setting 2 (column 3) and an empty cell chosen in column 4, email[2] is empty,
    // so a falls back to email[1]; if that is empty too, the first non-empty address is taken.
    QString a = col >= 2 ? c.email[size_t(col - 2)] : QString();
    if (a.isEmpty())
        a = c.email[size_t(m_predefinita - 2)];
    for (int i = 0; a.isEmpty() && i < 4; ++i)
        a = c.email[size_t(i)];
    m_scelta = a;
    accept();
}

bool DlgEmailClienti::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Up and down in the search box move through the list.
    if (oggetto == m_filtro && evento->type() == QEvent::KeyPress) {
        // A copy of the key without modifiers goes to the table, and returning true keeps it from
        // the search box.
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        if (tasto == Qt::Key_Up || tasto == Qt::Key_Down || tasto == Qt::Key_PageUp || tasto == Qt::Key_PageDown) {
            QKeyEvent copia(QEvent::KeyPress, tasto, Qt::NoModifier);
            QCoreApplication::sendEvent(m_tabella, &copia);
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

std::optional<QString> DlgEmailClienti::Scegli(
    ContestoStampa& ctx, Messaggi& msg, const QString& attuale, QWidget* parent)
{
    auto avviso = [&msg](const QString& t) { msg.msgCom(t, QStringLiteral("&Ok")); };
    // A missing database, or a connection name that is blank or starts with "Err:", is reported
    // and ends the lookup with no choice.
    if (!ctx.dbAzienda || ctx.connAzienda.trimmed().isEmpty() || ctx.connAzienda.startsWith(QLatin1String("Err:"))) {
        avviso(QStringLiteral("Database dell'azienda non disponibile: indirizzi email dei clienti non consultabili"));
        return std::nullopt;
    }
    std::vector<ClienteEmail> clienti;
    try {
        clienti = AiutoEmailClienti::Elenco(*ctx.dbAzienda, ctx.connAzienda);
    } catch (const ErroreTelvar& e) {
        avviso(QStringLiteral("Indirizzi email dei clienti non leggibili (colonne Email, Email2, Email3, Email4 del "
                              "piano dei conti):\r\n")
            + e.Descrizione());
        return std::nullopt;
    }
    if (clienti.empty()) {
        avviso(QStringLiteral("Nessun cliente ha un indirizzo email"));
        return std::nullopt;
    }
    DlgEmailClienti dlg(std::move(clienti), AiutoEmailClienti::Didascalie(ctx),
        AiutoEmailClienti::ColonnaPredefinita(ctx), attuale, parent);
    // When DlgAiuto::prepara is set, it receives the dialog before the dialog is shown.
    if (DlgAiuto::prepara)
        DlgAiuto::prepara(&dlg);
    // Any close other than Conferma's accept gives std::nullopt.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.Scelta();
}
