/*
 * F1 help for the program's windows, using one shared FinestraGuida. InstallaTastoGuida gives each
 * window a filter, installed only once, that catches F1 with any modifiers. TastoGuida turns F1
 * into HtmlHelp commands: Ctrl gives the contents, Alt the index, and any other combination the
 * contents and then the context topic of the focused control. HtmlHelp keeps the single window in
 * a static guarded pointer and makes it a child of the active modal widget, so it stays reachable
 * while that widget is open.
 */
#include "GuidaInLinea.h"

#include "FinestraGuida.h"
#include "Gen.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {
QString& File()
{
    static QString f;
    return f;
}

// The QPointer becomes null when the help window is destroyed, and HtmlHelp then creates a new
// one.
QPointer<FinestraGuida>& Guida()
{
    static QPointer<FinestraGuida> g;
    return g;
}

// 0 for a null widget or a missing or non-numeric "HelpContextID".
int Contesto(const QWidget* w) { return w ? w->property("HelpContextID").toInt() : 0; }

class FiltroGuida : public QObject {
public:
    explicit FiltroGuida(QWidget* finestra)
        : QObject(finestra)
        , m_finestra(finestra)
    {
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (oggetto != m_finestra || evento->type() != QEvent::KeyPress)
            return false;
        auto* tasto = static_cast<QKeyEvent*>(evento);
        if (tasto->key() != Qt::Key_F1)
            return false;
        const Qt::KeyboardModifiers m = tasto->modifiers();
        // Shift, Ctrl and Alt are bits 1, 2 and 4; Ctrl+Shift gives 3 and so takes the context
        // path.
        const int shift
            = ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
        // 112 is the F1 code that TastoGuida accepts.
        int codice = 112;
        if (!TastoGuida(codice, shift, m_finestra))
            return false;
        tasto->accept();
        return true;
    }

private:
    QWidget* m_finestra;
};
} // namespace

void ImpostaFileGuida(const QString& file) { File() = file; }

QString FileGuidaApplicazione() { return File(); }

QString FileGuida()
{
    QString f = File();
    if (Gen::Vuoto(f))
        return {};
    // The last four characters become ".chm": "guida.hlp" gives "guida.chm".
    if (f.right(4).compare(QLatin1String(".chm"), Qt::CaseInsensitive) != 0)
        f = f.left(f.size() - 4) + QStringLiteral(".chm");
    // A help file that is not there leaves the key to the window.
    return QFileInfo(f).isFile() ? f : QString();
}

// Focus outside the window gives the window's own number. Otherwise the focused control and then
// its ancestors below the window are tried, and the first with a positive number wins: an edit
// with 0 inside a group box with 120 gives 120. The window's number is the fallback.
int ContestoAttivo(QWidget* finestra)
{
    if (!finestra)
        return 0;
    QWidget* attivo = QApplication::focusWidget();
    if (!attivo || (attivo != finestra && !finestra->isAncestorOf(attivo)))
        return Contesto(finestra);
    int n = Contesto(attivo);
    for (QWidget* c = attivo; n < 1 && c != finestra && c->parentWidget();) {
        c = c->parentWidget();
        n = c == finestra ? 0 : Contesto(c);
    }
    if (n < 1)
        n = Contesto(finestra);
    return n;
}

bool TastoGuida(int& codiceTasto, int shift, QWidget* finestra)
{
    // Only F1 (112) is handled; no help file also leaves the key to the window.
    if (codiceTasto != 112)
        return false;
    const QString file = FileGuida();
    if (file.isEmpty())
        return false;
    if (shift == 2) {
        HtmlHelp(finestra, file, HH_DISPLAY_TOC, 0);
    } else if (shift == 4) {
        HtmlHelp(finestra, file, HH_DISPLAY_INDEX, 0);
    } else {
        const int n = ContestoAttivo(finestra);
        HtmlHelp(finestra, file, HH_DISPLAY_TOC, 0);
        // Negative contexts become 0, which MostraContesto treats like any unknown number.
        HtmlHelp(finestra, file, HH_HELP_CONTEXT, static_cast<quint32>(std::max(n, 0)));
    }
    // Zeroing the code tells the caller the key was used.
    codiceTasto = 0;
    return true;
}

bool HtmlHelp(QWidget* finestra, const QString& file, int comando, quint32 dati)
{
    QPointer<FinestraGuida>& g = Guida();
    // A modal window blocks every window but its own: the help goes with it while it is open.
    QWidget* modale = QApplication::activeModalWidget();
    // When the help window is itself the active modal widget, it stays top-level.
    if (modale == g)
        modale = nullptr;
    if (!g) {
        g = new FinestraGuida(modale);
    } else if (g->parentWidget() != modale) {
        // The geometry is saved around setParent, and show follows because reparenting hides the
        // widget.
        const QRect geometria = g->geometry();
        g->setParent(modale, Qt::Window);
        g->setGeometry(geometria);
    }
    Q_UNUSED(finestra);
    // The window is shown even when the file cannot be read, so its notice is visible; the result
    // reports the failure.
    const bool aperto = g->Apri(file);
    if (aperto) {
        switch (comando) {
        case HH_DISPLAY_TOC:
            g->MostraSommario();
            break;
        case HH_DISPLAY_INDEX:
            g->MostraIndice();
            break;
        case HH_HELP_CONTEXT:
            g->MostraContesto(dati);
            break;
        default:
            break;
        }
    }
    g->show();
    g->raise();
    g->activateWindow();
    return aperto;
}

FinestraGuida* GuidaAperta() { return Guida(); }

void InstallaTastoGuida(QWidget* finestra)
{
    // The property keeps a second call from adding another filter.
    if (!finestra || finestra->property("telvarTastoGuida").toBool())
        return;
    finestra->setProperty("telvarTastoGuida", true);
    finestra->installEventFilter(new FiltroGuida(finestra));
}
