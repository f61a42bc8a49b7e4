/*
 * A small dialog shown while a print job runs. It has a bold title, a page counter that starts
 * hidden, and a button that only sets the attached job's interrupt flag. The caller attaches the
 * job with ImpostaStampa, shows the window with Mostra, updates it with ImpostaTitolo and
 * ImpostaPagina, and detaches with Chiudi.
 */
#include "frmStampaInCorso.h"

#include "Stampa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmStampaInCorso::frmStampaInCorso(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Stampa ordini in corso"));
    setObjectName(QStringLiteral("frmStampaInCorso"));
    auto* v = new QVBoxLayout(this);
    m_lblStamp = new QLabel(QStringLiteral("Stampa in corso"), this);
    m_lblStamp->setObjectName(QStringLiteral("lblStamp"));
    m_lblStamp->setAlignment(Qt::AlignCenter);
    QFont f = m_lblStamp->font();
    f.setBold(true);
    m_lblStamp->setFont(f);
    v->addWidget(m_lblStamp);
    auto* h = new QHBoxLayout;
    h->addStretch();
    m_lblPrePag = new QLabel(QStringLiteral("Pagina:"), this);
    m_lblPrePag->setObjectName(QStringLiteral("LblPrePag"));
    m_lblPag = new QLabel(QStringLiteral("000"), this);
    m_lblPag->setObjectName(QStringLiteral("LblPag"));
    h->addWidget(m_lblPrePag);
    h->addWidget(m_lblPag);
    h->addStretch();
    v->addLayout(h);
    m_comStampa = new QPushButton(QStringLiteral("Interrompi la stampa"), this);
    m_comStampa->setObjectName(QStringLiteral("ComSTampa"));
    v->addWidget(m_comStampa, 0, Qt::AlignCenter);
    connect(m_comStampa, &QPushButton::clicked, this, [this] { ComSTampa_Click(); });
    // The page labels start hidden; MostraEtichettePagina shows them for jobs that report pages.
    m_lblPrePag->setVisible(false);
    m_lblPag->setVisible(false);
    setMinimumWidth(360);
}

frmStampaInCorso::~frmStampaInCorso() { m_stampa = nullptr; }

void frmStampaInCorso::ImpostaTitolo(const QString& titolo)
{
    setWindowTitle(titolo);
    m_lblStamp->setText(titolo);
}

void frmStampaInCorso::MostraEtichettePagina(bool visibili)
{
    m_lblPrePag->setVisible(visibili);
    m_lblPag->setVisible(visibili);
}

void frmStampaInCorso::ImpostaPagina(const QString& testo) { m_lblPag->setText(testo); }

void frmStampaInCorso::ImpostaStampa(Stampa* job) { m_stampa = job; }

void frmStampaInCorso::Mostra()
{
    show();
    raise();
}

void frmStampaInCorso::Chiudi()
{
    // Dropping the job pointer makes a later click on the button do nothing.
    m_stampa = nullptr;
    hide();
}

void frmStampaInCorso::ComSTampa_Click()
{
    // With no job attached the click is ignored; otherwise it only raises the flag.
    if (m_stampa)
        m_stampa->setInterrompiStampa(1);
}
