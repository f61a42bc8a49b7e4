/*
 * Provides the print-in-progress window and the email login prompt. The window shows a title and,
 * when asked, a page number, and its button asks the linked job to stop. The job is held as a
 * plain pointer: ImpostaStampa sets it, while Chiudi and the destructor clear it, so the button
 * does nothing once the window is detached. Collega installs into the print context a factory for
 * these windows (unless one is already set) and a login prompt whose parent widget is tracked by a
 * QPointer.
 */
#include "frmStampaInCorso.h"

#include "FinestraTelvar.h"

#include "ContestoStampa.h"
#include "Stampa.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>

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
    // The page labels start hidden, and MostraEtichettePagina shows them.
    m_lblPrePag->setVisible(false);
    m_lblPag->setVisible(false);
    setMinimumWidth(360);
    // The logo, when there is one, keeps its designed size.
    PreparaFinestra(this, QStringLiteral("StaVid"), { { QStringLiteral("imgLogo"), -1, 2 } });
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
    m_stampa = nullptr;
    // The window is hidden, not destroyed, so the same one can be shown again with another job.
    hide();
}

void frmStampaInCorso::ComSTampa_Click()
{
    // Without a linked job, that is before ImpostaStampa or after Chiudi, the click does nothing.
    if (m_stampa)
        m_stampa->setInterrompiStampa(1);
}

bool frmStampaInCorso::ChiediEmailLogPwd(QString& login, QString& password)
{
    // While this window is hidden, the prompt opens over its parent instead.
    return ChiediLoginEmail(isVisible() ? this : parentWidget(), login, password);
}

bool frmStampaInCorso::ChiediLoginEmail(QWidget* parent, QString& login, QString& password)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("DlgLoginEmail"));
    d.setWindowTitle(QStringLiteral("Dati per l'invio dell'email"));
    auto* f = new QFormLayout(&d);
    auto* l = new QLineEdit(login, &d);
    l->setObjectName(QStringLiteral("TxtLoginEmail"));
    auto* p = new QLineEdit(&d);
    p->setObjectName(QStringLiteral("TxtPwdEmail"));
    p->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Login Email"), l);
    f->addRow(QStringLiteral("Pwd Email"), p);
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    b->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Annulla"));
    QObject::connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    f->addRow(b);
    d.setMinimumWidth(340);
    // Scaled as the print-in-progress window that asks.
    PreparaFinestra(&d, QStringLiteral("StaVid"));
    // When a login is already known, the cursor starts in the password field.
    if (!login.isEmpty())
        p->setFocus();
    if (d.exec() != QDialog::Accepted)
        return false;
    // The login is trimmed and the password is kept exactly as typed; on cancel both arguments
    // stay unchanged.
    login = l->text().trimmed();
    password = p->text();
    return true;
}

void frmStampaInCorso::Collega(ContestoStampa& ctx, QWidget* parent)
{
    // The QPointer becomes null if the parent widget is destroyed, so a later prompt opens with no
    // parent rather than on a deleted widget.
    QPointer<QWidget> padre(parent);
    // No parent: the job's shared pointer owns the window.
    if (!ctx.CreaFinestraInCorso)
        ctx.CreaFinestraInCorso = [] { return std::make_shared<frmStampaInCorso>(); };
    ctx.ChiediLoginEmail
        = [padre](QString& login, QString& password) { return ChiediLoginEmail(padre.data(), login, password); };
}
