/*
 * Fills and sizes the print-queue grid, and turns a click on a row, or a plain Enter on the
 * current row, into the scelta signal with that row's index. Riempi builds the three columns and
 * rows, then calls Dimensiona, which sets widths and heights from the grid's current font. The
 * event filter works only after AscoltaInvio has installed it on the grid itself; it then runs
 * Dimensiona again on a font change and handles Enter.
 */
#include "GrigliaStampanti.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>

GrigliaStampanti::GrigliaStampanti(const QString& nome, QWidget* padre)
    : QTableWidget(padre)
{
    setObjectName(nome);
    // The column clicked is ignored, so any cell of a row chooses that row.
    connect(this, &QTableWidget::cellClicked, this, [this](int riga, int) { emit scelta(riga); });
}

void GrigliaStampanti::Riempi(const QStringList& nomi, const QStringList& porte)
{
    setColumnCount(3);
    setHorizontalHeaderLabels({ QStringLiteral("N."), QStringLiteral("Nome"), QStringLiteral("Porta") });
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    horizontalHeader()->setStretchLastSection(true);
    setRowCount(int(nomi.size()));
    for (int i = 0; i < nomi.size(); ++i) {
        setItem(i, 0, new QTableWidgetItem(QString::number(i)));
        setItem(i, 1, new QTableWidgetItem(nomi[i]));
        // porte.value(i) gives an empty string when porte is shorter than nomi, so a missing port
        // leaves a blank cell; the tooltip shows a port too long for its column.
        auto* porta = new QTableWidgetItem(porte.value(i));
        porta->setToolTip(porte.value(i));
        setItem(i, 2, porta);
    }
    Dimensiona();
}

void GrigliaStampanti::AscoltaInvio() { installEventFilter(this); }

void GrigliaStampanti::Dimensiona()
{
    // From the grid's own font, so again whenever the screen scaling changes it.
    const QFontMetrics fm(font());
    const int margine = fm.averageCharWidth();
    setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("9999")) + margine);
    setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("MMMMMMMMMM")) + margine);
    setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")) + margine);
    // Rows are one and a half text lines high: a font height of 16 pixels gives 16 + 8 = 24.
    const int riga = fm.height() + fm.height() / 2;
    verticalHeader()->setMinimumSectionSize(riga);
    verticalHeader()->setDefaultSectionSize(riga);
    // Rows already in the grid keep their old height when the default changes, so each one is set
    // again.
    for (int i = 0; i < rowCount(); ++i)
        setRowHeight(i, riga);
}

bool GrigliaStampanti::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == this && evento->type() == QEvent::FontChange)
        Dimensiona();
    if (oggetto == this && evento->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        // The keypad flag is masked off, so the keypad Enter counts as unmodified just like the
        // main Return key.
        const auto mod = tasto->modifiers() & ~Qt::KeypadModifier;
        if ((tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) && mod == Qt::NoModifier
            && currentRow() >= 0) {
            emit scelta(currentRow());
            // The key is consumed here, so the form's own Enter handling does not run as well.
            return true;
        }
    }
    return QTableWidget::eventFilter(oggetto, evento);
}
