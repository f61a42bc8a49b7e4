#include "frmMsgCom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
bool g_aperto = false;
constexpr int kMargine = 12; // pixels around the text and the buttons
constexpr int kSpazio = 8; // pixels between the buttons
constexpr int larghezzaBottone = 1215; // twips, the designed button width
constexpr int altezzaBottone = 375; // twips
} // namespace

frmMsgCom::frmMsgCom(std::function<void()> segnale, QWidget* parent)
    : QDialog(parent)
    , m_segnale(std::move(segnale))
{
    setObjectName(QStringLiteral("frmMsgCom"));
    setWindowTitle(QStringLiteral("Richiesta Comando"));
    setModal(true);
    LabMessaggio = new QLabel(this);
    LabMessaggio->setObjectName(QStringLiteral("LabMessaggio"));
    LabMessaggio->setTextFormat(Qt::PlainText);
    LabMessaggio->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtMessaggio = new QPlainTextEdit(this);
    txtMessaggio->setObjectName(QStringLiteral("txtMessaggio"));
    txtMessaggio->setReadOnly(true);
    txtMessaggio->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMessaggio->hide();
    // The designed size, kept inside the screen by the scaling before the message is laid out.
    resize(Twip(6000), Twip(2400));
    auto* primo = new QPushButton(this);
    primo->setObjectName(QStringLiteral("ComEsegui_0"));
    ComEsegui.append(primo);
    connect(primo, &QPushButton::clicked, this, [this] { ComEsegui_Click(0); });
}

frmMsgCom::~frmMsgCom() = default;

bool frmMsgCom::Aperto() { return g_aperto; }

// The window's screen factor (set by the scaling when the window is prepared), 1 without one.
double frmMsgCom::Fattore() const
{
    const double f = property("odRisVidVal").toDouble();
    return f > 0 ? f : 1.0;
}

int frmMsgCom::Twip(double twip) const { return qRound(twip * logicalDpiX() / 1440.0 * Fattore()); }

int frmMsgCom::msgCom(const QString& psLabel, const QString& psCom1, const std::optional<QString>& pvCom2,
    const std::optional<QString>& pvCom3, const std::optional<QString>& pvTitolo, int piLargForm, bool pbSuona,
    int piLatiForm, std::optional<double> pvFontSize, int piComDefault, std::optional<double> pvWidthCom,
    bool pbSempreTxt)
{
    if (g_aperto)
        return 0;
    g_aperto = true;
    struct Chiudi {
        ~Chiudi() { g_aperto = false; }
    } chiudi;

    setWindowTitle(pvTitolo.value_or(QApplication::applicationDisplayName()));
    ComEsegui[0]->setText(psCom1);
    for (const auto& c : { pvCom2, pvCom3 }) {
        if (!c)
            break;
        auto* b = new QPushButton(*c, this);
        const int indice = int(ComEsegui.size());
        b->setObjectName(QStringLiteral("ComEsegui_%1").arg(indice));
        connect(b, &QPushButton::clicked, this, [this, indice] { ComEsegui_Click(indice); });
        ComEsegui.append(b);
    }
    // Enter and Escape: with two buttons or one, button 1 is the default and button 2 cancels;
    // with three neither (Enter presses the button that has the focus).
    if (ComEsegui.size() < 3) {
        ComEsegui[0]->setDefault(true);
        if (ComEsegui.size() == 2)
            m_annulla = ComEsegui[1];
    }
    if (pvFontSize && *pvFontSize > 0) {
        QFont f = LabMessaggio->font();
        f.setPointSizeF(*pvFontSize);
        LabMessaggio->setFont(f);
        txtMessaggio->setFont(f);
    }
    Disponi(psLabel, piLargForm, piLatiForm, pvWidthCom, pbSempreTxt);

    if (pbSuona && m_segnale)
        m_segnale();

    // The pointer is normal while the question waits (the caller may have set the hourglass).
    const bool cursoreCambiato
        = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() != Qt::ArrowCursor;
    if (cursoreCambiato)
        QApplication::setOverrideCursor(Qt::ArrowCursor);

    m_primoFuoco = piComDefault >= 1 && piComDefault <= ComEsegui.size() ? ComEsegui[piComDefault - 1] : ComEsegui[0];
    QTimer::singleShot(0, m_primoFuoco, [b = m_primoFuoco] { b->setFocus(Qt::TabFocusReason); });
    m_primoFuoco->setFocus();
    txtComRit = 0;
    exec();

    if (cursoreCambiato)
        QApplication::restoreOverrideCursor();
    return txtComRit;
}

void frmMsgCom::Disponi(
    const QString& testo, int piLargForm, int piLatiForm, std::optional<double> pvWidthCom, bool pbSempreTxt)
{
    const int margine = qRound(kMargine * Fattore());
    const int spazio = qRound(kSpazio * Fattore());
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = schermo->availableGeometry();
    const int larghezzaMax = std::max(200, area.width() * std::clamp(piLargForm, 10, 100) / 100);
    const int altezzaMax = area.height() * 9 / 10;

    // Buttons: button 1 may have its own width; the row needs the widths plus 400 twips.
    int larghezzaRiga = Twip(400);
    const int hBottone = std::max(Twip(altezzaBottone), ComEsegui[0]->sizeHint().height());
    for (int i = 0; i < ComEsegui.size(); ++i) {
        int w = i == 0 && pvWidthCom && *pvWidthCom > 0
            ? Twip(*pvWidthCom)
            : std::max(Twip(larghezzaBottone), ComEsegui[i]->sizeHint().width());
        ComEsegui[i]->resize(w, hBottone);
        larghezzaRiga += w + (i ? spazio : 0);
    }

    const QFontMetrics fm(LabMessaggio->font());
    const QRect misura = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextExpandTabs, testo);
    const int interna = larghezzaMax - 2 * margine;
    const int altezzaTestoMax = altezzaMax - hBottone - 3 * margine;
    int larghezzaTesto = misura.width() + Twip(piLatiForm);
    int altezzaTesto = misura.height();
    bool usaCasella = pbSempreTxt;
    LabMessaggio->setWordWrap(false);
    if (larghezzaTesto > interna) {
        larghezzaTesto = interna;
        LabMessaggio->setWordWrap(true);
        altezzaTesto
            = fm.boundingRect(QRect(0, 0, interna, 1000000), Qt::TextWordWrap | Qt::TextExpandTabs, testo).height();
    }
    if (altezzaTesto > altezzaTestoMax)
        usaCasella = true;

    int larghezza = std::min(larghezzaMax, std::max(larghezzaTesto, larghezzaRiga) + 2 * margine);
    if (usaCasella) {
        larghezza = larghezzaMax;
        altezzaTesto = std::min(altezzaTestoMax, std::max(altezzaTesto + 2 * fm.lineSpacing(), fm.lineSpacing() * 6));
        LabMessaggio->hide();
        txtMessaggio->setPlainText(testo);
        txtMessaggio->setGeometry(margine, margine, larghezza - 2 * margine, altezzaTesto);
        txtMessaggio->show();
    } else {
        LabMessaggio->setText(testo);
        LabMessaggio->setGeometry(margine, margine, larghezza - 2 * margine, altezzaTesto);
        LabMessaggio->show();
        txtMessaggio->hide();
    }

    // One row of buttons under the text, centred.
    int x = (larghezza - (larghezzaRiga - Twip(400))) / 2;
    const int y = margine + altezzaTesto + margine;
    for (QPushButton* b : std::as_const(ComEsegui)) {
        b->move(std::max(margine, x), y);
        b->show();
        x += b->width() + spazio;
    }
    setFixedSize(larghezza, y + hBottone + margine);
    move(area.center() - rect().center());
}

void frmMsgCom::ComEsegui_Click(int indice)
{
    txtComRit = indice + 1;
    hide();
    done(QDialog::Accepted);
}

// Escape (and the window's close box) press the cancel button when there is one; otherwise
// the question stays until a button is pressed.
void frmMsgCom::reject()
{
    if (m_annulla)
        m_annulla->click();
}

void frmMsgCom::closeEvent(QCloseEvent* e)
{
    if (txtComRit == 0 && isVisible()) {
        e->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(e);
}
