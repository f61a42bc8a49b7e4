/*
 * Scales a window and every control it contains by one factor. It collects the controls
 * recursively, then reads every font and every layout spacing before changing any of them. Next it
 * sets limits and geometry, then spacings, fonts and list heights, and finally the window's own
 * size. Reading first matters because fonts and spacings are inherited from containers, so
 * changing a container first would scale its children twice. Exclusions matched by name and index
 * can keep a control's position, size or font.
 */
#include "RisoluzioneVideo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QProxyStyle>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>
#include <cmath>

namespace {
// Rounds to the nearest integer, halves away from zero: 15 × 1.5 = 22.5 gives 23.
int Per(int valore, double fattore) { return static_cast<int>(std::lround(valore * fattore)); }

// A widget whose children are controls of the window (a frame, a plain panel, a tab page...),
// as opposed to a control whose children are its own parts (a combo's line, a view's viewport).
bool Contenitore(const QWidget* w)
{
    // This is an exact type match, so only a plain QWidget or QFrame counts, not a subclass such
    // as QLabel.
    const QMetaObject* m = w->metaObject();
    if (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject)
        return true;
    if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStatusBar*>(w) || qobject_cast<const QToolBar*>(w)
        || qobject_cast<const QSplitter*>(w))
        return true;
    // Any other widget with a layout is a container, except button boxes and item views, whose
    // children are their own parts.
    return w->layout() && !qobject_cast<const QDialogButtonBox*>(w) && !qobject_cast<const QAbstractItemView*>(w);
}

void Raccogli(QWidget* contenitore, QList<QWidget*>& controlli)
{
    QList<QWidget*> figli;
    // Tab and stacked widgets are walked through all their pages, not only the current one. A
    // scroll area is walked only through its content widget, which skips its viewport and scroll
    // bars.
    if (auto* t = qobject_cast<QTabWidget*>(contenitore)) {
        for (int i = 0; i < t->count(); ++i)
            figli << t->widget(i);
    } else if (auto* s = qobject_cast<QStackedWidget*>(contenitore)) {
        for (int i = 0; i < s->count(); ++i)
            figli << s->widget(i);
    } else if (auto* a = qobject_cast<QScrollArea*>(contenitore)) {
        if (a->widget())
            figli << a->widget();
    } else {
        for (QObject* o : contenitore->children())
            if (auto* w = qobject_cast<QWidget*>(o))
                figli << w;
    }
    for (QWidget* w : figli) {
        // Top-level children and Qt's internal widgets named "qt_..." are neither scaled nor
        // descended into.
        if (w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        controlli << w;
        // Only containers are descended, so the inner parts of a combo or a view are left to their
        // owner.
        if (Contenitore(w) || qobject_cast<QTabWidget*>(w) || qobject_cast<QStackedWidget*>(w)
            || qobject_cast<QScrollArea*>(w))
            Raccogli(w, controlli);
    }
}

bool InLayout(const QLayout* l, const QWidget* w)
{
    if (!l)
        return false;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* it = l->itemAt(i);
        // Searches nested layouts too, so a control in a sub-layout of its parent counts as laid
        // out.
        if (it->widget() == w || InLayout(it->layout(), w))
            return true;
    }
    return false;
}

bool Immagine(const QWidget* w)
{
    const auto* l = qobject_cast<const QLabel*>(w);
    // A label showing a pixmap at its natural size; a label with scaled contents is resized like
    // any other control.
    return l && !l->pixmap().isNull() && !l->hasScaledContents();
}

// The font as the control's own, so that it no longer follows its container's.
QFont Proprio(QFont f)
{
    // Marking every property as resolved stops the font from taking the container's later changes,
    // so the container's new size is not applied on top of this one.
    f.setResolveMask(QFont::AllPropertiesResolved);
    return f;
}

QFont FontPer(QFont f, double fattore)
{
    f = Proprio(f);
    // Point sizes keep their fractions. Pixel sizes are rounded and kept at least 1 px, so 9 px ×
    // 0.1 gives 1.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * fattore);
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, Per(f.pixelSize(), fattore)));
    return f;
}

// Minimum and maximum sizes set on purpose (a fixed size is both).
void ScalaLimiti(QWidget* w, double fattore)
{
    const QSize min = w->minimumSize();
    const QSize max = w->maximumSize();
    // A zero minimum and the QWIDGETSIZE_MAX maximum mean "not set" and stay that way. A set
    // maximum is never scaled below the new minimum.
    if (min.width() > 0)
        w->setMinimumWidth(Per(min.width(), fattore));
    if (min.height() > 0)
        w->setMinimumHeight(Per(min.height(), fattore));
    if (max.width() < QWIDGETSIZE_MAX)
        w->setMaximumWidth(std::max(w->minimumWidth(), Per(max.width(), fattore)));
    if (max.height() < QWIDGETSIZE_MAX)
        w->setMaximumHeight(std::max(w->minimumHeight(), Per(max.height(), fattore)));
}

// A layout's spacing as it stands before any is scaled: a nested layout without its own takes
// its parent's, so reading after the parent was scaled would scale it twice.
struct SpaziLayout {
    QLayout* l;
    QMargins margini;
    int spazio, orizzontale, verticale;
};

SpaziLayout LeggiSpazi(QLayout* l)
{
    // -1 marks the per-direction spacings as not applying to box layouts.
    SpaziLayout s { l, l->contentsMargins(), l->spacing(), -1, -1 };
    if (auto* g = qobject_cast<QGridLayout*>(l)) {
        s.orizzontale = g->horizontalSpacing();
        s.verticale = g->verticalSpacing();
    } else if (auto* f = qobject_cast<QFormLayout*>(l)) {
        s.orizzontale = f->horizontalSpacing();
        s.verticale = f->verticalSpacing();
    }
    return s;
}

void ScalaLayout(const SpaziLayout& s, double fattore)
{
    QLayout* l = s.l;
    const QMargins& m = s.margini;
    l->setContentsMargins(
        Per(m.left(), fattore), Per(m.top(), fattore), Per(m.right(), fattore), Per(m.bottom(), fattore));
    if (auto* g = qobject_cast<QGridLayout*>(l)) {
        // Zero or negative spacings are not set again.
        if (s.orizzontale > 0)
            g->setHorizontalSpacing(Per(s.orizzontale, fattore));
        if (s.verticale > 0)
            g->setVerticalSpacing(Per(s.verticale, fattore));
    } else if (auto* f = qobject_cast<QFormLayout*>(l)) {
        if (s.orizzontale > 0)
            f->setHorizontalSpacing(Per(s.orizzontale, fattore));
        if (s.verticale > 0)
            f->setVerticalSpacing(Per(s.verticale, fattore));
    } else if (s.spazio > 0) {
        l->setSpacing(Per(s.spazio, fattore));
    }
    for (int i = 0; i < l->count(); ++i) {
        // Each spacer is given a fixed size from its current hint. Its policies are kept, so an
        // expanding spacer still expands.
        if (QSpacerItem* sp = l->itemAt(i)->spacerItem()) {
            const QSize d = sp->sizeHint();
            sp->changeSize(Per(d.width(), fattore), Per(d.height(), fattore), sp->sizePolicy().horizontalPolicy(),
                sp->sizePolicy().verticalPolicy());
        }
    }
    // Invalidated so that the new margins and spacings are used at the next layout pass.
    l->invalidate();
}

// The squares of check boxes and radio buttons, and their gap to the caption, at the factor:
// the style draws them at its own fixed size otherwise.
class StileScalato : public QProxyStyle {
public:
    // A proxy over a fresh instance of the application's style, looked up by name. It is parented
    // to the window, so it is deleted with it.
    StileScalato(double fattore, QObject* padre)
        : QProxyStyle(QApplication::style()->name())
        , m_fattore(fattore)
    {
        setParent(padre);
    }
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override
    {
        // Only the indicator and caption-gap metrics are multiplied; every other metric comes from
        // the base style unchanged.
        const int v = QProxyStyle::pixelMetric(m, o, w);
        switch (m) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return Per(v, m_fattore);
        default:
            return v;
        }
    }

private:
    double m_fattore;
};

// One row of the list (or of its font when it has no rows yet) and its frame.
int AltezzaUnaRiga(QAbstractItemView* v)
{
    // Takes the first row's height when the model has rows, otherwise the font height plus 2. It
    // then adds both frame borders and 1: a row of 20 with a frame of 1 gives 23.
    int riga = v->model() && v->model()->rowCount() > 0 ? v->sizeHintForRow(0) : -1;
    if (riga <= 0)
        riga = v->fontMetrics().height() + 2;
    return riga + 2 * v->frameWidth() + 1;
}
} // namespace

int FlagEsclusione(const QString& nomeOggetto, const Esclusioni& esclusioni)
{
    // A name ending in "_" and digits is split, so "ComEsegui_2" gives name "ComEsegui" and index
    // 2.
    static const QRegularExpression conIndice(QStringLiteral("^(.+)_(\\d+)$"));
    QString nome = nomeOggetto;
    int indice = -1;
    bool indicizzato = false;
    if (const auto m = conIndice.match(nomeOggetto); m.hasMatch()) {
        nome = m.captured(1);
        indice = m.captured(2).toInt();
        indicizzato = true;
    }
    for (const Esclusione& e : esclusioni) {
        // The whole name matches only an exclusion without an index. The split name matches an
        // exclusion with index -1 or the same index. The first match in list order wins.
        if (e.nome.compare(nomeOggetto, Qt::CaseInsensitive) == 0 && e.indice == -1)
            return e.flag;
        if (indicizzato && e.nome.compare(nome, Qt::CaseInsensitive) == 0 && (e.indice == -1 || e.indice == indice))
            return e.flag;
    }
    return 0;
}

void ScalaControlli(QWidget* finestra, double fattore, const Esclusioni& esclusioni)
{
    // Zero, negative and NaN factors, as well as 1, leave everything unchanged.
    if (!finestra || !(fattore > 0) || fattore == 1)
        return;
    QList<QWidget*> controlli;
    Raccogli(finestra, controlli);

    // Every font is read before any is set: a control's font inherits from its container.
    struct Carattere {
        QWidget* w;
        QFont font;
    };
    // The window's font comes first in the list, so it is set before its controls' fonts, which by
    // then are their own.
    QList<Carattere> caratteri { { finestra, FontPer(finestra->font(), fattore) } };
    QList<QWidget*> daScalare;
    QList<QAbstractItemView*> liste;
    StileScalato* stile = nullptr;
    for (QWidget* w : std::as_const(controlli)) {
        // Unstretched images are skipped entirely: font, geometry, limits and style.
        if (Immagine(w))
            continue;
        const int flag = FlagEsclusione(w->objectName(), esclusioni);
        // Flag 4 still makes the font the control's own, so it keeps its size while the
        // container's font grows.
        caratteri.append({ w, (flag & 4) ? Proprio(w->font()) : FontPer(w->font(), fattore) });
        // Laid-out controls get only their limits scaled, because the layout places them.
        // Hand-placed controls also get size and position multiplied: at 1.5, a 100 × 20 control
        // at (10, 40) becomes 150 × 30 at (15, 60).
        const bool inLayout = w->parentWidget() && InLayout(w->parentWidget()->layout(), w);
        if (inLayout) {
            if (!(flag & 2))
                ScalaLimiti(w, fattore);
        } else {
            QRect g = w->geometry();
            if (!(flag & 2)) {
                ScalaLimiti(w, fattore);
                g.setSize(QSize(Per(g.width(), fattore), Per(g.height(), fattore)));
            }
            if (!(flag & 1))
                g.moveTopLeft(QPoint(Per(g.left(), fattore), Per(g.top(), fattore)));
            w->setGeometry(g);
        }
        if (!(flag & 4))
            if (auto* v = qobject_cast<QListView*>(w))
                liste << v;
        // One proxy style is created on first need and shared by every check box and radio button.
        if (!(flag & 4) && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
            if (!stile)
                stile = new StileScalato(fattore, finestra);
            w->setStyle(stile);
        }
    }
    // findChildren also returns nested layouts, so each layout is read once here and scaled once
    // below.
    QList<SpaziLayout> spazi;
    for (QLayout* l : finestra->findChildren<QLayout*>())
        spazi << LeggiSpazi(l);
    for (const SpaziLayout& sl : std::as_const(spazi))
        ScalaLayout(sl, fattore);
    // Fonts are applied after the layouts, in collection order, with the window first.
    for (const Carattere& c : std::as_const(caratteri))
        c.w->setFont(c.font);

    // A list never becomes shorter than one row.
    for (QAbstractItemView* v : std::as_const(liste)) {
        // Measured after the new fonts are set, so the row height reflects the scaled font.
        const int minima = AltezzaUnaRiga(v);
        // A list in a layout has its minimum height raised; a hand-placed list is resized only
        // when it is too short.
        if (v->parentWidget() && InLayout(v->parentWidget()->layout(), v))
            v->setMinimumHeight(std::max(v->minimumHeight(), minima));
        else if (v->height() < minima)
            v->resize(v->width(), minima);
    }

    // A window laid out by its layout gets its limits from it; one placed by hand has its own.
    if (!finestra->layout())
        ScalaLimiti(finestra, fattore);
    // Resized only when the window already has a size of its own; a window sized by its layout
    // gets its size from activate() below.
    if (finestra->isVisible() || finestra->testAttribute(Qt::WA_Resized) || !finestra->layout())
        finestra->resize(Per(finestra->width(), fattore), Per(finestra->height(), fattore));
    if (finestra->layout())
        finestra->layout()->activate();
}
