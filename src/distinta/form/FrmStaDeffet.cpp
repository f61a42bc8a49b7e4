/*
 * Builds and runs the Qt form that prints a "distinta" selected by number, year, presentation and
 * due dates, bank range and copies, with print options and a sort order. The constructor only lays
 * out the widgets, keyed by integer index in m_txt, m_lab and m_hlp; Form_Load must run next to
 * create the shared field handler m_comune and the print options m_opzSta that the buttons and
 * focus checks rely on. A field left with a bad bank code or no copies is kept in m_ritorno and
 * pulls the focus back until it is corrected. Printing goes Stampa → CampiControllati → Lavoro →
 * OpzioniLavoro → StDistinta::AvviaStampa, and closing is refused while the worker reports a print
 * still active.
 */
#include "FrmStaDeffet.h"

#include "AiutoBanche.h"
#include "Avvio.h"
#include "CollegaIni.h"
#include "ConnessioneDb.h"
#include "ContestoStampa.h"
#include "Database.h"
#include "DatiDitta.h"
#include "DlgAiuto.h"
#include "ErroreTelvar.h"
#include "FormComune.h"
#include "FrmSceltaStam.h"
#include "Gen.h"
#include "ImpostazioniDitta.h"
#include "IniFile.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "StDistinta.h"
#include "StampaAttiva.h"
#include "Stampanti.h"
#include "frmStampaInCorso.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Keys of m_txt by kind: the distinta numbers from/to and the number of copies.
constexpr int kNumeri[] = { 10, 20, 90 };
// Keys of the four date fields: presentation from/to, due date from/to.
constexpr int kDate[] = { 30, 40, 50, 60 };
// Keys of the two bank fields; each bank field also keys its bank label in m_lab and its help
// button in m_hlp, and the account label sits at key + 5 (75, 85).
constexpr int kBanche[] = { 70, 80 };
} // namespace

// Only widgets are made here; values, options and the shared field handler come in Form_Load.
FrmStaDeffet::FrmStaDeffet(Avvio& avvio, QWidget* parent)
    : FormFunzione(avvio, QStringLiteral("FrmStaDeffet"), parent)
{
    setWindowTitle(QStringLiteral("Stampa Distinta"));
    setProperty("HelpContextID", 40690);
    CreaControlli();
}

FrmStaDeffet::~FrmStaDeffet() = default;

// ---- Layout ----------------------------------------------------------------------------------

void FrmStaDeffet::CreaControlli()
{
    // Width of a sample date string plus 16 px of padding; the year and copies fields get half of
    // it plus 8.
    const int largData = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    // Each field gets this form as event filter, so eventFilter sees its key releases, and is
    // filed in m_txt under its index for Txt() and IndiceDi().
    auto campo = [this](int indice, const QString& nome, int larghezza, int lunghezza) {
        auto* t = new QLineEdit(this);
        t->setObjectName(nome);
        t->setFixedWidth(larghezza);
        t->setMaxLength(lunghezza);
        t->installEventFilter(this);
        m_txt.insert(indice, t);
        return t;
    };
    auto etichetta = [this](const QString& testo, QWidget* buddy) {
        auto* l = new QLabel(testo, this);
        l->setBuddy(buddy);
        return l;
    };
    // A sunken read-only label filed in m_lab, used to show the bank found and its account.
    auto riquadro = [this](int indice, int larghezza) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("lab%1").arg(indice));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(larghezza);
        // A long bank name goes on to a second line rather than being cut.
        l->setWordWrap(true);
        m_lab.insert(indice, l);
        return l;
    };

    // Maximum lengths: 9 for the numbers, 4 for the year, 10 for dates and banks, 3 for the
    // copies.
    campo(10, QStringLiteral("TxtNumDistDa"), largData, 9);
    campo(20, QStringLiteral("TxtNumDistA"), largData, 9);
    campo(25, QStringLiteral("TxtAnno"), largData / 2 + 8, 4);
    for (int i : kDate)
        campo(i, QStringLiteral("TxtData%1").arg(i), largData, 10);
    for (int i : kBanche)
        campo(i, QStringLiteral("TxtBanca%1").arg(i), largData, 10);
    campo(90, QStringLiteral("TxtNumCopie"), largData / 2 + 8, 3);
    // Letters are refused at the check (the operator is told), not swallowed while typing.
    Txt(25)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Txt(25)));
    // "[0-9]*" also accepts an empty text, so a missing count of copies is caught by
    // txt_LostFocus, not here.
    Txt(90)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Txt(90)));

    // Bank labels are 44 'x' wide and account labels 30, so they scale with the font.
    const int largX = fontMetrics().horizontalAdvance(QLatin1Char('x'));
    for (int i : { 70, 80 })
        riquadro(i, largX * 44);
    for (int i : { 75, 85 })
        riquadro(i, largX * 30);
    // With NoFocus a click on the "..." button leaves the focus on the bank field, so its
    // lost-focus check does not run before the help opens.
    for (int i : kBanche) {
        auto* b = new QToolButton(this);
        b->setText(QStringLiteral("..."));
        b->setObjectName(QStringLiteral("ComHlp%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        m_hlp.insert(i, b);
        // The index is captured by value, so each button opens the help for its own field.
        connect(b, &QToolButton::clicked, this, [this, i] { ComHlp_Click(i); });
    }

    auto spunta = [this](const QString& testo, const QString& nome) {
        auto* c = new QCheckBox(testo, this);
        c->setObjectName(nome);
        c->setLayoutDirection(Qt::RightToLeft); // caption before the box, as the operators know it
        return c;
    };
    m_che.insert(0, spunta(QStringLiteral("Stampa Indirizzo Cliente e Banca:"), QStringLiteral("CheIndirizzo")));
    m_che.insert(1, spunta(QStringLiteral("Totali per Data Scad./Cliente:"), QStringLiteral("CheTotali")));
    m_che.insert(2, spunta(QStringLiteral("Stampa importi in Euro:"), QStringLiteral("CheEuro")));
    CheTotDist = spunta(QStringLiteral("St.solo il totale delle distinte selezionate:"), QStringLiteral("CheTotDist"));
    CheStaCUPCIG = spunta(QStringLiteral("Stampa CUP e CIG"), QStringLiteral("CheStaCUPCIG"));

    FraOrdin = new QGroupBox(QStringLiteral("Ordinamento:"), this);
    FraOrdin->setObjectName(QStringLiteral("FraOrdin"));
    auto* vOrd = new QVBoxLayout(FraOrdin);
    // Only OptOrdin(1) is read by Campi(): the first button simply means "not by name".
    m_ordin.insert(0, new QRadioButton(QStringLiteral("Data scadenza"), FraOrdin));
    m_ordin.insert(1, new QRadioButton(QStringLiteral("Ragione sociale  cli/for"), FraOrdin));
    for (int i : { 0, 1 }) {
        m_ordin[i]->setObjectName(QStringLiteral("OptOrdin%1").arg(i));
        vOrd->addWidget(m_ordin[i]);
    }
    // Due date is the default order.
    m_ordin[0]->setChecked(true);

    labStaAttuale = new QLabel(this);
    labStaAttuale->setObjectName(QStringLiteral("labStaAttuale"));
    labStaAttuale->setWordWrap(true);
    comSceStam = new QPushButton(QStringLiteral("Seleziona Destinazione Stampa"), this);
    comSceStam->setObjectName(QStringLiteral("comSceStam"));
    ComStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    ComStampa->setObjectName(QStringLiteral("ComStampa"));
    cmdStaVid = new QPushButton(QStringLiteral("&Stampa a Video"), this);
    cmdStaVid->setObjectName(QStringLiteral("cmdStaVid"));
    ComChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ComChiudi->setObjectName(QStringLiteral("ComChiudi"));
    for (QPushButton* b : { ComStampa, cmdStaVid, ComChiudi })
        b->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Stampa a Video")) + 30);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(8);
    int r = 0;
    // One "from … a … to" row in grid columns 0–3; r is captured by reference and moves down one
    // row per call.
    auto coppia = [&](const QString& da, int i1, int i2) {
        g->addWidget(etichetta(da, Txt(i1)), r, 0);
        g->addWidget(Txt(i1), r, 1, Qt::AlignLeft);
        g->addWidget(etichetta(QStringLiteral("a"), Txt(i2)), r, 2, Qt::AlignRight);
        g->addWidget(Txt(i2), r, 3, Qt::AlignLeft);
        ++r;
    };
    coppia(QStringLiteral("Nr. Distinta da:"), 10, 20);
    g->addWidget(etichetta(QStringLiteral("Anno:"), Txt(25)), r, 0);
    g->addWidget(Txt(25), r, 1, Qt::AlignLeft);
    ++r;
    coppia(QStringLiteral("Data Presentazione da:"), 30, 40);
    coppia(QStringLiteral("Data Scadenza da:"), 50, 60);
    // The field and its help button span columns 1–3; the two labels share column 4 in a 3:2
    // ratio.
    auto banca = [&](const QString& testo, int i, int labA, int labB, Qt::Alignment allineamento) {
        g->addWidget(etichetta(testo, Txt(i)), r, 0, allineamento);
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        h->addWidget(Txt(i));
        h->addWidget(ComHlp(i));
        g->addLayout(h, r, 1, 1, 3, Qt::AlignLeft);
        // The bank found, and the description of its ledger account beside it.
        auto* l = new QHBoxLayout;
        l->setSpacing(6);
        l->addWidget(Lab(labA), 3);
        l->addWidget(Lab(labB), 2);
        g->addLayout(l, r, 4);
        ++r;
    };
    banca(QStringLiteral("Banca Pres.Effetti da:"), 70, 70, 75, Qt::AlignLeft);
    // The lone "a" stands against its field, as the other "a" captions do.
    banca(QStringLiteral("a"), 80, 80, 85, Qt::AlignRight);
    g->addWidget(etichetta(QStringLiteral("Nr. Copie:"), Txt(90)), r, 0);
    g->addWidget(Txt(90), r, 1, Qt::AlignLeft);
    // Only column 4 grows with the window, giving the spare width to the bank and account labels.
    g->setColumnStretch(4, 1);

    auto* opzioni = new QVBoxLayout;
    for (QCheckBox* c : { Che(0), Che(1), Che(2), CheTotDist, CheStaCUPCIG })
        opzioni->addWidget(c, 0, Qt::AlignLeft);
    auto* rigaOpz = new QHBoxLayout;
    rigaOpz->addLayout(opzioni);
    rigaOpz->addSpacing(20);
    rigaOpz->addWidget(FraOrdin, 0, Qt::AlignTop);
    rigaOpz->addStretch();

    auto* rigaStampa = new QHBoxLayout;
    rigaStampa->addWidget(comSceStam);
    rigaStampa->addWidget(labStaAttuale, 1);

    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(ComStampa);
    bottoni->addWidget(cmdStaVid);
    bottoni->addWidget(ComChiudi);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 12);
    v->setSpacing(10);
    v->addLayout(g);
    v->addLayout(rigaOpz);
    v->addLayout(rigaStampa);
    v->addStretch();
    v->addLayout(bottoni);

    // Tab follows this list; the help buttons are left out as they never take focus.
    QWidget* ordine[]
        = { Txt(10), Txt(20), Txt(25), Txt(30), Txt(40), Txt(50), Txt(60), Txt(70), Txt(80), Txt(90), Che(0), Che(1),
              Che(2), CheTotDist, OptOrdin(0), OptOrdin(1), CheStaCUPCIG, comSceStam, ComStampa, cmdStaVid, ComChiudi };
    for (size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    connect(ComStampa, &QPushButton::clicked, this, &FrmStaDeffet::ComStampa_Click);
    connect(cmdStaVid, &QPushButton::clicked, this, &FrmStaDeffet::cmdStaVid_Click);
    connect(comSceStam, &QPushButton::clicked, this, &FrmStaDeffet::comSceStam_Click);
    connect(ComChiudi, &QPushButton::clicked, this, &FrmStaDeffet::ComChiudi_Click);
}

// ---- Loading ---------------------------------------------------------------------------------

void FrmStaDeffet::Form_Load()
{
    // Stays -1 unless the whole load below succeeds.
    oiLoadOk = -1;
    m_caption = windowTitle();
    try {
        StatoAvvio& st = avvio().Stato();
        MenuLink* menu = st.ogMenu;
        ImpostazioniForm imp = ImpostazioniComuni(st.ditta.get(), menu,
            [this](const QString& g, const QString& k, const QString& d) { return avvio().LeggiPersonal(g, k, d); });
        // The start-up minimum date replaces the common one only when it converts to a real date.
        const QDate minima = Gen::ConvertiData(st.osDataMinima);
        if (minima != Gen::DataNulla())
            imp.dataMinima = minima;
        // Created here, so the focus checks and date handling depend on Form_Load having run.
        m_comune = new FormComune(this, imp);
        m_comune->ImpostaForm();

        m_anteprima = false;
        // Until this exists the destination and screen-print buttons do nothing.
        m_opzSta = std::make_unique<OpzSta>();
        m_opzSta->SezioneIni = objectName();
        // Loads the saved print options of this form from the ini files under osKeySec.
        OpzioniStampa::IniOpzSta(Contesto(), *m_opzSta, osKeySec, {}, {}, {}, {});
        // Asked once the form is on screen: the print system may keep it waiting.
        QTimer::singleShot(0, this, [this] { OpzioniStampa::ControllaStampante(Contesto(), *m_opzSta); });
        VisStaAttuale();

        // The current accounting year from the menu, empty when there is no menu.
        Txt(25)->setText(menu ? menu->LeggiValore(QStringLiteral("CoGe.AnnoCorr")) : QString());
        Txt(90)->setText(QStringLiteral("1"));

        // Cleared first; the address and CUP/CIG boxes are then set from the operator's personal
        // settings.
        Che(0)->setChecked(false);
        Che(1)->setChecked(false);
        Che(2)->setChecked(false);
        // A personal setting counts as on only when it reads exactly "S"; a missing key defaults
        // to "N".
        const auto si = [this](const char* chiave) {
            return avvio().LeggiPersonal(QStringLiteral("Distinta"), QString::fromLatin1(chiave), QStringLiteral("N"))
                == QLatin1String("S");
        };
        Che(0)->setChecked(si("StaIndirizzo"));
        CheStaCUPCIG->setChecked(si("StaCUPCIG"));

        // The date fields are registered with the shared handler before ImpostaCampi sets the
        // fields up.
        for (int i : kDate)
            m_comune->CampoData(Txt(i));
        m_comune->ImpostaCampi();
        // Focus signals are wired only after a full load, so txt_LostFocus never runs without
        // m_comune.
        connect(m_comune, &FormComune::CampoLasciato, this, &FrmStaDeffet::txt_LostFocus);
        connect(m_comune, &FormComune::CampoPreso, this, &FrmStaDeffet::txt_GotFocus);
        oiLoadOk = 1;
    } catch (...) {
        // Any failure during load is reported with the caption, and oiLoadOk is left at -1.
        avvio().Msg().MsgErrfrm({}, {}, m_caption + QStringLiteral("\r\n"));
        oiLoadOk = -1;
    }
}

// A context supplied from outside wins; otherwise one is built on first use and reused for every
// later call.
ContestoStampa& FrmStaDeffet::Contesto()
{
    if (contestoStampa)
        return *contestoStampa;
    if (!m_contesto) {
        StatoAvvio& st = avvio().Stato();
        m_contesto = CreaContestoStampa(
            st.ogMenu, &avvio().Msg(), FileIni { st.osFileIni, st.osFileIniComune }, st.osDirImmagini, st.osKeyPrg);
        // The progress window of the jobs, and the mail login prompt of the automatic PDF.
        frmStampaInCorso::Collega(*m_contesto, this);
        // The menu database, once opened, gives the program captions and the e-mail texts.
        if (st.connessione && !st.connessione->osConnessioneMenu.isEmpty()) {
            m_contesto->dbMenu = st.connessione->ogDatabase.get();
            m_contesto->connMenu = st.connessione->osConnessioneMenu;
        }
        // The company database gives the e-mail panel the customers' addresses.
        m_contesto->dbAzienda = st.ogDatabase.get();
        m_contesto->connAzienda = st.osConnessione;
        // The screen factor for printouts (Fatt x factor), read at start-up.
        m_contesto->fattoreVideoStampa = st.odRisStaVid;
    }
    return *m_contesto;
}

void FrmStaDeffet::VisStaAttuale()
{
    // Before the options exist the label shows only its prefix.
    labStaAttuale->setText(QStringLiteral("Stampante attuale: ")
        + (m_opzSta ? Stampanti::DescrStampanteAttuale(Contesto(), *m_opzSta) : QString()));
}

// ---- Fields ----------------------------------------------------------------------------------

int FrmStaDeffet::IndiceDi(const QLineEdit* campo) const
{
    // Linear search of the field map; -1 for a widget that is not one of the form's fields.
    for (auto it = m_txt.cbegin(); it != m_txt.cend(); ++it)
        if (it.value() == campo)
            return it.key();
    return -1;
}

void FrmStaDeffet::txt_GotFocus(QLineEdit* campo)
{
    // A field left in error takes the focus back before any other.
    if (m_ritorno && m_ritorno != campo) {
        QLineEdit* r = m_ritorno;
        // Deferred so the focus change in progress finishes before the focus is taken back.
        QTimer::singleShot(0, r, [r] { r->setFocus(); });
        return;
    }
    campo->selectAll();
}

// Checks by field: a bank code must be found, copies must not convert to 0, other fields defer to
// the shared handler's error state. A failure keeps the field in m_ritorno and takes the focus
// back; success releases it only if it was that field.
void FrmStaDeffet::txt_LostFocus(QLineEdit* campo)
{
    const int i = IndiceDi(campo);
    if (i == 70 || i == 80) {
        if (!CercaBanca(i)) {
            m_ritorno = campo;
            QTimer::singleShot(0, campo, [campo] { campo->setFocus(); });
        } else if (m_ritorno == campo) {
            m_ritorno = nullptr;
        }
    } else if (i == 90) {
        // Both an empty count and "0" stop here, with the message shown each time the field is
        // left.
        if (Gen::ConvertiIntero(campo->text()) == 0) {
            m_ritorno = campo;
            Messaggio(QStringLiteral("Obbligatorio indicare il nr. di copie da stampare."));
            QTimer::singleShot(0, campo, [campo] { campo->setFocus(); });
        } else if (m_ritorno == campo) {
            m_ritorno = nullptr;
        }
    } else if (m_ritorno == campo && !m_comune->InErrore(campo)) {
        m_ritorno = nullptr;
    }
}

// Looks the bank of a bank field up and shows it; false when the code is not a bank.
bool FrmStaDeffet::CercaBanca(int indice)
{
    QLineEdit* campo = Txt(indice);
    QLabel* banca = Lab(indice);
    // The account label is 5 keys past the bank label: 70 → 75, 80 → 85.
    QLabel* conto = Lab(indice + 5);
    banca->clear();
    conto->clear();
    // An empty bank code means no limit: labels cleared, error mark removed, check passed.
    if (campo->text().trimmed().isEmpty()) {
        m_comune->SegnaErrore(campo, false);
        return true;
    }
    std::optional<BancaTrovata> b;
    try {
        StatoAvvio& st = avvio().Stato();
        // With no database, or if the lookup throws (after its message), b stays empty and the
        // code is marked wrong.
        if (st.ogDatabase)
            b = AiutoBanche::Cerca(*st.ogDatabase, st.osConnessione, campo->text());
    } catch (...) {
        avvio().Msg().MsgErrfrm(
            {}, {}, QStringLiteral("(") + m_caption + QStringLiteral(") Errore durante la ricerca della banca  "));
    }
    if (!b) {
        m_comune->SegnaErrore(campo, true);
        return false;
    }
    m_comune->SegnaErrore(campo, false);
    // The code as the bank has it, whatever case it was typed in.
    if (!b->Banca.isEmpty() && campo->text() != b->Banca)
        campo->setText(b->Banca);
    banca->setText(AiutoBanche::EtichettaBanca(*b));
    conto->setText(b->DescrConto);
    return true;
}

bool FrmStaDeffet::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Only key releases on the form's own fields are handled; every event still goes on to the
    // base filter.
    if (evento->type() == QEvent::KeyRelease) {
        auto* campo = qobject_cast<QLineEdit*>(oggetto);
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (campo && IndiceDi(campo) >= 0)
            txt_KeyUp(campo, k->key(), k->modifiers() & Qt::ShiftModifier);
    }
    return FormFunzione::eventFilter(oggetto, evento);
}

void FrmStaDeffet::txt_KeyUp(QLineEdit* campo, int tasto, bool shift)
{
    const int i = IndiceDi(campo);
    // F2 to F5 without Shift open the help, and only on the two bank fields.
    if ((i == 70 || i == 80) && !shift && tasto >= Qt::Key_F2 && tasto <= Qt::Key_F5)
        Aiuto(i);
}

// The "..." button acts as F2 pressed in its field.
void FrmStaDeffet::ComHlp_Click(int indice)
{
    Txt(indice)->setFocus();
    txt_KeyUp(Txt(indice), Qt::Key_F2, false);
}

// The lookup help on the banks: the bank picked fills the field and its labels.
void FrmStaDeffet::Aiuto(int indice)
{
    QLineEdit* campo = Txt(indice);
    QString codice;
    // A help function set from outside replaces the database dialog.
    if (aiutoBanche) {
        codice = aiutoBanche(campo->text());
    } else {
        StatoAvvio& st = avvio().Stato();
        if (!st.ogDatabase)
            return;
        try {
            if (auto b = DlgAiuto::ScegliBanca(*st.ogDatabase, st.osConnessione, campo->text(), this))
                codice = b->Banca;
        } catch (...) {
            avvio().Msg().MsgErrfrm(
                {}, {}, QStringLiteral("(") + m_caption + QStringLiteral(") Errore durante la ricerca della banca  "));
            return;
        }
    }
    // An empty code means the help was cancelled: the field keeps its text.
    if (codice.isEmpty())
        return;
    campo->setText(codice);
    // A code picked and found releases the focus lock held by this field.
    if (CercaBanca(indice) && m_ritorno == campo)
        m_ritorno = nullptr;
    campo->setFocus();
}

// ---- Print -----------------------------------------------------------------------------------

int FrmStaDeffet::Messaggio(const QString& testo, const QString& titolo)
{
    // A title is passed only when one is given, otherwise the message box uses its default.
    return avvio().Msg().msgCom(testo, QStringLiteral("&Ok"), {}, {},
        titolo.isEmpty() ? std::optional<QString> {} : std::optional<QString>(titolo));
}

// The fields as typed, for the checks shared with the command line.
CampiDistinta FrmStaDeffet::Campi() const
{
    // Plain text and box states, unchecked here; ControllaCampiDistinta does the checks.
    CampiDistinta c;
    c.numDa = Txt(10)->text();
    c.numA = Txt(20)->text();
    c.anno = Txt(25)->text();
    c.dataDa = Txt(30)->text();
    c.dataA = Txt(40)->text();
    c.scadDa = Txt(50)->text();
    c.scadA = Txt(60)->text();
    c.bancaDa = Txt(70)->text();
    c.bancaA = Txt(80)->text();
    c.copie = Txt(90)->text();
    c.indirizzi = Che(0)->isChecked();
    c.subtotali = Che(1)->isChecked();
    c.soloTotali = CheTotDist->isChecked();
    c.perNome = OptOrdin(1)->isChecked();
    c.cupCig = CheStaCUPCIG->isChecked();
    return c;
}

void FrmStaDeffet::ComStampa_Click() { Stampa(nullptr); }

// The job's record from the fields, or nothing when a print is running or a field is wrong
// (the message is shown).
std::optional<ParametriDistinta> FrmStaDeffet::CampiControllati()
{
    // Refused while another print is reported active.
    if (ValoreStampaAttiva() == 1) {
        Messaggio(QStringLiteral("Non è possibile lanciare più di una stampa alla volta"));
        return std::nullopt;
    }
    ParametriDistinta par;
    if (const std::optional<ErroreCampiDistinta> errore = ControllaCampiDistinta(Campi(), par)) {
        // The missing-year message gets its own title; all others use the default.
        Messaggio(errore->messaggio,
            errore->messaggio.startsWith(QLatin1String("Si prega di inserire l'anno"))
                ? QStringLiteral("Stampa distinta")
                : QString());
        return std::nullopt;
    }
    return par;
}

// The worker, made on the first print with what the start-up learnt.
StDistinta& FrmStaDeffet::Lavoro()
{
    // Built once on the first print and kept, so later prints reuse the environment taken here.
    if (!m_worker) {
        StatoAvvio& st = avvio().Stato();
        AmbienteDistinta a;
        a.db = st.ogDatabase.get();
        a.connessione = st.osConnessione;
        a.messaggi = &avvio().Msg();
        a.menu = st.ogMenu;
        a.stampa = &Contesto();
        a.leggiPersonal
            = [this](const QString& g, const QString& k, const QString& d) { return avvio().LeggiPersonal(g, k, d); };
        // The company values read at start-up.
        if (st.ditta)
            a.ImpostaDaDitta(*st.ditta);
        m_worker = std::make_unique<StDistinta>(a);
    }
    return *m_worker;
}

// The options of this job: those given ("Stampa a Video"), else the form's own.
OpzSta& FrmStaDeffet::OpzioniLavoro(OpzSta* opzioni)
{
    if (!m_opzSta) {
        m_opzSta = std::make_unique<OpzSta>();
        m_opzSta->SezioneIni = objectName();
    }
    // Options given by the caller win over the form's own, which are made here if load never
    // created them.
    return opzioni ? *opzioni : *m_opzSta;
}

void FrmStaDeffet::Stampa(OpzSta* opzioni)
{
    std::optional<ParametriDistinta> par = CampiControllati();
    if (!par)
        return;
    try {
        StDistinta& w = Lavoro();
        OpzSta& opz = OpzioniLavoro(opzioni);
        // The break setting depends on the worker's environment, so it is set on every print.
        par->obRottDopo10 = RottDopo10(w.Ambiente());
        w.ImpostaParametri(*par);
        // The worker keeps only a pointer, so the options must outlive the job; both are members
        // of the form.
        w.ogOpzSta = &opz;
        // Once any print goes to screen the flag stays set, so Form_Unload runs the preview
        // cleanup.
        if (opz.StaVid == OpzSta::Video)
            m_anteprima = true;
        w.AvviaStampa();
    } catch (...) {
        avvio().Msg().MsgErrore(
            {}, {}, QStringLiteral("(") + m_caption + QStringLiteral(") Errore durante la stampa  "), {});
    }
}

void FrmStaDeffet::cmdStaVid_Click()
{
    if (!m_opzSta)
        return;
    // The job alone goes to the screen: the form's destination stays as the clerk chose it.
    m_opzVideo = std::make_unique<OpzSta>(OpzioniStampa::OpzioniAVideo(*m_opzSta));
    // m_opzVideo is a member so the copy the worker points to stays alive after this call,
    // replaced only by the next screen print.
    Stampa(m_opzVideo.get());
}

void FrmStaDeffet::comSceStam_Click()
{
    if (!m_opzSta)
        return;
    const StatoAvvio& st = avvio().Stato();
    // The dialog edits m_opzSta in place; the label is refreshed afterwards to show the new
    // printer.
    FrmSceltaStam::Apri(Contesto(), FileIni { st.osFileIni, st.osFileIniComune }, *m_opzSta, this);
    VisStaAttuale();
}

void FrmStaDeffet::ComChiudi_Click() { close(); }

// ---- Closing ---------------------------------------------------------------------------------

bool FrmStaDeffet::Occupata() const { return m_worker && m_worker->obStaAtt; }

// Closing is refused while the worker says a print is active; with no worker yet it is allowed.
bool FrmStaDeffet::Form_QueryUnload()
{
    if (m_worker && m_worker->obStaAtt) {
        Messaggio(QStringLiteral("Stampa ancora attiva, non è possibbile uscire dal programma"));
        return false;
    }
    return true;
}

void FrmStaDeffet::Form_Unload()
{
    // The preview cleanup runs only if a screen print happened and a cleanup hook was set.
    if (m_anteprima && scaricaAnteprima)
        scaricaAnteprima();
    // The worker goes first, as it holds a pointer to the options reset after it.
    m_worker.reset();
    m_opzSta.reset();
    m_opzVideo.reset();
}
