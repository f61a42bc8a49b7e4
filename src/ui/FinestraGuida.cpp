/*
 * The help window and its page viewer, both working over one FileChm. BrowserChm answers every
 * resource request of the QTextBrowser from the open help file, resolving each link against the
 * page shown, and hands web and mail links to the desktop. FinestraGuida fills the contents tree
 * and the index list from the file's sitemaps, opens topics by path or by context number, and
 * keeps the contents selection on the page shown. Because the browser holds a plain pointer to the
 * FileChm owned by the window, Apri detaches it before the old file is destroyed.
 */
#include "FinestraGuida.h"

#include "FileChm.h"
#include "Gen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data roles: kArgomento holds the topic path of an entry, kNome the bare index name without
// the indentation, which is what the index search compares.
constexpr int kArgomento = Qt::UserRole;
constexpr int kNome = Qt::UserRole + 1;

// Page text from raw bytes: a charset declared in the HTML is used unless it is Latin-1; Latin-1
// or no declaration goes to strict UTF-8, and on any UTF-8 error the bytes are read as
// Windows-1252.
QString Html(const QByteArray& dati)
{
    if (const auto codifica = QStringConverter::encodingForHtml(dati);
        codifica && *codifica != QStringConverter::Latin1) {
        QStringDecoder d(*codifica);
        return d.decode(dati);
    }
    // A fresh stateless decoder, so hasError afterwards reports on these bytes alone.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString t = utf8.decode(dati);
    return utf8.hasError() ? Gen::DecodificaWindows1252(dati) : t;
}

// A link of a page as a path of the help file (with its anchor).
QUrl Interno(const QUrl& base, const QUrl& link)
{
    // A link with "::" keeps only what follows it, with a leading slash added:
    // "other.chm::page.htm" gives "/page.htm", which is then read from the file already open, not
    // from the named one.
    QString s = link.toString();
    const qsizetype doppi = s.indexOf(QLatin1String("::"));
    if (doppi >= 0)
        return QUrl(
            s.mid(doppi + 2).startsWith(QLatin1Char('/')) ? s.mid(doppi + 2) : QLatin1Char('/') + s.mid(doppi + 2));
    // Absolute paths and anchor-only links come back unchanged; a relative link is resolved
    // against the page shown, so "b.htm" from "/dir/a.htm" becomes "/dir/b.htm".
    return link.path().startsWith(QLatin1Char('/')) || link.path().isEmpty() ? link : base.resolved(link);
}
} // namespace

BrowserChm::BrowserChm(QWidget* parent)
    : QTextBrowser(parent)
{
    // Clicks are not followed by QTextBrowser itself; Collegamento decides where each one goes.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &BrowserChm::Collegamento);
}

// Pages, stylesheets and images of the document all come through here. A null QVariant, returned
// when no file is set or the path is not in it, is what QTextBrowser treats as a missing resource.
QVariant BrowserChm::loadResource(int tipo, const QUrl& nome)
{
    if (!m_chm)
        return {};
    const QUrl url = Interno(source(), nome);
    const auto dati = m_chm->Leggi(url.path());
    if (!dati)
        return {};
    // HTML and stylesheets go back as text, images as a decoded QImage, any other type as the raw
    // bytes.
    if (tipo == QTextDocument::HtmlResource || tipo == QTextDocument::StyleSheetResource)
        return Html(*dati);
    if (tipo == QTextDocument::ImageResource)
        return QImage::fromData(*dati);
    return *dati;
}

// Web and mail links open outside the help; "#name" alone scrolls the current page; any other link
// becomes the new source, which adds it to the back/forward history.
void BrowserChm::Collegamento(const QUrl& url)
{
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String("http") || schema == QLatin1String("https") || schema == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
        return;
    }
    if (url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    setSource(Interno(source(), url));
}

// The widgets are public members. The back and forward buttons follow the browser's history
// availability, and every page change reselects the contents entry. In the index, typing selects
// the first match and Enter opens the current item.
FinestraGuida::FinestraGuida(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FinestraGuida"));
    setWindowTitle(QStringLiteral("Guida"));
    setProperty("occupata", false);

    indietro = new QToolButton(this);
    indietro->setObjectName(QStringLiteral("ComIndietro"));
    indietro->setText(QStringLiteral("< Indietro"));
    indietro->setEnabled(false);
    avanti = new QToolButton(this);
    avanti->setObjectName(QStringLiteral("ComAvanti"));
    avanti->setText(QStringLiteral("Avanti >"));
    avanti->setEnabled(false);

    schede = new QTabWidget(this);
    sommario = new QTreeWidget;
    sommario->setObjectName(QStringLiteral("TreeSommario"));
    sommario->setHeaderHidden(true);
    schede->addTab(sommario, QStringLiteral("Sommario"));

    auto* paginaIndice = new QWidget;
    auto* li = new QVBoxLayout(paginaIndice);
    li->setContentsMargins(4, 6, 4, 4);
    auto* etichetta = new QLabel(QStringLiteral("Digitare la parola chiave da trovare:"), paginaIndice);
    cercaIndice = new QLineEdit(paginaIndice);
    cercaIndice->setObjectName(QStringLiteral("TxtCercaIndice"));
    etichetta->setBuddy(cercaIndice);
    indice = new QListWidget(paginaIndice);
    indice->setObjectName(QStringLiteral("LstIndice"));
    li->addWidget(etichetta);
    li->addWidget(cercaIndice);
    li->addWidget(indice, 1);
    schede->addTab(paginaIndice, QStringLiteral("Indice"));

    pagina = new BrowserChm;
    pagina->setObjectName(QStringLiteral("Pagina"));
    avviso = new QLabel;
    avviso->setObjectName(QStringLiteral("LabAvviso"));
    avviso->setWordWrap(true);
    avviso->setFrameShape(QFrame::StyledPanel);
    avviso->setMargin(6);
    avviso->hide();

    auto* destra = new QWidget;
    auto* ld = new QVBoxLayout(destra);
    ld->setContentsMargins(0, 0, 0, 0);
    ld->addWidget(avviso);
    ld->addWidget(pagina, 1);

    auto* divisore = new QSplitter(this);
    divisore->addWidget(schede);
    divisore->addWidget(destra);
    divisore->setStretchFactor(1, 1);
    divisore->setSizes({ 240, 560 });

    auto* barra = new QHBoxLayout;
    barra->addWidget(indietro);
    barra->addWidget(avanti);
    barra->addStretch();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addLayout(barra);
    v->addWidget(divisore, 1);
    resize(820, 560);

    connect(indietro, &QToolButton::clicked, pagina, &QTextBrowser::backward);
    connect(avanti, &QToolButton::clicked, pagina, &QTextBrowser::forward);
    connect(pagina, &QTextBrowser::backwardAvailable, indietro, &QWidget::setEnabled);
    connect(pagina, &QTextBrowser::forwardAvailable, avanti, &QWidget::setEnabled);
    connect(pagina, &QTextBrowser::sourceChanged, this, &FinestraGuida::SelezionaNelSommario);
    connect(sommario, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem* it) { MostraArgomento(it->data(0, kArgomento).toString()); });
    connect(sommario, &QTreeWidget::itemActivated, this,
        [this](QTreeWidgetItem* it) { MostraArgomento(it->data(0, kArgomento).toString()); });
    connect(cercaIndice, &QLineEdit::textEdited, this, &FinestraGuida::CercaNellIndice);
    connect(cercaIndice, &QLineEdit::returnPressed, this, [this] {
        if (QListWidgetItem* it = indice->currentItem())
            MostraArgomento(it->data(kArgomento).toString());
    });
    connect(indice, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* it) { MostraArgomento(it->data(kArgomento).toString()); });
}

FinestraGuida::~FinestraGuida() = default;

// The same absolute path that is already open keeps the page and history as they are.
bool FinestraGuida::Apri(const QString& file)
{
    const QString assoluto = QFileInfo(file).absoluteFilePath();
    if (m_chm && m_chm->Aperto() && m_chm->Percorso() == assoluto)
        return true;
    // The browser is detached and cleared before make_unique replaces the old FileChm, so it never
    // holds a pointer to a destroyed file.
    pagina->ImpostaFile(nullptr);
    pagina->clear();
    pagina->clearHistory();
    m_chm = std::make_unique<FileChm>(assoluto);
    pagina->ImpostaFile(m_chm.get());
    // Riempi runs before the open check, so the old file's entries are cleared whether the new
    // file opened or not.
    Riempi();
    if (!m_chm->Aperto()) {
        setWindowTitle(QStringLiteral("Guida"));
        MostraAvviso(QStringLiteral("Il file della guida \"%1\" non è una guida in formato CHM leggibile.").arg(file));
        return false;
    }
    MostraAvviso({});
    setWindowTitle(m_chm->Titolo().isEmpty() ? QStringLiteral("Guida") : m_chm->Titolo());
    return true;
}

// The flat, depth-tagged sitemap becomes a tree. genitori holds the last item at each depth; an
// entry of depth L cuts it to L items and goes under the last one. Depths 0,1,1,0 give A, A>B,
// A>C, D. Only the first topic of an entry is kept, and an entry with none gets an empty path,
// which MostraArgomento refuses.
void FinestraGuida::Riempi()
{
    sommario->clear();
    indice->clear();
    cercaIndice->clear();
    if (!m_chm)
        return;
    QList<QTreeWidgetItem*> genitori;
    for (const VoceGuida& v : m_chm->Sommario()) {
        while (genitori.size() > v.livello)
            genitori.removeLast();
        auto* it = genitori.isEmpty() ? new QTreeWidgetItem(sommario) : new QTreeWidgetItem(genitori.last());
        it->setText(0, v.nome);
        it->setData(0, kArgomento, v.argomenti.value(0));
        genitori << it;
    }
    sommario->expandAll();
    for (const VoceGuida& v : m_chm->Indice()) {
        // The index stays a flat list; depth shows as four spaces per level in front of the name.
        auto* it = new QListWidgetItem(QString(v.livello * 4, QLatin1Char(' ')) + v.nome, indice);
        it->setData(kArgomento, v.argomenti.value(0));
        it->setData(kNome, v.nome);
    }
}

void FinestraGuida::MostraAvviso(const QString& testo)
{
    avviso->setText(testo);
    avviso->setVisible(!testo.isEmpty());
}

// Empty whenever the notice label is hidden.
QString FinestraGuida::Avviso() const { return avviso->isVisible() ? avviso->text() : QString(); }

// The default topic is loaded only while nothing is shown, so switching tabs keeps the current
// page.
void FinestraGuida::PrimaPagina()
{
    if (m_chm && pagina->source().isEmpty() && !m_chm->ArgomentoIniziale().isEmpty())
        pagina->setSource(QUrl(m_chm->ArgomentoIniziale()));
}

void FinestraGuida::MostraSommario()
{
    schede->setCurrentIndex(0);
    PrimaPagina();
}

void FinestraGuida::MostraIndice()
{
    schede->setCurrentIndex(1);
    PrimaPagina();
    cercaIndice->setFocus();
}

// A missing file or an unknown number shows the contents tab and then the notice; MostraSommario
// goes first so it can load the default page behind the notice.
bool FinestraGuida::MostraContesto(quint32 contesto)
{
    const QString argomento = m_chm ? m_chm->Argomento(contesto) : QString();
    if (argomento.isEmpty()) {
        MostraSommario();
        MostraAvviso(QStringLiteral("La guida non ha un argomento per il contesto %1.").arg(contesto));
        return false;
    }
    return MostraArgomento(argomento);
}

// "page.htm" becomes "/page.htm". The path, without any "#anchor", is checked first, so a missing
// topic leaves the current page in place and only shows a notice; success clears any notice.
bool FinestraGuida::MostraArgomento(const QString& interno)
{
    if (!m_chm || interno.isEmpty())
        return false;
    const QUrl url(interno.startsWith(QLatin1Char('/')) ? interno : QLatin1Char('/') + interno);
    if (!m_chm->Esiste(url.path())) {
        MostraAvviso(QStringLiteral("L'argomento \"%1\" non è nella guida.").arg(url.path()));
        return false;
    }
    MostraAvviso({});
    pagina->setSource(url);
    return true;
}

QString FinestraGuida::ArgomentoCorrente() const { return pagina->source().path(); }

// The list is scanned in order, and the first entry whose bare name starts with the trimmed text,
// ignoring case, is made current and scrolled to the top. Blank text or no match leaves the
// selection alone.
void FinestraGuida::CercaNellIndice(const QString& testo)
{
    const QString cercato = testo.trimmed();
    if (cercato.isEmpty())
        return;
    for (int i = 0; i < indice->count(); ++i) {
        QListWidgetItem* it = indice->item(i);
        if (it->data(kNome).toString().startsWith(cercato, Qt::CaseInsensitive)) {
            indice->setCurrentItem(it);
            indice->scrollToItem(it, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// Only paths are compared, ignoring case, so anchors do not matter; the first match in the tree's
// iteration order wins. The tree's signals are blocked while its current item changes; a page with
// no entry leaves the selection as it was.
void FinestraGuida::SelezionaNelSommario(const QUrl& url)
{
    const QString percorso = url.path();
    for (QTreeWidgetItemIterator it(sommario); *it; ++it) {
        if (QUrl((*it)->data(0, kArgomento).toString()).path().compare(percorso, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker blocca(sommario);
            sommario->setCurrentItem(*it);
            return;
        }
    }
}
