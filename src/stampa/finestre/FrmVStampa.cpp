/*
 * Shows a print job's pages one at a time as images in a top-level window, with arrows to move
 * between pages and a button to exit. setOgStampa binds a job and resets the counters. For each
 * composed page handed to PaginaComposta, the window draws the page and shows it. From the second
 * page on, it first blocks in a nested event loop (Continua) until the user asks for the next page
 * or exits. StampaFinita unbinds the job. When MemVid is 1, pages are kept as PNG files named from
 * m_base plus a three-digit page number, so the arrows can go back; closing the window deletes
 * them. g_anteprima tracks the one current window for AnteprimaCorrente and ScaricaAnteprima.
 * Disponi positions the page, the scroll bars and the button bar by hand, with no layout.
 */
#include "FrmVStampa.h"

#include "FinestraTelvar.h"

#include "Messaggi.h"
#include "OpzSta.h"
#include "PaginaStampa.h"
#include "Stampa.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTime>
#include <QToolButton>
#include <cmath>

namespace {
// A QPointer becomes null by itself when the window is deleted, which WA_DeleteOnClose does on
// close. The constructor sets it; the destructor and closeEvent clear it if it still points here.
QPointer<FrmVStampa> g_anteprima;

// The text of LabMsg doubles as the finished flag that imaMuovi_Click checks before asking for a
// new page.
const QString kTerminata = QStringLiteral("Stampa Terminata");
constexpr int kAltezzaTitolo = 40; // a window manager's title bar, before the window is shown
constexpr int kBordo = 8; // grey border around the paper

// The arrows of ImlFrecce: first, previous, next, last.
QIcon Freccia(int indice)
{
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 64, 128));
    const bool sinistra = indice <= 2;
    const bool barra = indice == 1 || indice == 4;
    QPolygonF t;
    if (sinistra)
        t << QPointF(16, 4) << QPointF(16, 18) << QPointF(6, 11);
    else
        t << QPointF(6, 4) << QPointF(6, 18) << QPointF(16, 11);
    if (barra) {
        t.translate(sinistra ? 2 : -2, 0);
        p.drawRect(sinistra ? QRectF(3, 4, 3, 14) : QRectF(16, 4, 3, 14));
    }
    p.drawPolygon(t);
    return QIcon(pm);
}

// Pads to at least three digits: 7 gives "007", while 1234 stays "1234".
QString TrePagine(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
} // namespace

FrmVStampa* AnteprimaCorrente() { return g_anteprima.data(); }

void ScaricaAnteprima()
{
    // Only a window with no job bound is closed; with a job, closeEvent would refuse anyway.
    if (g_anteprima && !g_anteprima->ogStampa())
        g_anteprima->close();
}

// Qt::Window makes it a separate top-level window even when it has a parent.
FrmVStampa::FrmVStampa(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmVStampa"));
    setWindowTitle(QStringLiteral("Visualizzazione Stampa"));
    setAttribute(Qt::WA_DeleteOnClose);

    PicPrinc = new QWidget(this);
    PicPrinc->setObjectName(QStringLiteral("PicPrinc"));
    PicPrinc->setAutoFillBackground(true);
    QPalette pal = PicPrinc->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    PicPrinc->setPalette(pal);
    PicSec = new QLabel(PicPrinc);
    PicSec->setObjectName(QStringLiteral("PicSec"));
    PicSec->setAutoFillBackground(true);
    QPalette bianco = PicSec->palette();
    bianco.setColor(QPalette::Window, Qt::white);
    PicSec->setPalette(bianco);
    PicSec->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    hscPosOri = new QScrollBar(Qt::Horizontal, this);
    hscPosOri->setObjectName(QStringLiteral("hscPosOri"));
    vscPosVert = new QScrollBar(Qt::Vertical, this);
    vscPosVert->setObjectName(QStringLiteral("vscPosVert"));
    // Both while dragging and on change.
    connect(hscPosOri, &QScrollBar::valueChanged, this, [this] { Disponi(); });
    connect(vscPosVert, &QScrollBar::valueChanged, this, [this] { Disponi(); });

    PicTasti = new QWidget(this);
    PicTasti->setObjectName(QStringLiteral("PicTasti"));
    auto* h = new QHBoxLayout(PicTasti);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(4);
    // Entry 0 is empty because the buttons use indexes 1 to 4; imaMuovi[0] is never created.
    const char* suggerimenti[] = { "", "Prima pagina", "Pagina precedente", "Pagina successiva", "Ultima pagina" };
    for (int i = 1; i <= 4; ++i) {
        imaMuovi[i] = new QToolButton(PicTasti);
        imaMuovi[i]->setObjectName(QStringLiteral("imaMuovi_%1").arg(i));
        imaMuovi[i]->setIcon(Freccia(i));
        imaMuovi[i]->setIconSize(QSize(22, 22));
        imaMuovi[i]->setAutoRaise(true);
        imaMuovi[i]->setToolTip(QString::fromUtf8(suggerimenti[i]));
        imaMuovi[i]->setFocusPolicy(Qt::NoFocus);
        connect(imaMuovi[i], &QToolButton::clicked, this, [this, i] { imaMuovi_Click(i); });
        h->addWidget(imaMuovi[i]);
    }
    h->addSpacing(12);
    labPage = new QLabel(QStringLiteral("Pag.000"), PicTasti);
    labPage->setObjectName(QStringLiteral("labPage"));
    // The minimum width is wide enough for a four-digit page number.
    labPage->setMinimumWidth(labPage->fontMetrics().horizontalAdvance(QStringLiteral("Pag.0000")));
    h->addWidget(labPage);
    h->addSpacing(12);
    LabMsg = new QLabel(PicTasti);
    LabMsg->setObjectName(QStringLiteral("LabMsg"));
    QFont fm = LabMsg->font();
    fm.setBold(true);
    LabMsg->setFont(fm);
    h->addWidget(LabMsg, 1);
    ComEsci = new QPushButton(QStringLiteral("&Esci"), PicTasti);
    ComEsci->setObjectName(QStringLiteral("ComEsci"));
    ComEsci->setMinimumWidth(90);
    connect(ComEsci, &QPushButton::clicked, this, [this] { ComEsci_Click(); });
    h->addWidget(ComEsci);

    Form_Load();
    // A newer preview takes the place of an older one in g_anteprima.
    g_anteprima = this;
}

FrmVStampa::~FrmVStampa()
{
    if (g_anteprima == this)
        g_anteprima = nullptr;
}

void FrmVStampa::Form_Load()
{
    PreparaFinestra(this, QStringLiteral("StaVid"));
    const QRect schermo = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The window is at most 900×1000, and smaller on a screen without room. Without a screen,
    // 1024×768 is assumed.
    resize(std::min(900, schermo.width() - 40), std::min(1000, schermo.height() - 60));
    obAttivo = true;
    SistImgFrecce();
}

void FrmVStampa::setOgStampa(Stampa* job)
{
    m_job = job;
    if (!job)
        return;
    m_messaggi = job->MessaggiStampa();
    // Files of two previews started in different minutes or seconds never meet.
    m_base = job->PrefissoLavoro() + job->NomeTerminale() + QTime::currentTime().toString(QStringLiteral("mmss"));
    // The job is told that page 1 is both current and requested and that nothing is saved. The
    // local counters stay at 0 until the first page arrives.
    job->setPaginaCorrente(1);
    job->setPaginaRichiesta(1);
    job->setUltimaPaginaSalvata(0);
    m_corrente = m_ultima = m_salvata = 0;
    m_terminata = false;
    LabMsg->clear();
    const OpzSta* opz = job->OpzioniStampa();
    // A missing record or a scale of zero or less draws pages at scale 1.
    m_fatt = opz && opz->Fatt > 0 ? opz->Fatt : 1.0;
    m_memoria = opz ? opz->MemVid == 1 : false;
    job->setMemoriaPagine(m_memoria);
    // Reads a page limit from the text of the option. An empty, non-numeric or non-positive value
    // gives 0, meaning no limit. Values above 32767 are capped, e.g. "40000" gives 32767.
    auto numero = [opz](const char* nome) -> qint16 {
        if (!opz)
            return 0;
        bool ok = false;
        const int n = opz->ValoreOpz(QString::fromLatin1(nome)).toString().trimmed().toInt(&ok);
        return ok && n > 0 ? qint16(std::min(n, 32767)) : qint16(0);
    };
    m_daPag = numero("PaginaDa");
    m_aPag = numero("PaginaA");
    MostraNumero(job->PaginaCorrente());
    SistImgFrecce();
    DimensionaSuPagina();
}

QSize FrmVStampa::DimensionePagina() const
{
    // The page on display decides the size. Before any page exists, the size is computed from the
    // job's paper in millimetres.
    if (!m_immagine.isNull())
        return m_immagine.size();
    if (!m_job)
        return {};
    // As the page's picture will be (its whole pixels rounded up).
    return QSize(int(std::ceil(m_job->LarghezzaPagina() * logicalDpiY() * m_fatt / 25.4)),
        int(std::min(std::ceil(m_job->AltezzaPagina() * logicalDpiY() * m_fatt / 25.4), double(LatoMassimoImmagine))));
}

void FrmVStampa::DimensionaSuPagina()
{
    const QSize pagina = DimensionePagina();
    // Nothing is done with neither a page nor a job.
    if (!pagina.isValid())
        return;
    const QRect schermo = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The frame the window manager adds: known once shown, else room for a title bar.
    const QSize cornice = isVisible() ? frameGeometry().size() - size() : QSize(0, kAltezzaTitolo);
    // The whole width of the page with its border and the vertical bar, so that a page needs
    // no sideways scrolling whenever the screen is wide enough; as tall as the screen allows.
    const int larghezza
        = std::min(pagina.width() + 2 * kBordo + vscPosVert->sizeHint().width(), schermo.width() - cornice.width());
    const int altezza = std::min(pagina.height() + 2 * kBordo + AltezzaTasti(), schermo.height() - cornice.height());
    resize(std::max(larghezza, minimumSizeHint().width()), altezza);
    // The window is centred horizontally within the screen and placed at its top. max(0, …) keeps
    // the left edge on screen when the window is as wide as the screen.
    move(schermo.left() + std::max(0, (schermo.width() - cornice.width() - width()) / 2), schermo.top());
}

void FrmVStampa::Continua()
{
    m_richiestaSuccessiva = false;
    // Each pass runs a local event loop that only RilasciaAttesa quits. m_attesa points to it just
    // while it runs, and the flags are checked again after each wake-up.
    while (!m_richiestaSuccessiva && !m_richiestaUscita) {
        QEventLoop attesa;
        m_attesa = &attesa;
        attesa.exec();
        m_attesa = nullptr;
    }
    // Clearing the exit request lets a later wait block again; after an exit, m_chiudiAllaFine
    // already stops further pages.
    m_richiestaUscita = false;
}

void FrmVStampa::RilasciaAttesa()
{
    if (m_attesa)
        m_attesa->quit();
}

int FrmVStampa::PrimaDelRange() const { return m_daPag > 0 ? m_daPag : 1; }

// The first page is shown at once. Each later page waits until the user presses "next" or exits,
// and the job and the flags are checked again after the wait, since either may have changed
// meanwhile.
void FrmVStampa::PaginaComposta(const PaginaStampa& pagina)
{
    if (!m_job)
        return;
    if (m_chiudiAllaFine || m_job->StampaFermata())
        return;
    if (m_ultima > 0) {
        Continua();
        if (m_chiudiAllaFine || !m_job || m_job->StampaFermata())
            return;
    }
    bool troncata = false;
    QImage img = ImmaginePagina(pagina, m_fatt, logicalDpiY(), &troncata);
    // Only the first cut page warns: m_avvisoAltezza is not reset when a job is bound.
    if (troncata && !m_avvisoAltezza) {
        m_avvisoAltezza = true;
        Avviso(QStringLiteral("La lunghezza del foglio può essere al massimo di %1 mm. (vedi parametri stampante "
                              "selezionata)")
                   .arg(QLocale(QLocale::Italian).toString(AltezzaMassimaMm(m_fatt, logicalDpiY()), 'f', 0)),
            StileMsg::Esclamativo, QStringLiteral("Stampa a video"));
    }
    // Pages are numbered in order of arrival, so the newest page is always the last one and the
    // current one.
    ++m_ultima;
    m_corrente = m_ultima;
    m_job->setPaginaCorrente(m_corrente);
    MostraImmagine(img);
    MostraNumero(m_corrente);
    SistImgFrecce();
    // The paper is known for sure with the first page.
    if (m_ultima == 1)
        DimensionaSuPagina();
    // The window shows itself on the first page if it is not visible yet.
    if (!isVisible())
        show();
}

void FrmVStampa::StampaFinita()
{
    m_terminata = true;
    LabMsg->setText(kTerminata);
    // With no job bound, closeEvent lets the window close. A close asked for earlier through
    // "Esci" happens now.
    m_job = nullptr;
    SistImgFrecce();
    if (m_chiudiAllaFine)
        close();
}

void FrmVStampa::MostraNumero(int pagina) { labPage->setText(QStringLiteral("Pag.") + TrePagine(pagina)); }

void FrmVStampa::MostraImmagine(const QImage& img)
{
    m_immagine = img;
    PicSec->setPixmap(QPixmap::fromImage(img));
    Disponi();
}

bool FrmVStampa::SalvaPagina(int pagina)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The name is the base, a dot and the three-digit page, the same one that CaricaPagina and
    // closeEvent look for.
    const QString nome = m_base + QLatin1Char('.') + TrePagine(pagina);
    QImageWriter w(nome, "png");
    // Black print on white: grey levels are enough, and a light compression keeps saving fast.
    w.setQuality(75);
    const bool ok = !m_immagine.isNull() && w.write(m_immagine.convertToFormat(QImage::Format_Grayscale8));
    QApplication::restoreOverrideCursor();
    // A failed write removes any partial file and turns page keeping off for the rest of the
    // preview.
    if (!ok) {
        QFile::remove(nome);
        MemoriaDisabilitata();
        return false;
    }
    // m_salvata holds the highest page saved, which imaMuovi_Click uses to avoid saving the newest
    // page twice.
    m_salvata = std::max(m_salvata, pagina);
    if (m_job)
        m_job->setUltimaPaginaSalvata(m_salvata);
    return true;
}

bool FrmVStampa::CaricaPagina(int pagina)
{
    const QString nome = m_base + QLatin1Char('.') + TrePagine(pagina);
    QImageReader r(nome, "png");
    // Zero removes the reader's allocation limit, so a large page image can be read back.
    r.setAllocationLimit(0);
    QImage img = r.read();
    if (img.isNull()) {
        ErrorePagine(53, QStringLiteral("pagina %1 non trovata: %2").arg(pagina).arg(r.errorString()));
        return false;
    }
    m_corrente = pagina;
    if (m_job)
        m_job->setPaginaCorrente(pagina);
    MostraImmagine(img);
    MostraNumero(pagina);
    return true;
}

void FrmVStampa::MemoriaDisabilitata()
{
    QApplication::restoreOverrideCursor();
    Avviso(QStringLiteral("Non c'è abbastanza memoria per memorizzare le pagine:\r\n"
                          "Provare con una dimensione di caratteri minore.\r\n"
                          "MEMORIZZAZIONE DISABILITATA"),
        StileMsg::Esclamativo, QStringLiteral("Visualizzazione Stampe"));
    m_memoria = false;
    if (m_job)
        m_job->setMemoriaPagine(false);
    // Only "next" stays enabled, since new pages can still be requested; going back needs the
    // stored pages.
    for (int i : { 1, 2, 4 })
        imaMuovi[i]->setEnabled(false);
    MostraNumero(m_corrente);
}

void FrmVStampa::ErrorePagine(int numero, const QString& testo)
{
    Avviso(QStringLiteral("Errore %1 in gestione pagine a video (%2)").arg(numero).arg(testo), StileMsg::Critico,
        QStringLiteral("Visualizzazione Stampe"));
}

void FrmVStampa::Avviso(const QString& testo, int stile, const QString& titolo)
{
    if (m_messaggi) {
        m_messaggi->MsgBox(testo, stile, titolo);
        return;
    }
    // Without the job's message service, a plain box is shown, with "\r\n" turned into "\n". The
    // Critico bit picks the critical icon; otherwise the warning icon is used.
    QMessageBox b(stile & StileMsg::Critico ? QMessageBox::Critical : QMessageBox::Warning, titolo,
        QString(testo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok, this);
    b.exec();
}

void FrmVStampa::imaMuovi_Click(int indice)
{
    // Each move starts at the top-left of the page.
    hscPosOri->setValue(0);
    vscPosVert->setValue(0);
    // The newest page is kept on disk before leaving it.
    if (m_memoria && m_corrente > 0 && m_corrente == m_ultima && m_salvata < m_corrente)
        SalvaPagina(m_corrente);
    switch (indice) {
    case 1:
        // Pages before PaginaDa are never reached: "first" loads PrimaDelRange() only if that page
        // has arrived and is not already shown.
        if (m_memoria && m_ultima >= PrimaDelRange() && m_corrente != PrimaDelRange())
            CaricaPagina(PrimaDelRange());
        break;
    case 2:
        if (m_memoria && m_corrente > PrimaDelRange())
            CaricaPagina(m_corrente - 1);
        break;
    case 3:
        // "Next" stops at PaginaA.
        if (m_aPag > 0 && m_corrente >= m_aPag)
            break;
        if (m_corrente < m_ultima) {
            if (m_memoria)
                CaricaPagina(m_corrente + 1);
        } else if (LabMsg->text() != kTerminata && m_job) {
            MostraNumero(m_corrente + 1);
            m_job->setPaginaRichiesta(m_corrente + 1);
            PicSec->clear();
            m_richiestaSuccessiva = true;
            RilasciaAttesa();
        }
        break;
    case 4:
        if (m_memoria && m_corrente < m_ultima)
            CaricaPagina(m_ultima);
        break;
    default:
        break;
    }
    SistImgFrecce();
}

// Example: page keeping on, range 3 to 5, current page 3, last page 4. "First" and "previous" are
// off because 3 is not above 3, while "next" and "last" are on.
void FrmVStampa::SistImgFrecce()
{
    const bool prima = m_memoria && m_corrente > PrimaDelRange() && m_ultima >= PrimaDelRange();
    const bool fineRange = m_aPag > 0 && m_corrente >= m_aPag;
    const bool avanti = !fineRange && ((m_memoria && m_corrente < m_ultima) || (!m_terminata && m_job));
    imaMuovi[1]->setEnabled(prima);
    imaMuovi[2]->setEnabled(prima);
    imaMuovi[3]->setEnabled(avanti);
    imaMuovi[4]->setEnabled(m_memoria && m_corrente < m_ultima);
}

void FrmVStampa::ComEsci_Click()
{
    if (m_job) {
        // While a job is bound, the job is asked to stop with code 2 and any waiting is released.
        // The window closes later, in StampaFinita.
        m_job->setInterrompiStampa(2);
        m_richiestaUscita = true;
        m_chiudiAllaFine = true;
        RilasciaAttesa();
        return;
    }
    close();
}

void FrmVStampa::closeEvent(QCloseEvent* e)
{
    // A window bound to a job cannot close; the close is ignored after the message.
    if (m_job) {
        Avviso(QStringLiteral("Stampa ancora attiva\r\nNon si puo' uscire"), StileMsg::Critico,
            QStringLiteral("Visualizzazione Stampe"));
        e->ignore();
        return;
    }
    obAttivo = false;
    // Every page file of this preview goes.
    if (!m_base.isEmpty()) {
        const QFileInfo fi(m_base);
        QDir dir = fi.absoluteDir();
        // Matches every file named as the base followed by a dot in the base's folder, i.e. every
        // stored page of this preview.
        const QStringList file = dir.entryList({ fi.fileName() + QStringLiteral(".*") }, QDir::Files);
        for (const QString& f : file)
            if (!dir.remove(f))
                ErrorePagine(75, QStringLiteral("impossibile eliminare %1").arg(dir.filePath(f)));
    }
    if (g_anteprima == this)
        g_anteprima = nullptr;
    e->accept();
}

void FrmVStampa::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Disponi();
}

// The button bar as tall as its buttons ask, fonts scaled with the window.
int FrmVStampa::AltezzaTasti() const { return std::max(44, PicTasti->sizeHint().height()); }

void FrmVStampa::Disponi()
{
    // The button bar takes the bottom of the window, and the rest is the viewport for the page.
    const int w = width(), h = height() - AltezzaTasti();
    PicTasti->setGeometry(0, h, w, AltezzaTasti());
    const QSize pagina = DimensionePagina();
    const QSize carta = pagina.isValid() ? pagina + QSize(2 * kBordo, 2 * kBordo) : QSize(0, 0);
    const int spessoreV = vscPosVert->sizeHint().width(), spessoreH = hscPosOri->sizeHint().height();
    // A bar takes room from the viewport, which may call for the other bar.
    bool barraV = carta.height() > h, barraH = carta.width() > w;
    // Example with a 17-pixel bar: paper 790 wide in a window 800 wide, but taller than the
    // viewport. The vertical bar is needed, and 790 > 800−17, so the horizontal bar is needed too.
    barraV = carta.height() > h - (barraH ? spessoreH : 0);
    barraH = carta.width() > w - (barraV ? spessoreV : 0);
    const int vw = w - (barraV ? spessoreV : 0), vh = h - (barraH ? spessoreH : 0);
    PicPrinc->setGeometry(0, 0, vw, vh);
    hscPosOri->setVisible(barraH);
    vscPosVert->setVisible(barraV);
    {
        // setRange can clamp a bar's value and emit valueChanged, which would call Disponi again
        // from inside itself.
        const QSignalBlocker b1(hscPosOri), b2(vscPosVert);
        hscPosOri->setGeometry(0, vh, vw, spessoreH);
        hscPosOri->setRange(0, barraH ? carta.width() - vw : 0);
        hscPosOri->setPageStep(vw);
        hscPosOri->setSingleStep(20);
        vscPosVert->setGeometry(vw, 0, spessoreV, vh);
        vscPosVert->setRange(0, barraV ? carta.height() - vh : 0);
        vscPosVert->setPageStep(vh);
        vscPosVert->setSingleStep(20);
    }
    // With a bar, the page moves by the scroll value. Without one, it is centred horizontally, at
    // least kBordo from the left, and its top sits at kBordo.
    const int x = barraH ? kBordo - hscPosOri->value() : std::max(kBordo, (vw - pagina.width()) / 2);
    const int y = barraV ? kBordo - vscPosVert->value() : kBordo;
    PicSec->setGeometry(x, y, pagina.width(), pagina.height());
}
