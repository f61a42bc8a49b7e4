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
// The sample text, in Arial at the chosen size.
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
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(std::max(1.0, m_valore / 100.0 * 10));
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetrics fm(f);
        int y = 6 + fm.ascent();
        for (const char* riga :
            { "Testo di Prova. Grandezza dei Caratteri in stampa, ", "usando come Font base Arial di grandezza 10 " }) {
            p.drawText(6, y, QString::fromUtf8(riga));
            y += fm.lineSpacing();
        }
    }

private:
    int m_valore = 100;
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
    VsbProp = new QScrollBar(Qt::Vertical, this);
    VsbProp->setObjectName(QStringLiteral("VsbProp"));
    VsbProp->setRange(20, 300);
    VsbProp->setSingleStep(1);
    VsbProp->setPageStep(10);
    VsbProp->setInvertedAppearance(true);
    VsbProp->setMinimumHeight(180);
    riga->addWidget(VsbProp);
    auto* prova = new CampioneTesto(this);
    prova->setObjectName(QStringLiteral("PicProva"));
    prova->setMinimumSize(560, 180);
    PicProva = prova;
    riga->addWidget(PicProva, 1);
    v->addLayout(riga);
    auto* tasti = new QHBoxLayout;
    tasti->addStretch();
    ComOk = new QPushButton(QStringLiteral("OK"), this);
    ComOk->setObjectName(QStringLiteral("ComOk"));
    ComOk->setDefault(true);
    ComOk->setMinimumWidth(90);
    tasti->addWidget(ComOk);
    v->addLayout(tasti);
    connect(VsbProp, &QScrollBar::valueChanged, this, &frmVStaPar::VsbProp_Change);
    // OK hides the window; the caller then stores the values.
    connect(ComOk, &QPushButton::clicked, this, &QDialog::accept);
    Form_Load();
}

void frmVStaPar::Form_Load()
{
    PreparaFinestra(this, QStringLiteral("StaVid"));
    VsbProp_Change(VsbProp->value());
}

void frmVStaPar::Carica(OpzSta& opz, double fattoreSchermo)
{
    if (opz.Fatt == 0)
        opz.Fatt = 1;
    double f = opz.Fatt;
    if (fattoreSchermo > 0)
        f /= fattoreSchermo;
    VsbProp->setValue(int(std::lround(f * 100)));
    VsbProp_Change(VsbProp->value());
    CheMemVid->setChecked(opz.MemVid == 1);
}

void frmVStaPar::Salva(OpzSta& opz, double fattoreSchermo) const
{
    double f = VsbProp->value() / 100.0;
    if (fattoreSchermo > 0)
        f *= fattoreSchermo;
    opz.Fatt = float(f);
    opz.MemVid = CheMemVid->isChecked() ? 1 : 0;
}

int frmVStaPar::Valore() const { return VsbProp->value(); }

void frmVStaPar::VsbProp_Change(int valore)
{
    LabProp->setText(QString::number(valore));
    static_cast<CampioneTesto*>(PicProva)->setValore(valore);
}

bool frmVStaPar::eventFilter(QObject* o, QEvent* e)
{
    if (o == LabProp && e->type() == QEvent::MouseButtonDblClick) {
        VsbProp->setValue(67);
        CheMemVid->setChecked(true);
        return true;
    }
    return QDialog::eventFilter(o, e);
}
