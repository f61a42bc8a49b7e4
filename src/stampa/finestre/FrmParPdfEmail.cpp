/*
 * Dialog that edits the PDF and e-mail parameters, each as a row with a save tick box, an editor
 * and a grey "in use" label. Riga registers these three widgets in hashes keyed by lowercase name,
 * and appends the name to m_ordine, whose order drives reading, showing and saving. The in-force
 * value of a parameter is a run override in ctx.parPE, else the terminal's stored value, else the
 * common one. Saving writes the ticked names through the menu link and drops their overrides. OK
 * validates the fields and turns changed values into overrides. RichDatiEmail asks for a missing
 * login and password the same way.
 */
#include "FrmParPdfEmail.h"

#include "AiutoEmailClienti.h"
#include "ContestoStampa.h"
#include "ErroreTelvar.h"
#include "FinestraTelvar.h"
#include "InvioEmail.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "PdfEmail.h"
#include "frmStampaInCorso.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Index 0 means no sending: Valore turns it into an empty string and every other entry into its
// first letter, which ImpostaValore matches back.
const QStringList kTipiInvio { QStringLiteral("Non usato"), QStringLiteral("C - CDO"), QStringLiteral("O - Outlook"),
    QStringLiteral("E - See"), QStringLiteral("S - Sendmail") };

// Returns this terminal's name from the menu link, or empty when there is no menu or the lookup
// throws. SalvaCancIniPE refuses a per-terminal save on empty.
QString terminale(const ContestoStampa& ctx)
{
    if (!ctx.menu)
        return {};
    try {
        return ctx.menu->Terminale();
    } catch (const ErroreTelvar&) {
        return {};
    }
}

bool indirizzoValido(const QString& a)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s<>\"(),;:@]+@[^\\s<>\"(),;:@]+\\.[^\\s<>\"(),;:@]+$"));
    return a.trimmed().isEmpty() || re.match(a.trimmed()).hasMatch();
}

} // namespace

// Forwards to PdfEmail::NomePerTerminale, the same key naming SalvaCancIniPE uses for per-terminal
// saves.
QString FrmParPdfEmail::NomeTerminale(const QString& terminale, const QString& nome)
{
    return PdfEmail::NomePerTerminale(terminale, nome);
}

FrmParPdfEmail::FrmParPdfEmail(ContestoStampa& ctx, Messaggi& msg, OpzSta* opz, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_msg(msg)
    , m_opz(opz)
{
    setObjectName(QStringLiteral("FrmParPdfEmail"));
    setWindowTitle(QStringLiteral("Parametri per stampe pdf ed email"));
    auto* v = new QVBoxLayout(this);
    auto* titolo = new QLabel(QStringLiteral("Configurazione di invio email Attiva"), this);
    QFont f = titolo->font();
    f.setBold(true);
    titolo->setFont(f);
    v->addWidget(titolo);

    auto* colonne = new QHBoxLayout;
    auto* sinistra = new QVBoxLayout;
    auto* destra = new QVBoxLayout;
    colonne->addLayout(sinistra);
    colonne->addLayout(destra);
    v->addLayout(colonne);
    // Each group is a four-column grid whose row 0 holds headings. Riga appends rows below it
    // using rowCount, and column 2, the editor, takes the spare width.
    auto gruppo = [this](QVBoxLayout* colonna, const QString& t) {
        auto* g = new QGroupBox(t, this);
        auto* grid = new QGridLayout(g);
        grid->setColumnStretch(2, 1);
        grid->addWidget(new QLabel(QStringLiteral("Salva"), g), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Parametro"), g), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Valore"), g), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("In uso"), g), 0, 3);
        colonna->addWidget(g);
        return grid;
    };

    // The order of these Riga calls becomes the order of m_ordine, which MostraIniPE,
    // MostraAttivi, AggIniPE and SalvaCancIniPE all walk.
    QGridLayout* g = gruppo(sinistra, QStringLiteral("Pdf"));
    Riga(g, QStringLiteral("UsaPdfCreator"), QStringLiteral("Usa PdfCreator"), SiNo);
    Riga(g, QStringLiteral("UsaPdf995"), QStringLiteral("Usa Pdf995"), SiNo);
    Riga(g, QStringLiteral("PdfNomeFile"), QStringLiteral("Percorso file per pdf"), Testo, {},
        QStringLiteral("Nome del file per pdf"));
    Riga(
        g, QStringLiteral("CreatorAutosaveStart"), QStringLiteral("Apertura automatica file pdf dopo la stampa"), SiNo);
    Riga(g, QStringLiteral("StampeEmail"), QStringLiteral("Abilitare opzione richiesta invio email"), SiNo);

    g = gruppo(sinistra, QStringLiteral("Destinatari e testi"));
    Riga(g, QStringLiteral("EmailTo1"), QStringLiteral("Indir. Email a cui si invia (1)"), Testo);
    Riga(g, QStringLiteral("EmailTo2"), QStringLiteral("Indir. Email a cui si invia (2)"), Testo);
    Riga(g, QStringLiteral("EmailTo3"), QStringLiteral("Indir. Email a cui si invia (3)"), Testo);
    Riga(g, QStringLiteral("EmailToNum"), QStringLiteral("Indirizzo in uso"), Scelta,
        { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    RigaTemporaneo(g);
    Riga(g, QStringLiteral("EmailTipoNum"), QStringLiteral("Numero testo da usare"), Scelta,
        { QStringLiteral("Scelta 1"), QStringLiteral("Scelta 2"), QStringLiteral("Scelta 3") });
    Riga(g, QStringLiteral("EmailPersOggetto"), QStringLiteral("Descriz. per l'oggetto email"), Testo);

    g = gruppo(destra, QStringLiteral("Invio"));
    Riga(g, QStringLiteral("EmailTipoInvio"), QStringLiteral("Tipo Invio"), Scelta, kTipiInvio);
    Riga(g, QStringLiteral("EmailInd"), QStringLiteral("Indirizzo email di chi invia"), Testo);
    Riga(g, QStringLiteral("EmailCentro"), QStringLiteral("Descriz. email di invio(centro)"), Testo);
    Riga(g, QStringLiteral("EmailReplay"), QStringLiteral("Indirizzo di replay"), Testo);
    Riga(g, QStringLiteral("EmailFlagNotifica"), QStringLiteral("Richiedere notifica email ricevuta"), SiNo);
    Riga(g, QStringLiteral("EmailSMTPtipo"), QStringLiteral("Tipo server (Solo per CDO)"), Testo);
    Riga(g, QStringLiteral("EmailServerSMTP"), QStringLiteral("Server SMTP"), Testo);
    Riga(g, QStringLiteral("EmailNumPorta"), QStringLiteral("Numero porta SMTP"), Porta);
    Riga(g, QStringLiteral("EmailLogin"), QStringLiteral("Login Email"), Testo);
    Riga(g, QStringLiteral("EmailPwd"), QStringLiteral("Pwd Email"), Segreto);
    Riga(g, QStringLiteral("EmailUsaSSL"), QStringLiteral("Usa SSL per l'invio dell'email"), SiNo);
    Riga(g, QStringLiteral("EmailFileCA"), QStringLiteral("File certificati CA (pem)"), Testo, {},
        QStringLiteral("File dei certificati"));
    Riga(g, QStringLiteral("EmailDirStunnel"), QStringLiteral("Directory stunnel"), Testo, {},
        QStringLiteral("Directory per stunnel"));
    Riga(g, QStringLiteral("EmailFileLog"), QStringLiteral("File di log email"), Testo, {},
        QStringLiteral("Nome del file per log"));
    Riga(g, QStringLiteral("EmailLogSee"), QStringLiteral("Log per invio See"), Testo);
    sinistra->addStretch();
    destra->addStretch();

    // Where to save, and the buttons.
    auto* basso = new QHBoxLayout;
    auto* dove = new QGroupBox(QStringLiteral("Dove salvare"), this);
    auto* dv = new QVBoxLayout(dove);
    // The common choice is checked by default; the terminal choice needs a terminal name when
    // saving.
    m_optComune = new QRadioButton(QStringLiteral("Parametri comuni a tutti i terminali"), dove);
    m_optComune->setObjectName(QStringLiteral("OptPEComune"));
    m_optTerminale = new QRadioButton(QStringLiteral("Parametri di questo terminale"), dove);
    m_optTerminale->setObjectName(QStringLiteral("OptPETerminale"));
    m_optComune->setChecked(true);
    dv->addWidget(m_optComune);
    dv->addWidget(m_optTerminale);
    basso->addWidget(dove);
    auto* pulsanti = new QGridLayout;
    // Buttons are not auto-default, so pressing Enter reaches only the OK button made default
    // below.
    auto pulsante = [&](const char* oggetto, const QString& testo, int r, int c, auto azione) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(oggetto));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, azione);
        pulsanti->addWidget(b, r, c);
        return b;
    };
    pulsante("ComSelTuttoPE", QStringLiteral("S&eleziona tutto"), 0, 0, [this] {
        for (QCheckBox* c : std::as_const(m_salva))
            c->setChecked(true);
    });
    pulsante("ComDeSelTuttoPE", QStringLiteral("&Deseleziona tutto"), 1, 0, [this] {
        for (QCheckBox* c : std::as_const(m_salva))
            c->setChecked(false);
    });
    pulsante("ComSalvaPE", QStringLiteral("&Salva su file Ini"), 0, 1, [this] { SalvaCancIniPE(false); });
    pulsante("ComCancPE", QStringLiteral("&Cancella su file Ini"), 1, 1, [this] { SalvaCancIniPE(true); });
    pulsante("ComRileggiPE", QStringLiteral("&Rileggi da file Ini"), 0, 2, [this] { MostraIniPE(true); });
    pulsante("ComRileggiCorPE", QStringLiteral("Ri&leggi dati correnti"), 1, 2, [this] { MostraIniPE(false); });
    pulsante("ComPEAnnulla", QStringLiteral("&Annulla"), 0, 3, [this] { ComPEAnnulla(); });
    QPushButton* ok = pulsante("ComPEOk", QStringLiteral("OK"), 1, 3, [this] { ComPEOk(); });
    ok->setDefault(true);
    basso->addStretch();
    basso->addLayout(pulsanti);
    v->addLayout(basso);

    // The recipient boxes open the customers' addresses, as the suite's lookup fields do.
    for (const char* n : { "EmailTo1", "EmailTo2", "EmailTo3" }) {
        QWidget* w = Campo(QString::fromLatin1(n));
        w->setToolTip(QStringLiteral("F2: indirizzi email dei clienti"));
        w->installEventFilter(this);
    }
    m_toTemp->installEventFilter(this);

    // Starts from the in-force values rather than the common ones, and takes the temporary
    // recipient from the options record.
    MostraIniPE(false);
    // Scaled as the destination dialog that opens it.
    PreparaFinestra(this, QStringLiteral("StaVid"));
}

// Adds the temporary-recipient row at the group's current last row. It stays outside m_ordine and
// the hashes, so select-all, saving and AggIniPE skip it. The field and its lookup button are
// disabled when no options record was given.
void FrmParPdfEmail::RigaTemporaneo(QGridLayout* g)
{
    // Not a parameter: no tick box, nothing saved.
    const int r = g->rowCount();
    QWidget* p = g->parentWidget();
    auto* lab = new QLabel(QStringLiteral("Indir. temporaneo"), p);
    g->addWidget(lab, r, 1);
    m_toTemp = new QLineEdit(p);
    m_toTemp->setObjectName(QStringLiteral("EmailToTemp"));
    m_toTemp->setToolTip(QStringLiteral("Destinatario solo per questa stampa (F2: indirizzi email dei clienti)"));
    m_toTemp->setMinimumWidth(130);
    m_toTemp->setEnabled(m_opz != nullptr);
    lab->setBuddy(m_toTemp);
    auto* h = new QHBoxLayout;
    h->addWidget(m_toTemp, 1);
    auto* b = new QPushButton(QStringLiteral("..."), p);
    b->setObjectName(QStringLiteral("ComAiutoEmail"));
    b->setAutoDefault(false);
    b->setToolTip(QStringLiteral("Indirizzi email dei clienti (F2)"));
    b->setEnabled(m_opz != nullptr);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3);
    connect(b, &QPushButton::clicked, this, [this] { AiutoEmail(m_toTemp); });
    h->addWidget(b);
    g->addLayout(h, r, 2);
    m_attivoTemp = new QLabel(p);
    m_attivoTemp->setObjectName(QStringLiteral("Attivo_EmailToTemp"));
    m_attivoTemp->setFixedWidth(115);
    m_attivoTemp->setStyleSheet(QStringLiteral("color: palette(mid)"));
    g->addWidget(m_attivoTemp, r, 3);
}

// F2 to F5 without Shift in an enabled line edit opens the address lookup and is consumed. Any
// other key or event goes on to QDialog.
bool FrmParPdfEmail::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        auto* campo = qobject_cast<QLineEdit*>(oggetto);
        if (campo && campo->isEnabled() && k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F5
            && !(k->modifiers() & Qt::ShiftModifier)) {
            AiutoEmail(campo);
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

// A chosen address replaces the whole text, and a cancelled lookup leaves the text as it was.
// Focus returns to the field either way.
void FrmParPdfEmail::AiutoEmail(QLineEdit* campo)
{
    if (!campo)
        return;
    if (const std::optional<QString> a = DlgEmailClienti::Scegli(m_ctx, m_msg, campo->text(), this))
        campo->setText(*a);
    campo->setFocus();
}

// Rows append at rowCount, so the call order fixes the layout. SiNo becomes a tick box, Scelta a
// combo filled with voci, and every other type a line edit, masked for Segreto. A non-empty cerca
// adds a search button using cerca as its tooltip. The hashes take the lowercase name, while
// m_ordine keeps the spelling given.
void FrmParPdfEmail::Riga(QGridLayout* g, const QString& nome, const QString& didascalia, Tipo tipo,
    const QStringList& voci, const QString& cerca)
{
    const int r = g->rowCount();
    QWidget* p = g->parentWidget();
    auto* salva = new QCheckBox(p);
    salva->setObjectName(QStringLiteral("ChePdfEmailSalva_") + nome);
    salva->setToolTip(QStringLiteral("Salvare o cancellare questo parametro"));
    g->addWidget(salva, r, 0);
    auto* lab = new QLabel(didascalia, p);
    g->addWidget(lab, r, 1);
    QWidget* campo = nullptr;
    if (tipo == SiNo) {
        campo = new QCheckBox(p);
    } else if (tipo == Scelta) {
        auto* c = new QComboBox(p);
        c->addItems(voci);
        campo = c;
        // Changing the address in use re-bolds the chosen recipient field.
        if (nome == QLatin1String("EmailToNum"))
            connect(c, &QComboBox::currentIndexChanged, this, [this] { MostraEmailToCor(); });
    } else {
        auto* e = new QLineEdit(p);
        if (tipo == Segreto)
            e->setEchoMode(QLineEdit::Password);
        campo = e;
    }
    // Port fields stay narrow. Other non-tick fields get 130 pixels when a search button shares
    // the cell, else 170.
    if (tipo == Porta)
        campo->setMaximumWidth(90);
    else if (tipo != SiNo)
        campo->setMinimumWidth(cerca.isEmpty() ? 170 : 130);
    campo->setObjectName(nome);
    lab->setBuddy(campo);
    if (!cerca.isEmpty()) {
        auto* h = new QHBoxLayout;
        h->addWidget(campo, 1);
        auto* b = new QPushButton(QStringLiteral("Cerca"), p);
        b->setObjectName(QStringLiteral("ComCerca_") + nome);
        b->setAutoDefault(false);
        b->setToolTip(cerca);
        connect(b, &QPushButton::clicked, this, [this, nome] { Cerca(nome); });
        h->addWidget(b);
        g->addLayout(h, r, 2);
    } else {
        g->addWidget(campo, r, 2);
    }
    auto* attivo = new QLabel(p);
    attivo->setObjectName(QStringLiteral("Attivo_") + nome);
    attivo->setFixedWidth(115);
    attivo->setStyleSheet(QStringLiteral("color: palette(mid)"));
    g->addWidget(attivo, r, 3);
    m_salva.insert(nome.toLower(), salva);
    m_campi.insert(nome.toLower(), campo);
    m_attivi.insert(nome.toLower(), attivo);
    m_ordine.append(nome);
}

QPushButton* FrmParPdfEmail::Pulsante(const QString& oggetto) const { return findChild<QPushButton*>(oggetto); }

// Gives the text form of a field. A tick box gives S or N. A combo gives its 1-based index, so the
// second entry gives "2", except EmailTipoInvio, which gives the entry's first letter or empty at
// index 0. A line edit gives its trimmed text. Anything else gives empty.
QString FrmParPdfEmail::Valore(const QString& nome) const
{
    QWidget* w = Campo(nome);
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (nome.compare(QLatin1String("EmailTipoInvio"), Qt::CaseInsensitive) == 0)
            return c->currentIndex() <= 0 ? QString() : c->currentText().left(1);
        return QString::number(c->currentIndex() + 1);
    }
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().trimmed();
    return {};
}

// Inverse of Valore. A tick box is set only by S in any case, and a line edit takes the value
// untrimmed.
void FrmParPdfEmail::ImpostaValore(const QString& nome, const QString& valore)
{
    QWidget* w = Campo(nome);
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(valore.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (nome.compare(QLatin1String("EmailTipoInvio"), Qt::CaseInsensitive) == 0) {
            // Keeps the last entry from index 1 whose text starts with the value's upper-cased
            // first letter, so "c" selects the entry starting with C. A blank or unmatched value
            // falls back to index 0, no sending.
            int i = 0;
            for (int k = 1; k < c->count(); ++k)
                if (!valore.trimmed().isEmpty() && c->itemText(k).startsWith(valore.trimmed().left(1).toUpper()))
                    i = k;
            c->setCurrentIndex(i);
        } else {
            // "3" selects index 2; a non-numeric or out-of-range value selects the first entry.
            const int n = valore.trimmed().toInt();
            c->setCurrentIndex(n >= 1 && n <= c->count() ? n - 1 : 0);
        }
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(valore);
    }
}

// A run override in ctx.parPE, looked up by lowercase key, wins. After it comes the terminal's
// stored value, then the common one.
QString FrmParPdfEmail::Attivo(const QString& nome) const
{
    // The sender and reply-to as stored, not as composed for a sending.
    const auto it = m_ctx.parPE.constFind(nome.toLower());
    if (it != m_ctx.parPE.constEnd())
        return *it;
    const QString t = PdfEmail::LeggiParPETerminale(m_ctx, nome);
    return !t.isEmpty() ? t : PdfEmail::LeggiParPEComune(m_ctx, nome);
}

// Refreshes the grey column from Attivo, eliding the middle of each value to the label width and
// keeping the full text in the tooltip.
void FrmParPdfEmail::MostraAttivi()
{
    for (const QString& n : std::as_const(m_ordine)) {
        QString v = Attivo(n);
        if (n == QLatin1String("EmailPwd") && !v.isEmpty())
            v = QStringLiteral("********"); // never shown
        // An empty EmailTipoNum falls back to EmailNumTesto, the name AggIniPE also writes the
        // same value under.
        if (n == QLatin1String("EmailTipoNum") && v.trimmed().isEmpty())
            v = Attivo(QStringLiteral("EmailNumTesto"));
        QLabel* l = ValoreAttivo(n);
        l->setToolTip(v);
        l->setText(l->fontMetrics().elidedText(v, Qt::ElideMiddle, l->width() - 4));
    }
    // Without an options record the temporary column shows nothing.
    const QString t = m_opz ? m_opz->ValoreOpz(QStringLiteral("EmailToTemp")).toString() : QString();
    m_attivoTemp->setToolTip(t);
    m_attivoTemp->setText(m_attivoTemp->fontMetrics().elidedText(t, Qt::ElideMiddle, m_attivoTemp->width() - 4));
}

// With soloComuni the editors take only the common stored values and the temporary recipient is
// left untouched. Otherwise they take the in-force values and the recipient from the options
// record. The grey column and the recipient bolding are refreshed in both cases.
void FrmParPdfEmail::MostraIniPE(bool soloComuni)
{
    for (const QString& n : std::as_const(m_ordine)) {
        QString v = soloComuni ? PdfEmail::LeggiParPEComune(m_ctx, n) : Attivo(n);
        if (n == QLatin1String("EmailTipoNum") && v.trimmed().isEmpty())
            v = soloComuni ? PdfEmail::LeggiParPEComune(m_ctx, QStringLiteral("EmailNumTesto"))
                           : Attivo(QStringLiteral("EmailNumTesto"));
        ImpostaValore(n, v);
    }
    if (!soloComuni && m_opz)
        m_toTemp->setText(m_opz->ValoreOpz(QStringLiteral("EmailToTemp")).toString());
    MostraAttivi();
    MostraEmailToCor();
}

void FrmParPdfEmail::MostraEmailToCor()
{
    // The address in use is the one of the three the choice points at.
    const QString n = Valore(QStringLiteral("EmailToNum"));
    // Only the field whose number equals the combo's Valore turns bold; the other two are reset.
    for (int i = 1; i <= 3; ++i) {
        QWidget* w = Campo(QStringLiteral("EmailTo") + QString::number(i));
        if (w) {
            QFont f = w->font();
            f.setBold(QString::number(i) == n);
            w->setFont(f);
        }
    }
}

// Collects every parameter's text form under its name as written. It adds EmailTo, the text of the
// field EmailToNum points at, so "2" gives EmailTo2's text, and EmailNumTesto as a copy of
// EmailTipoNum.
QHash<QString, QString> FrmParPdfEmail::AggIniPE() const
{
    QHash<QString, QString> r;
    for (const QString& n : m_ordine)
        r.insert(n, Valore(n));
    // Derived values the sending reads.
    r.insert(QStringLiteral("EmailTo"), Valore(QStringLiteral("EmailTo") + Valore(QStringLiteral("EmailToNum"))));
    r.insert(QStringLiteral("EmailNumTesto"), Valore(QStringLiteral("EmailTipoNum")));
    return r;
}

// A blank port passes, but a non-numeric port or one outside 1-65535 fails, so "0" or "70000"
// fails. The five address fields are checked together, and one message covers any failure. After
// that, a CA file, if named, must exist as a file.
bool FrmParPdfEmail::CtrlTxtValidi()
{
    bool valido = true;
    const QString porta = Valore(QStringLiteral("EmailNumPorta"));
    bool ok = true;
    const int p = porta.toInt(&ok);
    if (!porta.isEmpty() && (!ok || p < 1 || p > 65535))
        valido = false;
    for (const char* n : { "EmailTo1", "EmailTo2", "EmailTo3", "EmailInd", "EmailReplay" })
        if (!indirizzoValido(Valore(QString::fromLatin1(n))))
            valido = false;
    if (!valido) {
        m_msg.msgCom(QStringLiteral("ci sono dei dati non validi"), QStringLiteral("&Ok"));
        return false;
    }
    // TLS is libcurl's own: no stunnel folder is needed; a certificate file must exist.
    const QString ca = Valore(QStringLiteral("EmailFileCA"));
    if (!ca.isEmpty() && !QFileInfo(ca).isFile()) {
        m_msg.msgCom(QStringLiteral("Il file dei certificati CA è inesistente"), QStringLiteral("&Ok"));
        return false;
    }
    return true;
}

// Writes each ticked parameter through the menu link, or blanks it when cancella is set, under the
// common name or the terminal-named key. Validation runs only for saving. Ticking EmailToNum also
// writes EmailTo, and ticking EmailTipoNum also writes EmailNumTesto. If a write throws, the loop
// stops there, names already written stay written, and no override is dropped.
bool FrmParPdfEmail::SalvaCancIniPE(bool cancella)
{
    if (!m_ctx.menu)
        return false;
    if (!cancella && !CtrlTxtValidi())
        return false;
    const QString t = terminale(m_ctx);
    const bool perTerminale = m_optTerminale->isChecked();
    // A per-terminal save without a terminal name is refused before anything is written.
    if (perTerminale && t.isEmpty()) {
        m_msg.msgCom(
            QStringLiteral("Nome del terminale non disponibile: salvare nei parametri comuni"), QStringLiteral("&Ok"));
        return false;
    }
    const QHash<QString, QString> valori = AggIniPE();
    QStringList nomi;
    for (const QString& n : std::as_const(m_ordine)) {
        if (!ChePdfEmailSalva(n)->isChecked())
            continue;
        nomi << n;
        if (n == QLatin1String("EmailToNum"))
            nomi << QStringLiteral("EmailTo");
        if (n == QLatin1String("EmailTipoNum"))
            nomi << QStringLiteral("EmailNumTesto");
    }
    try {
        for (const QString& n : std::as_const(nomi))
            m_ctx.menu->ScriviValore(
                perTerminale ? PdfEmail::NomePerTerminale(t, n) : n, cancella ? QString() : valori.value(n));
    } catch (const ErroreTelvar& e) {
        m_msg.msgCom(QStringLiteral("Parametri non salvati: ") + e.Descrizione(), QStringLiteral("&Ok"));
        return false;
    }
    // What was saved is what is in force from now on.
    for (const QString& n : std::as_const(nomi))
        m_ctx.parPE.remove(n.toLower());
    MostraAttivi();
    return true;
}

// Checks run in order: required recipient, temporary recipient, then the fields, and only then are
// values stored. When a sending type is chosen, either the in-use recipient or the temporary one
// must be filled. Only values that differ from Attivo become overrides, under lowercase keys, so
// unchanged ones keep following the stored parameters.
void FrmParPdfEmail::ComPEOk()
{
    const QHash<QString, QString> v = AggIniPE();
    const QString temp = m_toTemp->text().trimmed();
    if (!Valore(QStringLiteral("EmailTipoInvio")).isEmpty() && v.value(QStringLiteral("EmailTo")).isEmpty()
        && temp.isEmpty()) {
        m_msg.msgCom(QStringLiteral("mancano dati obbligatori per l'invio dell'email"), QStringLiteral("&Ok"));
        return;
    }
    // What the sending would refuse is refused here, where it can be put right.
    if (const QString errore = temp.isEmpty() ? QString() : InvioEmail::ControllaDestinatari(temp); !errore.isEmpty()) {
        m_msg.msgCom(QStringLiteral("Indir. temporaneo: ") + errore, QStringLiteral("&Ok"));
        m_toTemp->setFocus();
        return;
    }
    if (!CtrlTxtValidi())
        return;
    // The recipient of this print only: kept in the options record, never saved.
    if (m_opz)
        m_opz->ImpostaValoreOpz(QStringLiteral("EmailToTemp"), 12, temp);
    // The edited values are in force for this run.
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        if (it.value() != Attivo(it.key()))
            m_ctx.parPE.insert(it.key().toLower(), it.value());
    accept();
}

// Leaving needs one confirmation, plus a second one while emailInPreparazione is set. Any answer
// other than 1 keeps the dialog open.
void FrmParPdfEmail::ComPEAnnulla()
{
    if (m_msg.msgCom(QStringLiteral("Confermi uscita senza salvataggio"), QStringLiteral("&Sì"), QStringLiteral("&No"))
        != 1)
        return;
    if (emailInPreparazione
        && m_msg.msgCom(
               QStringLiteral("Confermi annullamento invio email"), QStringLiteral("&Sì"), QStringLiteral("&No"))
            != 1)
        return;
    reject();
}

// PDF and log names use a save dialog without the overwrite prompt, the CA file an open dialog,
// and any other name a folder picker. A cancelled dialog returns empty and leaves the text
// unchanged.
void FrmParPdfEmail::Cerca(const QString& nome)
{
    auto* e = qobject_cast<QLineEdit*>(Campo(nome));
    if (!e)
        return;
    QString scelto;
    if (nome == QLatin1String("PdfNomeFile"))
        scelto = QFileDialog::getSaveFileName(this, QStringLiteral("Nome del file per pdf"), e->text(),
            QStringLiteral("Pdf (*.pdf)"), nullptr, QFileDialog::DontConfirmOverwrite);
    else if (nome == QLatin1String("EmailFileLog"))
        scelto = QFileDialog::getSaveFileName(this, QStringLiteral("Nome del file per log"), e->text(),
            QStringLiteral("Testo (*.txt)"), nullptr, QFileDialog::DontConfirmOverwrite);
    else if (nome == QLatin1String("EmailFileCA"))
        scelto = QFileDialog::getOpenFileName(
            this, QStringLiteral("File dei certificati"), e->text(), QStringLiteral("Certificati (*.pem *.crt)"));
    else
        scelto = QFileDialog::getExistingDirectory(this, QStringLiteral("Directory per stunnel"), e->text());
    if (!scelto.isEmpty())
        e->setText(scelto);
}

bool RichDatiEmail(QWidget* parent, ContestoStampa& ctx, Messaggi& msg)
{
    QString login = PdfEmail::LeggiParPE(ctx, QStringLiteral("EmailLogin"));
    QString pwd = PdfEmail::LeggiParPE(ctx, QStringLiteral("EmailPwd"));
    if (!login.trimmed().isEmpty() && !pwd.isEmpty())
        return true;
    if (!frmStampaInCorso::ChiediLoginEmail(parent, login, pwd) || login.trimmed().isEmpty() || pwd.isEmpty()) {
        msg.msgCom(QStringLiteral("Login o password non valida per spedizione email"), QStringLiteral("&Ok"));
        return false;
    }
    ctx.parPE.insert(QStringLiteral("emaillogin"), login.trimmed());
    ctx.parPE.insert(QStringLiteral("emailpwd"), pwd);
    return true;
}
