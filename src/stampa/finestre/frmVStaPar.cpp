/*
 * Builds the dialog that sets the print preview's display factor, as a percentage from 20 to 300,
 * and whether pages are memorized, with a live text sample drawn at the chosen size. The vertical
 * scroll bar holds the value negated. Valore and ImpostaValore convert between the bar and the
 * percentage, and every change of the bar goes through VsbProp_Change, which updates the label and
 * the sample. The caller calls Carica before showing the dialog, which fills it from OpzSta with
 * the screen factor divided out, and calls Salva after OK, which multiplies the screen factor back
 * in.
 */
#include "frmVStaPar.h"

#include "FinestraTelvar.h"

#include "OpzSta.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The two sample lines are drawn one below the other, and the wider one sets the sample's width.
const char* const kRighe[2]
    = { "Testo di Prova. Grandezza dei Caratteri in stampa, ", "usando come Font base Arial di grandezza 10 " };
constexpr int kMargine = 6;
// These are the limits of the percentage; the bar's range is the same limits negated.
constexpr int kMinimo = 20, kMassimo = 300;

// Arial as large as the preview will draw it: 10 points times the value in hundredths and the
// screen factor of printouts (the preview multiplies its pages by both).
QFont CarattereCampione(int valore, double fattoreSchermo)
{
    QFont f(QStringLiteral("Arial"));
    // Points are value / 100 × 10 × screen factor, with a non-positive screen factor counted as 1
    // and a floor of 1 point. Example: value 150 with factor 1.2 gives 1.5 × 10 × 1.2 = 18 points.
    f.setPointSizeF(std::max(1.0, valore / 100.0 * 10 * (fattoreSchermo > 0 ? fattoreSchermo : 1.0)));
    return f;
}

// The two sample lines at a value, with their margin.
QSize MisuraCampione(int valore, double fattoreSchermo)
{
    const QFontMetrics fm(CarattereCampione(valore, fattoreSchermo));
    int larghezza = 0;
    for (const char* riga : kRighe)
        larghezza = std::max(larghezza, fm.horizontalAdvance(QString::fromUtf8(riga)));
    // The width is the wider line plus a margin on each side; the height is two line spacings plus
    // the top and bottom margins.
    return QSize(larghezza + 2 * kMargine, 2 * fm.lineSpacing() + 2 * kMargine);
}

// A white widget that paints the sample lines at m_valore and m_fattore; each setter changes its
// size hint and repaints it.
class CampioneTesto : public QWidget {
public:
    explicit CampioneTesto(QWidget* parent)
        : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    void setValore(int v)
    {
        m_valore = v;
        // updateGeometry lets the layout regrow the sample to its new size hint; update repaints
        // it.
        updateGeometry();
        update();
    }
    void setFattoreSchermo(double f)
    {
        m_fattore = f;
        updateGeometry();
        update();
    }
    QFont Carattere() const { return CarattereCampione(m_valore, m_fattore); }
    // Room for the text at the value.
    QSize sizeHint() const override { return MisuraCampione(m_valore, m_fattore); }
    // The smallest percentage sets the minimum, so the layout can shrink the sample down to its
    // 20% text.
    QSize minimumSizeHint() const override { return MisuraCampione(kMinimo, m_fattore); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFont f = Carattere();
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetrics fm(f);
        // The first baseline is one ascent below the top margin, so the letters start at the
        // margin.
        int y = kMargine + fm.ascent();
        for (const char* riga : kRighe) {
            p.drawText(kMargine, y, QString::fromUtf8(riga));
            y += fm.lineSpacing();
        }
    }

private:
    int m_valore = 100;
    double m_fattore = 1;
};
} // namespace

frmVStaPar::frmVStaPar(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVStaPar"));
    setWindowTitle(QStringLiteral("Grandezza visualizzazione stampe"));
    auto* v = new QVBoxLayout(this);
    auto* riga = new QHBoxLayout;
    auto* colonna = new QVBoxLayout;
    auto* didascalia = new QLabel(QStringLiteral("Fattore di visualizzazione (%):"), this);
    colonna->addWidget(didascalia);
    LabProp = new QLabel(QStringLiteral("100"), this);
    LabProp->setObjectName(QStringLiteral("LabProp"));
    LabProp->setAlignment(Qt::AlignCenter);
    LabProp->setFrameShape(QFrame::StyledPanel);
    LabProp->setToolTip(QStringLiteral("Doppio clic: 67 e pagine memorizzate"));
    QFont fl = LabProp->font();
    fl.setBold(true);
    fl.setPointSizeF(fl.pointSizeF() * 1.4);
    LabProp->setFont(fl);
    LabProp->installEventFilter(this);
    colonna->addWidget(LabProp);
    CheMemVid = new QCheckBox(QStringLiteral("Memorizza pagine"), this);
    CheMemVid->setObjectName(QStringLiteral("CheMemVid"));
    colonna->addWidget(CheMemVid);
    colonna->addStretch();
    riga->addLayout(colonna);
    // The bar runs on negative values so that its top is the largest value: the upper arrow,
    // the Up key and the wheel turned up all enlarge, as the thumb going up suggests.
    VsbProp = new QScrollBar(Qt::Vertical, this);
    VsbProp->setObjectName(QStringLiteral("VsbProp"));
    // Example: 100% is stored as -100, and moving the thumb up goes toward -300, which is 300%.
    VsbProp->setRange(-kMassimo, -kMinimo);
    VsbProp->setSingleStep(1);
    VsbProp->setPageStep(10);
    VsbProp->setValue(-100);
    VsbProp->setMinimumHeight(100);
    riga->addWidget(VsbProp);
    auto* prova = new CampioneTesto(this);
    prova->setObjectName(QStringLiteral("PicProva"));
    PicProva = prova;
    // As tall as its text: no white band below it.
    riga->addWidget(PicProva, 1, Qt::AlignTop);
    v->addLayout(riga, 1);
    auto* tasti = new QHBoxLayout;
    tasti->addStretch();
    ComOk = new QPushButton(QStringLiteral("OK"), this);
    ComOk->setObjectName(QStringLiteral("ComOk"));
    ComOk->setDefault(true);
    ComOk->setMinimumWidth(90);
    tasti->addWidget(ComOk);
    v->addLayout(tasti);
    // The bar's value is negated back to a percentage before the label and the sample are updated.
    connect(VsbProp, &QScrollBar::valueChanged, this, [this](int v) { VsbProp_Change(-v); });
    // OK hides the window; the caller then stores the values.
    connect(ComOk, &QPushButton::clicked, this, &QDialog::accept);
    Form_Load();
}

void frmVStaPar::Form_Load()
{
    PreparaFinestra(this, QStringLiteral("StaVid"));
    // The constructor set -100 before this connection existed, so no signal has updated the label
    // and the sample yet; this call does it.
    VsbProp_Change(Valore());
}

int PercentualeVisualizzazione(float fatt, double fattoreSchermo)
{
    // A factor of 0 was never set and counts as 1. Example: fatt 1.2 with screen factor 1.2 gives
    // 1.0, which is 100.
    double f = fatt == 0 ? 1.0 : double(fatt);
    if (fattoreSchermo > 0)
        f /= fattoreSchermo;
    return int(std::lround(f * 100));
}

void frmVStaPar::Carica(OpzSta& opz, double fattoreSchermo)
{
    // A never-set factor is written back into the caller's options as 1.
    if (opz.Fatt == 0)
        opz.Fatt = 1;
    // The screen factor is set before the value, so the sample is sized with its final font.
    static_cast<CampioneTesto*>(PicProva)->setFattoreSchermo(fattoreSchermo);
    ImpostaValore(PercentualeVisualizzazione(opz.Fatt, fattoreSchermo));
    // When the bar already held this value, setValue emits nothing; this call refreshes the label
    // and the sample anyway.
    VsbProp_Change(Valore());
    CheMemVid->setChecked(opz.MemVid == 1);
    // The window opens with room for the sample at this size.
    layout()->invalidate();
    // Only a hidden window is resized; an open one keeps the size the operator gave it.
    if (!isVisible())
        adjustSize();
}

void frmVStaPar::Salva(OpzSta& opz, double fattoreSchermo) const
{
    // Example: value 80 with screen factor 1.25 stores 0.8 × 1.25 = 1.0 in Fatt; a non-positive
    // screen factor leaves 0.8.
    double f = Valore() / 100.0;
    if (fattoreSchermo > 0)
        f *= fattoreSchermo;
    opz.Fatt = float(f);
    opz.MemVid = CheMemVid->isChecked() ? 1 : 0;
}

int frmVStaPar::Valore() const { return -VsbProp->value(); }

void frmVStaPar::ImpostaValore(int valore) { VsbProp->setValue(-valore); }

QFont frmVStaPar::CarattereProva() const { return static_cast<CampioneTesto*>(PicProva)->Carattere(); }

void frmVStaPar::VsbProp_Change(int valore)
{
    LabProp->setText(QString::number(valore));
    static_cast<CampioneTesto*>(PicProva)->setValore(valore);
}

bool frmVStaPar::eventFilter(QObject* o, QEvent* e)
{
    // The double click is consumed here. ImpostaValore goes through the bar's signal, so the label
    // and the sample follow.
    if (o == LabProp && e->type() == QEvent::MouseButtonDblClick) {
        ImpostaValore(67);
        CheMemVid->setChecked(true);
        return true;
    }
    return QDialog::eventFilter(o, e);
}
