/*
 * Prepares the bank file of a RiBa or RID batch and can print its record layout. The mode comes
 * from the launch parameter 'J': Form_Load sets it, and AdattaAlLancio switches it later. Leaving
 * the batch field runs CercaDistinta, which shows the presentation date and builds the file name.
 * Elaborazione checks the fields, reads the batch again, sets up the StRiBa worker, writes the
 * file under a progress dialog and then prints the layout. Form_Load must succeed first, because
 * m_comune and m_opzSta are created there. m_inElaborazione and the worker's active print both
 * block a second run, a mode switch and closing.
 */
#include "FrmStaRiBa.h"

#include "Avvio.h"
#include "CollegaIni.h"
#include "ConnessioneDb.h"
#include "ContestoStampa.h"
#include "Database.h"
#include "DatiFormRiBa.h"
#include "ErroreTelvar.h"
#include "FormComune.h"
#include "FrmSceltaStam.h"
#include "Gen.h"
#include "ImpostazioniDitta.h"
#include "IniFile.h"
#include "IntegritaDitta.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "StRiBa.h"
#include "StampaAttiva.h"
#include "Stampanti.h"
#include "frmStampaInCorso.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

using namespace DatiFormRiBa;

namespace {
// Display format for both the processing date and the presentation date.
const QString kData = QStringLiteral("dd/mm/yyyy");
}

// Only the widgets are built here; settings, dates and the batch lookup are set up by Form_Load.
FrmStaRiBa::FrmStaRiBa(Avvio& avvio, QWidget* parent)
    : FormFunzione(avvio, QStringLiteral("FrmStaRiBa"), parent)
{
    setWindowTitle(QStringLiteral(" Preparazione file RiBa"));
    setProperty("HelpContextID", 40800);
    CreaControlli();
}

FrmStaRiBa::~FrmStaRiBa() = default;

// ---- Layout ----------------------------------------------------------------------------------

void FrmStaRiBa::CreaControlli()
{
    // A label owned by the form; a buddy lets the label's mnemonic move focus to the field, and
    // nullptr is passed for labels of display-only widgets.
    auto etichetta = [this](const QString& testo, QWidget* campo) {
        auto* l = new QLabel(testo, this);
        if (campo)
            l->setBuddy(campo);
        return l;
    };
    // Each field is stored in m_txt under its index. 10 (date), 20 (batch) and 30 (reference) are
    // the numbers later passed to Txt.
    auto campo = [this](int indice, const QString& nome, int larghezza) {
        auto* t = new QLineEdit(this);
        t->setObjectName(nome);
        t->setFixedWidth(larghezza);
        m_txt.insert(indice, t);
        return t;
    };
    // Width of a date with one digit to spare, plus padding. The date, the batch number and the
    // presentation date share it, and the reference field gets twice as much.
    const int largData = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;

    QLineEdit* data = campo(10, QStringLiteral("TxtDataElaborazione"), largData);
    data->setMaxLength(10);
    QLineEdit* numero = campo(20, QStringLiteral("TxtNumDistinta"), largData);
    // At most nine characters, only digits and spaces; the validator is owned by the field, so it
    // is destroyed with it.
    numero->setMaxLength(9);
    numero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), numero));
    QLineEdit* codRif = campo(30, QStringLiteral("TxtCodRiferimento"), largData * 2);
    codRif->setMaxLength(35);

    // The map keys are read back by the grid below through value(); 30 and 31 are also the indices
    // used by Lab in ImpostaModo and TipoRidCambiato.
    m_label1.insert(11, etichetta(QStringLiteral("Data Elaborazione:"), data));
    m_label1.insert(5, etichetta(QStringLiteral("Nr. Distinta:"), numero));
    m_label1.insert(0, etichetta(QStringLiteral("Data Presentazione:"), nullptr));
    LabDataPresentazione = new QLabel(this);
    LabDataPresentazione->setObjectName(QStringLiteral("LabDataPresentazione"));
    LabDataPresentazione->setMinimumWidth(largData);
    LabDataPresentazione->setFrameShape(QFrame::StyledPanel);
    LabDataPresentazione->setFrameShadow(QFrame::Sunken);
    m_lab.insert(30, etichetta(QStringLiteral("Codice Riferim.:"), codRif));

    CheSepa = new QCheckBox(QStringLiteral("Pres.da regolare in SEPA"), this);
    CheSepa->setObjectName(QStringLiteral("CheSepa"));
    ComTipoRid = new QComboBox(this);
    ComTipoRid->setObjectName(QStringLiteral("ComTipoRid"));
    ComTipoRid->addItems({ QStringLiteral("RID a lunghezza fissa"), QStringLiteral("SEPA SDD XML (CBI)") });
    ComTipoRid->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_lab.insert(31, etichetta(QStringLiteral("Tipo File:"), ComTipoRid));
    CheB2b = new QCheckBox(QStringLiteral("Schema B2B"), this);
    CheB2b->setObjectName(QStringLiteral("CheB2b"));
    auto* euro = new QCheckBox(QStringLiteral("Scrivi importo in Euro"), this);
    euro->setObjectName(QStringLiteral("CheEuro"));
    // m_che keys: 2 is the euro box, 1 file creation, 0 layout printing; Form_Load and Campi read
    // them through Che with these numbers.
    m_che.insert(2, euro);

    Frame1 = new QGroupBox(QStringLiteral("Tipo di Elaborazione"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* file = new QCheckBox(QStringLiteral("Creazione File ASCII:"), Frame1);
    file->setObjectName(QStringLiteral("CheFile"));
    auto* tracciato = new QCheckBox(QStringLiteral("Stampa Tracciato:"), Frame1);
    tracciato->setObjectName(QStringLiteral("CheTracciato"));
    m_che.insert(1, file);
    m_che.insert(0, tracciato);
    {
        // The caption before the box, as the operators know it; the boxes line up on the right.
        auto* g = new QVBoxLayout(Frame1);
        for (QCheckBox* c : { file, tracciato }) {
            // Right-to-left puts each box after its caption, the order the frame's comment
            // describes.
            c->setLayoutDirection(Qt::RightToLeft);
            g->addWidget(c, 0, Qt::AlignLeft);
        }
        // Both boxes get the wider of the two hints, so their boxes stand in one column.
        const int larg = std::max(file->sizeHint().width(), tracciato->sizeHint().width());
        file->setMinimumWidth(larg);
        tracciato->setMinimumWidth(larg);
    }

    // A read-only field rather than a label: a long path shows its end (the file's name), and the
    // clerk can scroll, select and copy it. Not a stop of Enter or Tab.
    LabFileName = new QLineEdit(this);
    LabFileName->setObjectName(QStringLiteral("LabFileName"));
    LabFileName->setReadOnly(true);
    LabFileName->setFocusPolicy(Qt::ClickFocus);
    // Room for about 46 characters of path before the row stretches.
    LabFileName->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 46);
    LabFileName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_lab.insert(2, etichetta(QStringLiteral("Nome File ASCII:"), nullptr));
    ComOpz = new QPushButton(QStringLiteral("Cambia"), this);
    ComOpz->setObjectName(QStringLiteral("ComOpz"));

    comSceStam = new QPushButton(QStringLiteral("Seleziona Destinazione Stampa"), this);
    comSceStam->setObjectName(QStringLiteral("comSceStam"));
    labStaAttuale = new QLabel(this);
    labStaAttuale->setObjectName(QStringLiteral("labStaAttuale"));
    labStaAttuale->setWordWrap(true);

    LabEsito = new QLabel(this);
    LabEsito->setObjectName(QStringLiteral("LabEsito"));
    LabEsito->setWordWrap(true);
    LabEsito->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path takes the width the window has: it never widens the window and squeezes the frames.
    LabEsito->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    ComElaborazione = new QPushButton(QStringLiteral("&Elaborazione"), this);
    ComElaborazione->setObjectName(QStringLiteral("ComElaborazione"));
    ComChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ComChiudi->setObjectName(QStringLiteral("ComChiudi"));
    for (QPushButton* b : { ComElaborazione, ComChiudi })
        b->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Elaborazione")) + 40);

    // Labels in one column on the left, fields beside them.
    auto* griglia = new QGridLayout;
    griglia->setHorizontalSpacing(10);
    griglia->setVerticalSpacing(8);
    // Four rows: date; batch with presentation date on its right; reference with the SEPA box; RID
    // file kind with the B2B box.
    griglia->addWidget(m_label1.value(11), 0, 0);
    griglia->addWidget(data, 0, 1, Qt::AlignLeft);
    griglia->addWidget(m_label1.value(5), 1, 0);
    griglia->addWidget(numero, 1, 1, Qt::AlignLeft);
    griglia->addWidget(m_label1.value(0), 1, 2, Qt::AlignRight);
    griglia->addWidget(LabDataPresentazione, 1, 3, Qt::AlignLeft);
    griglia->addWidget(m_lab.value(30), 2, 0);
    griglia->addWidget(codRif, 2, 1, 1, 2, Qt::AlignLeft);
    griglia->addWidget(CheSepa, 2, 3, Qt::AlignLeft);
    griglia->addWidget(m_lab.value(31), 3, 0);
    griglia->addWidget(ComTipoRid, 3, 1, 1, 2, Qt::AlignLeft);
    griglia->addWidget(CheB2b, 3, 3, Qt::AlignLeft);
    // Column 4 stays empty and takes all spare width, so columns 0 to 3 stay packed on the left.
    griglia->setColumnStretch(4, 1);

    auto* rigaOpz = new QHBoxLayout;
    rigaOpz->addWidget(Frame1);
    auto* colEuro = new QVBoxLayout;
    colEuro->addStretch();
    colEuro->addWidget(euro);
    colEuro->addStretch();
    rigaOpz->addSpacing(12);
    rigaOpz->addLayout(colEuro);
    rigaOpz->addStretch();

    auto* rigaFile = new QHBoxLayout;
    rigaFile->addWidget(m_lab.value(2));
    rigaFile->addWidget(LabFileName, 1);
    rigaFile->addWidget(ComOpz);

    auto* rigaStampa = new QHBoxLayout;
    rigaStampa->addWidget(comSceStam);
    rigaStampa->addWidget(labStaAttuale, 1);

    auto* rigaBottoni = new QHBoxLayout;
    rigaBottoni->addStretch();
    rigaBottoni->addWidget(ComElaborazione, 0, Qt::AlignBottom);
    rigaBottoni->addWidget(ComChiudi, 0, Qt::AlignBottom);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 12);
    v->setSpacing(10);
    v->addLayout(griglia);
    v->addLayout(rigaOpz);
    v->addLayout(rigaFile);
    v->addLayout(rigaStampa);
    v->addStretch();
    // The outcome on a line of its own, the whole width of the window.
    v->addWidget(LabEsito);
    v->addLayout(rigaBottoni);

    // Explicit chain because creation order differs from screen order; the read-only name field
    // and the presentation label are left out of it.
    setTabOrder(data, numero);
    setTabOrder(numero, codRif);
    setTabOrder(codRif, CheSepa);
    setTabOrder(CheSepa, ComTipoRid);
    setTabOrder(ComTipoRid, CheB2b);
    setTabOrder(CheB2b, euro);
    setTabOrder(euro, file);
    setTabOrder(file, tracciato);
    setTabOrder(tracciato, ComOpz);
    setTabOrder(ComOpz, comSceStam);
    setTabOrder(comSceStam, ComElaborazione);
    setTabOrder(ComElaborazione, ComChiudi);

    connect(ComElaborazione, &QPushButton::clicked, this, &FrmStaRiBa::ComElaborazione_Click);
    connect(ComOpz, &QPushButton::clicked, this, &FrmStaRiBa::ComOpz_Click);
    connect(comSceStam, &QPushButton::clicked, this, &FrmStaRiBa::comSceStam_Click);
    connect(ComChiudi, &QPushButton::clicked, this, &FrmStaRiBa::ComChiudi_Click);
    // Each change of file kind passes through TipoRidCambiato, which re-derives the extension and
    // the name shown.
    connect(ComTipoRid, &QComboBox::currentIndexChanged, this, &FrmStaRiBa::TipoRidCambiato);
}

// Sets m_tipoFile and shows the RID-only rows. The B2B box is always hidden here; only
// TipoRidCambiato shows it again, for an SDD file. The title is only set for RID; for RiBa the
// current title stays.
void FrmStaRiBa::ImpostaModo(bool rid)
{
    if (rid) {
        setWindowTitle(QStringLiteral(" Preparazione file RID"));
        m_tipoFile = TipoRid;
    } else {
        m_tipoFile = TipoRiba;
    }
    CheSepa->setVisible(rid);
    Lab(30)->setVisible(rid);
    Txt(30)->setVisible(rid);
    Lab(31)->setVisible(rid);
    ComTipoRid->setVisible(rid);
    CheB2b->setVisible(false);
}

// True only in RID mode with the second entry, the SEPA SDD XML file; in RiBa mode the combo's
// index is ignored.
bool FrmStaRiBa::FileSdd() const { return m_tipoFile == TipoRid && ComTipoRid->currentIndex() == 1; }

// The SDD file has its own extension and no use for the fixed-width RID's SEPA box and reference.
void FrmStaRiBa::TipoRidCambiato()
{
    // Besides toggling the boxes, the extension switches between EstensioneSdd and the one read
    // from the ini file. The name shown keeps its folder and base name. Example: "/dati/d12.txt"
    // becomes "/dati/d12." plus EstensioneSdd, and completeBaseName keeps "a.b" from "a.b.txt". An
    // empty name stays empty.
    const bool sdd = FileSdd();
    CheB2b->setVisible(sdd);
    CheSepa->setEnabled(!sdd);
    Lab(30)->setEnabled(!sdd);
    Txt(30)->setEnabled(!sdd);
    m_estensione = sdd ? EstensioneSdd : m_estensioneIni;
    if (!m_nomeFile.isEmpty()) {
        const QFileInfo fi(m_nomeFile);
        MostraNomeFile(QDir(fi.path()).filePath(fi.completeBaseName() + QLatin1Char('.') + m_estensione));
    }
}

void FrmStaRiBa::MostraNomeFile(const QString& nome)
{
    // The one place where m_nomeFile changes; field and tooltip always show the same path.
    m_nomeFile = nome;
    LabFileName->setText(nome);
    LabFileName->setToolTip(nome);
    // Cursor at the end, so a path wider than the field shows the file's name.
    LabFileName->setCursorPosition(int(nome.size()));
}

void FrmStaRiBa::MostraDataPresentazione(const QDate& data)
{
    // Kept for Elabora, which reads the batch again with this date; an invalid date clears the
    // label.
    m_dataPresentazione = data;
    LabDataPresentazione->setText(data.isValid() ? Gen::FormattaData(data, kData) : QString());
}

// What was found for a batch no longer holds: its date, its file name, the outcome of its run.
void FrmStaRiBa::DimenticaDistinta()
{
    // Zero means no batch found; AdattaAlLancio tests it before rebuilding the name.
    m_numDistinta = 0;
    MostraDataPresentazione({});
    MostraNomeFile({});
    LabEsito->clear();
}

void FrmStaRiBa::AdattaAlLancio(const QString& param)
{
    // Called when the function is launched again on the open form. Nothing happens when loading
    // failed or when the requested mode is the current one.
    const bool rid = ModoRid(Gen::EstraiParametro(param, QLatin1Char('J')));
    if (oiLoadOk != 1 || rid == (m_tipoFile == TipoRid))
        return;
    // While a run or its print is going, the switch is refused; the message names the mode that
    // stays, the opposite of the requested one.
    if (Occupata() || m_inElaborazione) {
        Messaggio(QStringLiteral("Elaborazione in corso: la maschera resta in modalità ")
            + (rid ? QStringLiteral("RiBa") : QStringLiteral("RID"))
            + QStringLiteral(".\r\nRichiamare la funzione al termine."));
        return;
    }
    ImpostaModo(rid);
    m_caption = rid ? QStringLiteral(" Preparazione file RID") : QStringLiteral(" Preparazione file RiBa");
    // The FormComune title wraps the caption when it exists; plain caption otherwise.
    setWindowTitle(m_comune ? m_comune->Titolo(m_caption) : m_caption);
    // Must be re-read before TipoRidCambiato, which takes m_estensioneIni when the kind is not
    // SDD.
    m_estensioneIni = EstensioneFile(
        [this](const QString& s, const QString& k, const QString& d) { return LeggiIni(s, k, d); }, rid);
    // The file kind chosen in the RID band holds again when the band comes back.
    TipoRidCambiato();
    // The SEPA box and the reference belong to one RID run; they do not carry over a switch.
    CheSepa->setChecked(false);
    Txt(30)->clear();
    // The other kind's run is not this one's outcome.
    LabEsito->clear();
    // The window takes the height of the rows it shows: no empty band where the RID rows were.
    // An empty outcome keeps its line, as when the window first showed.
    LabEsito->setMinimumHeight(LabEsito->sizeHint().height());
    // The layout is activated before the resize so that sizeHint no longer counts the rows just
    // hidden.
    if (layout())
        layout()->activate();
    resize(width(), sizeHint().height());
    // The batch typed stays; its file now has the other kind's name.
    if (m_numDistinta != 0 && !m_comune->InErrore(Txt(20)))
        ImpostaNomeFile();
}

// ---- Loading ---------------------------------------------------------------------------------

void FrmStaRiBa::Form_Load()
{
    // -1 until every step below has succeeded; AdattaAlLancio and the mode switch rely on 1.
    oiLoadOk = -1;
    try {
        m_caption = windowTitle();
        // The mode is set first: the extension and FileSdd below depend on m_tipoFile.
        ImpostaModo(ModoRid(Gen::EstraiParametro(osParam, QLatin1Char('J'))));

        StatoAvvio& st = avvio().Stato();
        MenuLink* menu = st.ogMenu;
        ImpostazioniForm imp = ImpostazioniComuni(st.ditta.get(), menu,
            [this](const QString& g, const QString& k, const QString& d) { return avvio().LeggiPersonal(g, k, d); });
        if (menu)
            m_idAzienda = menu->LeggiValore(QStringLiteral("idazienda"));
        // The minimum date from start-up replaces the default only when it converts to a real
        // date.
        const QDate minima = Gen::ConvertiData(st.osDataMinima);
        if (minima != Gen::DataNulla())
            imp.dataMinima = minima;
        m_comune = new FormComune(this, imp);
        m_comune->ImpostaForm();

        m_opzSta = std::make_unique<OpzSta>();
        m_opzSta->SezioneIni = objectName();
        OpzioniStampa::IniOpzSta(Contesto(), *m_opzSta, osKeySec, {}, {}, {}, {});
        // Asked once the form is on screen: the print system may keep it waiting.
        QTimer::singleShot(0, this, [this] { OpzioniStampa::ControllaStampante(Contesto(), *m_opzSta); });
        VisStaAttuale();

        // Defaults: file creation on, layout printing and euro amounts off.
        Che(0)->setChecked(false);
        Che(2)->setChecked(false);
        Che(1)->setChecked(true);

        const LeggiChiave leggi
            = [this](const QString& s, const QString& k, const QString& d) { return LeggiIni(s, k, d); };
        // The ini extension is kept apart from m_estensione so that leaving the SDD kind can
        // restore it.
        m_estensioneIni = EstensioneFile(leggi, m_tipoFile == TipoRid);
        m_estensione = FileSdd() ? EstensioneSdd : m_estensioneIni;

        // The processing date defaults to the company's working date, then the menu's, then today.
        m_dataLavoro = DataLavoro();
        Txt(10)->setText(Gen::FormattaData(m_dataLavoro, kData));

        m_dirFile = DatiFormRiBa::DirectoryFile(leggi);

        m_comune->CampoData(Txt(10));
        m_comune->ImpostaCampi();
        // Leaving a field managed by FormComune reaches txt_LostFocus, which looks up the batch.
        connect(m_comune, &FormComune::CampoLasciato, this, &FrmStaRiBa::txt_LostFocus);
        oiLoadOk = 1;
    } catch (...) {
        avvio().Msg().MsgErrfrm({}, {}, m_caption + QStringLiteral("\r\n"));
        oiLoadOk = -1;
    }
}

ContestoStampa& FrmStaRiBa::Contesto()
{
    // A print context set from outside takes precedence; otherwise one is created on first use and
    // reused for the form's life.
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

QDate FrmStaRiBa::DataLavoro() const
{
    // First valid date wins: company data, then menu, then the system date.
    if (const DatiDitta* d = avvio().Stato().ditta.get(); d && d->otDataLavoro.isValid())
        return d->otDataLavoro;
    if (MenuLink* menu = avvio().Stato().ogMenu) {
        const QDate d = menu->DataLavoro();
        if (d.isValid())
            return d;
    }
    return QDate::currentDate();
}

QString FrmStaRiBa::LeggiIni(const QString& sezione, const QString& chiave, const QString& predefinito) const
{
    const StatoAvvio& st = avvio().Stato();
    // Reads through both the program's and the common ini file.
    return ::LeggiIni(FileIni { st.osFileIni, st.osFileIniComune }, sezione, chiave, predefinito);
}

bool FrmStaRiBa::ScriviIni(const QString& sezione, const QString& chiave, const QString& valore)
{
    const StatoAvvio& st = avvio().Stato();
    // Returns AggiornaIni's result; its failures are reported through the application's messages.
    return AggiornaIni(FileIni { st.osFileIni, st.osFileIniComune }, &avvio().Msg(), sezione, chiave, valore);
}

// ---- Batch lookup and file name --------------------------------------------------------------

void FrmStaRiBa::txt_LostFocus(QLineEdit* campo)
{
    // During a run the lookup is skipped; Elabora reads the batch itself.
    if (campo == Txt(20) && !m_inElaborazione)
        CercaDistinta();
}

void FrmStaRiBa::CercaDistinta()
{
    QLineEdit* campo = Txt(20);
    // Zero is taken as no number at all, the required-field case.
    const qint64 numero = NumeroDistinta(campo->text());
    if (numero == 0) {
        DimenticaDistinta();
        Messaggio(QStringLiteral("Obbligatorio indicare il nr. di distinta"));
        m_comune->SegnaErrore(campo, true);
        return;
    }
    try {
        StatoAvvio& st = avvio().Stato();
        if (!st.ogDatabase)
            throw ErroreTelvar(3420, QStringLiteral("Database dell'azienda non aperto"), objectName());
        // An empty optional means no batch with that number.
        const std::optional<QDate> d
            = DatiFormRiBa::CercaDistinta(*st.ogDatabase, st.osConnessione, numero, m_dataLavoro);
        if (!d) {
            DimenticaDistinta();
            Messaggio(QStringLiteral("Distinta inesistente"));
            m_comune->SegnaErrore(campo, true);
        } else {
            m_comune->SegnaErrore(campo, false);
            // The outcome line is cleared only when the batch changes, so returning to the same
            // number keeps the last result.
            if (numero != m_numDistinta)
                LabEsito->clear();
            m_numDistinta = numero;
            MostraDataPresentazione(*d);
        }
    } catch (...) {
        // Any error forgets the batch and marks the field; the return skips the file name.
        DimenticaDistinta();
        ErroreImprevisto(QStringLiteral(") Errore durante la ricerca della distinta  "));
        m_comune->SegnaErrore(campo, true);
        return;
    }
    // The name is built only when the field ended without error.
    if (!m_comune->InErrore(campo))
        ImpostaNomeFile();
}

// Without an open database the name part is empty; NomeFile composes the name from company id,
// that part, batch number, kind and extension.
void FrmStaRiBa::ImpostaNomeFile()
{
    try {
        StatoAvvio& st = avvio().Stato();
        QString nomeRiba;
        if (st.ogDatabase)
            nomeRiba = LeggiNomeRiba(*st.ogDatabase, st.osConnessione);
        const QString nome = NomeFile(m_idAzienda, nomeRiba, m_numDistinta, m_tipoFile, m_estensione);
        // A folder given relative to the working folder is shown whole, as the file will be.
        MostraNomeFile(QFileInfo(PercorsoFile(m_dirFile, nome)).absoluteFilePath());
        // A new batch starts again from the configured folder; any folder chosen earlier is
        // dropped.
        m_dirScelta = m_dirFile;
    } catch (...) {
        ErroreImprevisto(QStringLiteral(") Errore durante la composizione del nome del file  "));
    }
}

void FrmStaRiBa::ComOpz_Click()
{
    // Qt's own save dialog: filter and default suffix follow the current extension.
    QFileDialog codFile(this, QStringLiteral("Nome del file di stampa"));
    codFile.setObjectName(QStringLiteral("codFile"));
    codFile.setOption(QFileDialog::DontUseNativeDialog);
    codFile.setAcceptMode(QFileDialog::AcceptSave);
    codFile.setFileMode(QFileDialog::AnyFile);
    codFile.setNameFilter(QStringLiteral("Testo (*.") + m_estensione + QLatin1Char(')'));
    codFile.setDefaultSuffix(m_estensione);
    const QFileInfo attuale(m_nomeFile);
    // Start folder: that of the current name when it exists, else the folder last chosen, else the
    // configured one.
    QString dir = m_dirScelta.isEmpty() ? m_dirFile : m_dirScelta;
    if (!m_nomeFile.isEmpty() && attuale.dir().exists())
        dir = attuale.absolutePath();
    codFile.setDirectory(dir);
    if (!m_nomeFile.isEmpty())
        codFile.selectFile(attuale.fileName());
    // Cancelling keeps the name shown.
    if (codFile.exec() != QDialog::Accepted || codFile.selectedFiles().isEmpty())
        return;
    // cleanPath removes redundant separators and dot segments.
    const QString scelto = QDir::cleanPath(codFile.selectedFiles().constFirst());
    MostraNomeFile(scelto);
    const QFileInfo fi(scelto);
    // Only a choice that carries a folder updates m_dirScelta. Example: "/dati/riba/d1.txt"
    // differs from its name "d1.txt", so "/dati/riba" is stored, and Elabora saves it as DirRiBa
    // after writing the file.
    if (fi.fileName().compare(scelto, Qt::CaseInsensitive) != 0)
        m_dirScelta = fi.absolutePath();
}

// ---- Print destination -----------------------------------------------------------------------

void FrmStaRiBa::comSceStam_Click()
{
    // Without print options, which Form_Load creates, there is nothing to choose.
    if (!m_opzSta)
        return;
    const StatoAvvio& st = avvio().Stato();
    FrmSceltaStam::Apri(Contesto(), FileIni { st.osFileIni, st.osFileIniComune }, *m_opzSta, this);
    VisStaAttuale();
}

void FrmStaRiBa::VisStaAttuale()
{
    // Empty description when the print options are missing.
    const QString descr = m_opzSta ? Stampanti::DescrStampanteAttuale(Contesto(), *m_opzSta) : QString();
    labStaAttuale->setText(QStringLiteral("Stampante attuale: ") + descr);
}

// ---- Run -------------------------------------------------------------------------------------

void FrmStaRiBa::ComElaborazione_Click()
{
    // Checked in this order: no second run, no other print active, date completed, fields valid,
    // and confirmation only when a file is to be written. msgCom returns 1 for "Si".
    if (m_inElaborazione)
        return;
    if (ValoreStampaAttiva() == 1) {
        Messaggio(QStringLiteral("Non è possibile lanciare più di una stampa alla volta"));
        return;
    }
    // A date typed short is completed, as leaving its field does.
    m_comune->ControllaData(Txt(10));
    RichiestaRiBa richiesta;
    // ControllaCampiRiBa fills richiesta from the raw texts, or returns the first error to show.
    if (const std::optional<ErroreCampiRiBa> errore = ControllaCampiRiBa(Campi(), richiesta)) {
        Messaggio(errore->messaggio);
        return;
    }
    if (Che(1)->isChecked()) {
        const int risposta = avvio().Msg().msgCom(QStringLiteral("Confermi la creazione del file ASCII ?"),
            QStringLiteral("Si"), QStringLiteral("No"), {}, TitoloConferma);
        if (risposta != 1)
            return;
    }
    // The flag and the disabled button last exactly as long as Elabora, and are restored whether
    // it returns or throws.
    m_inElaborazione = true;
    ComElaborazione->setEnabled(false);
    try {
        Elabora(richiesta);
    } catch (...) {
        // Corrente gives the error being handled in this catch.
        const ErroreTelvar e = ErroreTelvar::Corrente();
        StatoAvvio& st = avvio().Stato();
        // A damaged company file may show itself at the batch's first read: the same offer as
        // the run's own check.
        if (e.Numero() == ErrDb::NonUnDatabase && st.ogDatabase)
            OffriRecupero(*st.ogDatabase, st.osConnessione, avvio().Msg(),
                QStringLiteral("(") + m_caption.trimmed() + QStringLiteral(") Errore durante l'elaborazione  "), e);
        else
            ErroreImprevisto(QStringLiteral(") Errore durante l'elaborazione  "));
    }
    // The progress dialog is released once control is back in the event loop.
    if (m_avanzamento)
        m_avanzamento->deleteLater();
    m_inElaborazione = false;
    ComElaborazione->setEnabled(true);
}

StRiBa& FrmStaRiBa::CreaWorker()
{
    // Built once, on the first run; later runs reuse it with the environment read then.
    if (!m_worker) {
        StatoAvvio& st = avvio().Stato();
        AmbienteRiBa amb;
        amb.db = st.ogDatabase.get();
        amb.connessione = st.osConnessione;
        amb.messaggi = &avvio().Msg();
        // The worker reports the count of receivables handled; false from Avanzamento stops it.
        amb.avanzamento = [this](long effetti) { return Avanzamento(effetti); };
        amb.stampa = &Contesto();
        if (MenuLink* menu = st.ogMenu) {
            amb.partIvaDitta = menu->LeggiValore(QStringLiteral("ditta.PartIva"));
            amb.codFiscDitta = menu->LeggiValore(QStringLiteral("ditta.CodFisc"));
            const QString lira = menu->LeggiValore(QStringLiteral("Ditta.CodLira"));
            if (!Gen::Vuoto(lira))
                amb.codLira = lira;
        }
        // When company data exist, their currency code replaces the one read from the menu.
        if (const DatiDitta* d = st.ditta.get()) {
            amb.codLira = d->osCodLira;
            amb.decimaliEuro = d->oiDecEuro;
        }
        m_worker = std::make_unique<StRiBa>(amb);
    }
    return *m_worker;
}

CampiRiBa FrmStaRiBa::Campi() const
{
    // Raw values for ControllaCampiRiBa.
    CampiRiBa c;
    c.dataCrea = Txt(10)->text();
    c.numDistinta = Txt(20)->text();
    c.creaFile = Che(1)->isChecked();
    c.stampaTracciato = Che(0)->isChecked();
    c.nomeFile = m_nomeFile;
    c.rid = m_tipoFile == TipoRid;
    c.sdd = FileSdd();
    // A box the kind of file hides or greys out asks nothing.
    c.sepa = c.rid && !c.sdd && CheSepa->isChecked();
    c.b2b = c.sdd && CheB2b->isChecked();
    c.codRifMitt = Txt(30)->text();
    return c;
}

bool FrmStaRiBa::Elabora(const RichiestaRiBa& r)
{
    StatoAvvio& st = avvio().Stato();
    // Thrown as an ErroreTelvar, so the caller's catch reports it.
    if (!st.ogDatabase)
        throw ErroreTelvar(3420, QStringLiteral("Database dell'azienda non aperto"), objectName());
    QLineEdit* campo = Txt(20);
    const bool creaFile = r.creaFile;
    // The file choice comes from the checked request, the layout print from the box.
    const bool tracciato = Che(0)->isChecked();
    // Every run says what it did itself: nothing of an earlier one stays.
    LabEsito->clear();

    const qint64 numero = r.numDistinta;
    const std::optional<DistintaTrovata> distinta
        = LeggiDistinta(*st.ogDatabase, st.osConnessione, numero, m_dataPresentazione);
    if (!distinta) {
        DimenticaDistinta();
        Messaggio(QStringLiteral("Distinta inesistente"));
        m_comune->SegnaErrore(campo, true);
        return false;
    }
    m_comune->SegnaErrore(campo, false);
    m_numDistinta = numero;
    MostraDataPresentazione(distinta->dataDist);

    StRiBa& w = CreaWorker();
    w.ImpostaParametri(ParametriLavoro(
        r, *distinta, [this](const QString& s, const QString& k, const QString& d) { return LeggiIni(s, k, d); }));
    w.ogOpzSta = m_opzSta.get();
    // A run to the screen marks a preview for Form_Unload to release.
    if (m_opzSta && m_opzSta->StaVid == OpzSta::Video)
        m_anteprima = true;

    // Both job flags start at 0; the file comes before the print, each raising its own flag.
    w.oiFile = 0;
    w.oiStampa = 0;
    if (creaFile)
        CreaFile(w);
    if (tracciato) {
        w.oiStampa = 1;
        w.AvviaStampa();
    }

    // The folder chosen in the dialog becomes the default, only after a file run.
    if (creaFile && !Gen::Vuoto(m_dirScelta))
        ScriviIni(QStringLiteral("Base"), QStringLiteral("DirRiBa"), m_dirScelta);
    return true;
}

// The bank file, with its progress window, and the outcome line.
void FrmStaRiBa::CreaFile(StRiBa& w)
{
    w.oiFile = 1;
    // A 0..0 range shows a busy bar. Auto reset and auto close are off, so the dialog stays until
    // hide. Zero duration shows it at once.
    m_avanzamento = new QProgressDialog(
        QStringLiteral("Creazione del file in corso..."), QStringLiteral("Interrompi"), 0, 0, this);
    m_avanzamento->setAutoReset(false);
    m_avanzamento->setAutoClose(false);
    m_avanzamento->setWindowTitle(TitoloRiba);
    m_avanzamento->setMinimumDuration(0);
    m_avanzamento->setWindowModality(Qt::WindowModal);
    m_avanzamento->setValue(0);
    // Paints the dialog before AvviaScarico holds the thread; user input is left for later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    w.AvviaScarico();
    m_avanzamento->hide();
    w.oiFile = 0;
    switch (w.UltimoEsito()) {
    // Written, with or without check messages, the outcome line names the file and the receipts
    // written.
    case StRiBa::Esito::Scritto:
    case StRiBa::Esito::Segnalato:
        LabEsito->setText(QStringLiteral("File creato: %1 (%2 ricevute)")
                              .arg(QDir::toNativeSeparators(w.osNomeFile))
                              .arg(w.RicevuteScritte()));
        break;
    case StRiBa::Esito::Vuoto:
        LabEsito->setText(QStringLiteral("Nessun effetto da scaricare nella distinta: file non creato"));
        break;
    case StRiBa::Esito::Fermato:
        LabEsito->setText(QStringLiteral("Elaborazione interrotta: file non creato"));
        break;
    // No outcome: the line stays empty.
    case StRiBa::Esito::Nessuno:
        break;
    }
}

// False when the operator has pressed "Interrompi": the run stops and numbers nothing.
bool FrmStaRiBa::Avanzamento(long effetti)
{
    // Without a dialog (no file run) the worker is never stopped.
    if (!m_avanzamento)
        return true;
    const qint64 ora = QDateTime::currentMSecsSinceEpoch();
    // At most one refresh every 100 ms. Example: last refresh at 1000, a call at 1040 only reports
    // the cancel state, a call at 1120 refreshes.
    if (ora - m_ultimoAggiornamento < 100)
        return !m_avanzamento->wasCanceled();
    m_ultimoAggiornamento = ora;
    m_avanzamento->setLabelText(QStringLiteral("Creazione del file in corso: %1 effetti elaborati").arg(effetti));
    // The dialog is window-modal: the only input that gets through is its own button.
    QCoreApplication::processEvents();
    return !m_avanzamento->wasCanceled();
}

// ---- Messages --------------------------------------------------------------------------------

int FrmStaRiBa::Messaggio(const QString& testo)
{
    // One "&Ok" button; returns msgCom's answer.
    return avvio().Msg().msgCom(testo, QStringLiteral("&Ok"), {}, {}, TitoloRiba);
}

void FrmStaRiBa::ErroreImprevisto(const QString& passo)
{
    // passo starts with ")", so the text reads "(" caption ") Errore ...", with the caption
    // trimmed.
    avvio().Msg().MsgErrfrm({}, {}, QStringLiteral("(") + m_caption.trimmed() + passo, {}, TitoloRiba);
}

// ---- Closing ---------------------------------------------------------------------------------

bool FrmStaRiBa::Occupata() const { return m_inElaborazione || (m_worker && m_worker->obStaAtt); }

void FrmStaRiBa::ComChiudi_Click() { close(); }

bool FrmStaRiBa::Form_QueryUnload()
{
    // Refused while the run or its listing is going, always with the reason.
    if (m_inElaborazione || (m_worker && m_worker->obStaAtt)) {
        Messaggio(QStringLiteral("Stampa ancora attiva, non è possibbile uscire dal programma"));
        return false;
    }
    return true;
}

void FrmStaRiBa::Form_Unload()
{
    // The preview is released only after a run sent to the screen and when a handler is set.
    if (m_anteprima && scaricaAnteprima)
        scaricaAnteprima();
    // The worker goes before the print options, since it holds a raw pointer to them in ogOpzSta.
    m_worker.reset();
    m_opzSta.reset();
}
