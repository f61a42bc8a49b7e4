#include "FrmSceltaStam.h"

#include "frmVStaPar.h"

#include "FinestraTelvar.h"
#include "FrmParPdfEmail.h"
#include "PdfEmail.h"
#include "SceltaFile.h"

#include "ContestoStampa.h"
#include "ErroreTelvar.h"
#include "FormComune.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"
#include "StampaAttiva.h"
#include "Stampanti.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

namespace {

struct Parametro {
    const char* descrizione;
    const char* chiave;
};

const Parametro kParametri[FrmSceltaStam::NumParametri] = {
    { "Dove stampare:", "StaVid" },
    { "Forza verticale:", "ForzaVert" },
    { "File di stampa per stampe su file:", "FileName" },
    { "Formato di stampa per stampe su file:", "FileForm" },
    { "Path di default:", "PathDefault" },
    { "Separatore campi per stampe su file:", "SepCampi" },
    { "Qualificatore testo per stampe su file:", "DelimStr" },
    { "Tolgo il formato nei campi numerici  per stampe su file:", "NumNoForm" },
    { "Fattore di visualizzazione:", "Fatt" },
    { "Memorizza pagine per stampa a video:", "MemVid" },
    { "Nome file per stampa fissa:", "FisFileName" },
    { "Stampa fissa su:", "FisStampante" },
    { "Righe vuote in alto per stampa fissa:", "FisMrAlt" },
    { "Righe vuote in basso per stampa fissa:", "FisMrBas" },
    { "Numero di colonne per stampa fissa:", "FisColonne" },
    { "Righe per pagina per stampa fissa:", "FisRighe" },
    { "Sequenza inizio compresso:", "FisCodIniComp" },
    { "Sequenza fine compresso:", "FisCodFinComp" },
    { "Stampa in compresso per stampa fissa:", "FisUtilComp" },
    { "Nome stampante:", "NomeStampante" },
    { "Porta stampante:", "NomePorta" },
    { "Cassetto:", "Cassetto" },
    { "Nome file Pdf autom.", "PdfNomeAutom" },
    { "Invia per Email", "InviaEmail" },
    { "Tipo carta:", "TipoCarta" },
};

const QString kNessunaImpostazione = QStringLiteral("Nessuna impostazione - Default");
const QString kCrLf = QStringLiteral("\r\n");

QString siNo(bool b) { return b ? QStringLiteral("Sì") : QStringLiteral("No"); }

QString descrFormato(OpzSta::FormatoFile formato)
{
    switch (formato) {
    case OpzSta::CompatibileExcel:
        return QStringLiteral("Compatibile Excel");
    case OpzSta::Testo:
        return QStringLiteral("Testo");
    case OpzSta::FormatoExcel:
        return QStringLiteral("Formato Excel");
    }
    return QString::number(formato);
}

qint16 intero16(const QString& testo)
{
    const long n = OpzioniStampa::ConvertiIntero(testo);
    return qint16(qBound(-32768L, n, 32767L));
}

QPushButton* bottone(const QString& testo, const char* nome, QWidget* padre)
{
    auto* b = new QPushButton(testo, padre);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

QLabel* valore(const char* nome, QWidget* padre)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QLatin1String(nome));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

const QString kMsgAltraSessione1 = QStringLiteral("La stampante (");
const QString kMsgAltraSessione2 = QStringLiteral(
    ") predefinita appartiene ad un'altra sessione\r\nScegliere una stampante o cambiare la stampante predefinita");
const QString kMsgNonInLista1
    = QStringLiteral("Nella lista delle stampanti non è disponibile la stampante predefinita ");
const QString kMsgNonInLista2
    = QStringLiteral("\r\nUscire dal programma e rientrare per avere impostato la stampante predefinita");

} // namespace

FrmSceltaStam::FrmSceltaStam(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* parent)
    : QDialog(parent)
    , ogOpzSta(&opz)
    , m_ctx(ctx)
    , m_file(file)
{
    setObjectName(QStringLiteral("FrmSceltaStam"));
    setWindowTitle(QStringLiteral("Scelta della modalità di stampa"));
    CreaControlli();
    Form_Load();
}

FrmSceltaStam::~FrmSceltaStam() = default;

bool FrmSceltaStam::Apri(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre)
{
    FrmSceltaStam dlg(ctx, file, opz, padre);
    if (!dlg.VisDecodOk())
        return false;
    dlg.exec();
    return true;
}

QString FrmSceltaStam::DescrParametro(int indice)
{
    return indice >= 0 && indice < NumParametri ? QString::fromUtf8(kParametri[indice].descrizione) : QString();
}

QString FrmSceltaStam::ChiaveParametro(int indice)
{
    return indice >= 0 && indice < NumParametri ? QString::fromLatin1(kParametri[indice].chiave) : QString();
}

// ---- Controls --------------------------------------------------------------------------------

void FrmSceltaStam::CreaControlli()
{
    auto* radice = new QVBoxLayout(this);
    m_pagine = new QStackedWidget(this);
    radice->addWidget(m_pagine);

    auto* principale = new QWidget(m_pagine);
    auto* v = new QVBoxLayout(principale);
    v->setContentsMargins(0, 0, 0, 0);

    FraStampaSu = new QGroupBox(QStringLiteral("Stampa su:"), principale);
    FraStampaSu->setObjectName(QStringLiteral("FraStampaSu"));
    auto* hs = new QHBoxLayout(FraStampaSu);
    const char* opzioni[4] = { "&Stampante", "&Video", "&File", "File/stam. a &lung. fissa" };
    for (int i = 0; i < 4; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(opzioni[i]), FraStampaSu);
        o->setObjectName(QStringLiteral("OptStampaSu%1").arg(i));
        m_optStampaSu.insert(i, o);
        hs->addWidget(o);
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptStampaSu_Click(i);
        });
    }
    hs->addStretch();
    FraStampaSu->installEventFilter(this);
    v->addWidget(FraStampaSu);

    m_frames = new QStackedWidget(principale);
    m_frames->addWidget(CreaFrameStampante());
    m_frames->addWidget(CreaFrameVideo());
    m_frames->addWidget(CreaFrameFile());
    m_frames->addWidget(CreaFrameFissa());
    v->addWidget(m_frames, 1);

    labStaAttuale = valore("labStaAttuale", principale);
    labStaAttuale->setWordWrap(true);
    labStaAttuale->setFrameShape(QFrame::StyledPanel);
    labStaAttuale->setMargin(3);
    v->addWidget(labStaAttuale);

    auto* comandi = new QHBoxLayout;
    // Serves the printer and the fixed-width destinations: it stays below their frames.
    ComUsaDef = bottone(QStringLiteral("Stampante predefinita"), "ComUsaDef", principale);
    connect(ComUsaDef, &QPushButton::clicked, this, &FrmSceltaStam::ComUsaDef_Click);
    comandi->addWidget(ComUsaDef);
    ComSalOpz = bottone(QStringLiteral("Salva op&zioni stampa"), "ComSalOpz", principale);
    ComCancOpz = bottone(QStringLiteral("Canc. op&zioni stampa"), "ComCancOpz", principale);
    ComChiudi = bottone(QStringLiteral("&Chiudi"), "ComChiudi", principale);
    comandi->addWidget(ComSalOpz);
    comandi->addWidget(ComCancOpz);
    comandi->addStretch();
    comandi->addWidget(ComChiudi);
    v->addLayout(comandi);
    m_pagine->addWidget(principale);
    m_pagine->addWidget(CreaPannelloSalva());

    connect(ComSalOpz, &QPushButton::clicked, this, &FrmSceltaStam::ComSalOpz_Click);
    connect(ComCancOpz, &QPushButton::clicked, this, &FrmSceltaStam::ComCancOpz_Click);
    connect(ComChiudi, &QPushButton::clicked, this, &QDialog::accept);

    // Enter moves to the next field, as in every form of the suite.
    auto* comune = new FormComune(this, ImpostazioniForm {});
    comune->ImpostaForm();
    comune->ImpostaCampi();
    // Enter on a grid row chooses it (filters installed later run first).
    GriPri->installEventFilter(this);
    GriPorte->installEventFilter(this);
}

QWidget* FrmSceltaStam::CreaFrameStampante()
{
    auto* f = new QGroupBox(QStringLiteral("Scelta della stampante:"));
    f->setObjectName(QStringLiteral("FraOpz0"));
    m_fraOpz.insert(0, f);
    auto* g = new QGridLayout(f);
    auto* sinistra = new QVBoxLayout;
    labTotStamp = valore("labTotStamp", f);
    sinistra->addWidget(labTotStamp);
    GriPri = new QTableWidget(f);
    GriPri->setObjectName(QStringLiteral("GriPri"));
    sinistra->addWidget(GriPri, 1);
    g->addLayout(sinistra, 0, 0);
    connect(GriPri, &QTableWidget::cellClicked, this, [this](int riga, int) { GriPri_Scelta(riga); });

    auto* destra = new QGridLayout;
    destra->addWidget(new QLabel(QStringLiteral("Cassetto:"), f), 1, 0);
    cboCassetti = new QComboBox(f);
    cboCassetti->setObjectName(QStringLiteral("cboCassetti"));
    cboCassetti->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboCassetti->setMinimumContentsLength(24);
    destra->addWidget(cboCassetti, 1, 1, 1, 2);
    destra->addWidget(new QLabel(QStringLiteral("Tipo carta:"), f), 2, 0);
    cboTipoCarta = new QComboBox(f);
    cboTipoCarta->setObjectName(QStringLiteral("cboTipoCarta"));
    cboTipoCarta->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboTipoCarta->setMinimumContentsLength(18);
    destra->addWidget(cboTipoCarta, 2, 1);
    ComPaperSize = bottone(QStringLiteral("PaperSize"), "ComPaperSize", f);
    destra->addWidget(ComPaperSize, 2, 2);

    CheForzaVert = new QCheckBox(
        QStringLiteral("Forza la stampa in verticale (Da utilizzarsi solo in caso di foglio più grande  dell' A4)"), f);
    CheForzaVert->setObjectName(QStringLiteral("CheForzaVert"));
    CheNumPag = new QCheckBox(QStringLiteral("Mess.Numero pagine"), f);
    CheNumPag->setObjectName(QStringLiteral("CheNumPag"));
    ChePdfAutom = new QCheckBox(QStringLiteral("Nome file Pdf autom."), f);
    ChePdfAutom->setObjectName(QStringLiteral("ChePdfAutom"));
    CheInviaEmail = new QCheckBox(QStringLiteral("Invia per Email"), f);
    CheInviaEmail->setObjectName(QStringLiteral("CheInviaEmail"));
    ComParIniPE = bottone(QStringLiteral("Par ini Pdf/Email"), "ComParIniPE", f);
    destra->addWidget(CheNumPag, 3, 0, 1, 3);
    auto* pdf = new QHBoxLayout;
    pdf->addWidget(ChePdfAutom);
    pdf->addWidget(CheInviaEmail);
    pdf->addStretch();
    destra->addLayout(pdf, 4, 0, 1, 3);
    destra->addWidget(ComParIniPE, 5, 0, 1, 3, Qt::AlignLeft);

    auto* pagine = new QHBoxLayout;
    pagine->addWidget(new QLabel(QStringLiteral("Stampa Pagine da:"), f));
    for (int i : { 10, 20 }) {
        if (i == 20)
            pagine->addWidget(new QLabel(QStringLiteral("a:"), f));
        auto* t = new QLineEdit(f);
        t->setObjectName(QStringLiteral("Txt%1").arg(i));
        t->setMaximumWidth(70);
        m_txt.insert(i, t);
        pagine->addWidget(t);
    }
    pagine->addStretch();
    destra->addLayout(pagine, 6, 0, 1, 3);
    destra->setRowStretch(7, 1);
    destra->setColumnStretch(1, 1);
    g->addLayout(destra, 0, 1);
    g->addWidget(CheForzaVert, 1, 0, 1, 2);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);

    connect(ComPaperSize, &QPushButton::clicked, this, &FrmSceltaStam::ComPaperSize_Click);
    connect(ComParIniPE, &QPushButton::clicked, this, &FrmSceltaStam::ComParIniPE_Click);
    connect(ChePdfAutom, &QCheckBox::clicked, this, &FrmSceltaStam::ChePdfAutom_Click);
    connect(CheInviaEmail, &QCheckBox::clicked, this, &FrmSceltaStam::CheInviaEmail_Click);
    connect(cboCassetti, &QComboBox::activated, this, [this](int i) {
        ogOpzSta->ImpostaValoreOpz(QStringLiteral("NumCassetto"), 2, cboCassetti->itemData(i).toInt());
        VisStaAttuale();
    });
    connect(cboTipoCarta, &QComboBox::activated, this, [this](int i) {
        ogOpzSta->ImpostaValoreOpz(QStringLiteral("NumTipoCarta"), 2, cboTipoCarta->itemData(i).toInt());
        VisStaAttuale();
    });
    connect(CheForzaVert, &QCheckBox::toggled, this, [this](bool on) {
        if (m_inCaricamento)
            return;
        ogOpzSta->ForzaVert = on ? -1 : 0;
        VisStaAttuale();
    });
    connect(CheNumPag, &QCheckBox::toggled, this, [this](bool on) {
        if (m_inCaricamento)
            return;
        ogOpzSta->ImpostaValoreOpz(QStringLiteral("MostraNumPag"), 12, on);
        VisStaAttuale();
    });
    for (int i : { 10, 20 })
        connect(Txt(i), &QLineEdit::textEdited, this, [this, i] { PaginaCambiata(i); });
    return f;
}

QWidget* FrmSceltaStam::CreaFrameVideo()
{
    auto* f = new QGroupBox(QStringLiteral("Opzioni di Visualizzazione:"));
    f->setObjectName(QStringLiteral("FraOpz1"));
    m_fraOpz.insert(1, f);
    auto* g = new QGridLayout(f);
    g->addWidget(new QLabel(QStringLiteral("Memorizza pagine:"), f), 0, 0);
    LabMemVid = valore("LabMemVid", f);
    g->addWidget(LabMemVid, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Fattore di visualizzazione:"), f), 1, 0);
    labFatt = valore("labFatt", f);
    g->addWidget(labFatt, 1, 1);
    ComVisPar = bottone(QStringLiteral("Cambia"), "ComVisPar", f);
    g->addWidget(ComVisPar, 2, 0, Qt::AlignLeft);
    auto* pagine = new QHBoxLayout;
    pagine->addWidget(new QLabel(QStringLiteral("Stampa Pagine da:"), f));
    for (int i : { 30, 40 }) {
        if (i == 40)
            pagine->addWidget(new QLabel(QStringLiteral("a:"), f));
        auto* t = new QLineEdit(f);
        t->setObjectName(QStringLiteral("Txt%1").arg(i));
        t->setMaximumWidth(70);
        m_txt.insert(i, t);
        pagine->addWidget(t);
        connect(t, &QLineEdit::textEdited, this, [this, i] { PaginaCambiata(i); });
    }
    pagine->addStretch();
    g->addLayout(pagine, 3, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(4, 1);
    connect(ComVisPar, &QPushButton::clicked, this, &FrmSceltaStam::ComVisPar_Click);
    return f;
}

QWidget* FrmSceltaStam::CreaFrameFile()
{
    auto* f = new QGroupBox(QStringLiteral("Opzioni del file:"));
    f->setObjectName(QStringLiteral("FraOpz2"));
    m_fraOpz.insert(2, f);
    auto* g = new QGridLayout(f);

    auto* sep = new QGroupBox(QStringLiteral("Separatore campi"), f);
    auto* vs = new QVBoxLayout(sep);
    // Laid out as the operator reads them; the index is the stored meaning.
    const struct {
        int indice;
        const char* testo;
    } separatori[] = { { 3, "&Spazio" }, { 0, "Ta&bulatore" }, { 1, "&Punto e virgola" }, { 2, "&Virgola" } };
    for (const auto& s : separatori) {
        auto* o = new QRadioButton(QString::fromUtf8(s.testo), sep);
        o->setObjectName(QStringLiteral("OptSepCampi%1").arg(s.indice));
        m_optSepCampi.insert(s.indice, o);
        vs->addWidget(o);
        const int i = s.indice;
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || m_inCaricamento)
                return;
            static const char16_t car[4] = { u'\t', u';', u',', u' ' };
            ogOpzSta->SepCampi = QString(QChar(car[i]));
            VisStaAttuale();
        });
    }
    auto* delim = new QGroupBox(QStringLiteral("Qualificatore testo"), f);
    auto* vd = new QVBoxLayout(delim);
    const char* qualificatori[3] = { "&Nessuno", "' S&ingolo apice", "\" &Doppio apice" };
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(qualificatori[i]), delim);
        o->setObjectName(QStringLiteral("OptDelimStr%1").arg(i));
        m_optDelimStr.insert(i, o);
        vd->addWidget(o);
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || m_inCaricamento)
                return;
            ogOpzSta->DelimStr = i == 0 ? QString() : i == 1 ? QStringLiteral("'") : QStringLiteral("\"");
            VisStaAttuale();
        });
    }
    vd->addStretch();
    g->addWidget(sep, 0, 0);
    g->addWidget(delim, 0, 1);
    CheNumNoForm = new QCheckBox(QStringLiteral("Tolgo il formato nei campi numerici"), f);
    CheNumNoForm->setObjectName(QStringLiteral("CheNumNoForm"));
    g->addWidget(CheNumNoForm, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Formato:"), f), 2, 0);
    LabFileForm = valore("LabFileForm", f);
    g->addWidget(LabFileForm, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("File di stampa:"), f), 3, 0);
    LabFileName = valore("LabFileName", f);
    LabFileName->setWordWrap(true);
    g->addWidget(LabFileName, 3, 1, 1, 2);
    ComFile = bottone(QStringLiteral("Cambia"), "ComFile", f);
    g->addWidget(ComFile, 4, 0, Qt::AlignLeft);
    g->setColumnStretch(2, 1);
    g->setRowStretch(5, 1);
    connect(CheNumNoForm, &QCheckBox::toggled, this, [this](bool on) {
        if (m_inCaricamento)
            return;
        ogOpzSta->NumNoForm = on;
        VisStaAttuale();
    });
    connect(ComFile, &QPushButton::clicked, this, &FrmSceltaStam::ComFile_Click);
    return f;
}

QWidget* FrmSceltaStam::CreaFrameFissa()
{
    auto* f = new QGroupBox(QStringLiteral("Opzioni per la stampa / file a lunghezza fissa:"));
    f->setObjectName(QStringLiteral("FraOpz3"));
    m_fraOpz.insert(3, f);
    auto* g = new QGridLayout(f);
    GriPorte = new QTableWidget(f);
    GriPorte->setObjectName(QStringLiteral("GriPorte"));
    g->addWidget(GriPorte, 0, 0, 8, 1);
    connect(GriPorte, &QTableWidget::cellClicked, this, [this](int riga, int) { GriPorte_Scelta(riga); });

    CheFisUtilComp = new QCheckBox(QStringLiteral("Stampo in compresso"), f);
    CheFisUtilComp->setObjectName(QStringLiteral("CheFisUtilComp"));
    g->addWidget(CheFisUtilComp, 0, 1, 1, 2);
    const struct {
        QLineEdit** campo;
        const char* nome;
        const char* etichetta;
    } campi[] = {
        { &TxtFisCodIniComp, "TxtFisCodIniComp", "Inizio compresso:" },
        { &TxtFisCodFinComp, "TxtFisCodFinComp", "Fine compresso:" },
        { &TxtFisRighe, "TxtFisRighe", "Righe per pagina:" },
        { &TxtFisColonne, "TxtFisColonne", "Colonne:" },
        { &TxtFisMrAlt, "TxtFisMrAlt", "Righe vuote in alto:" },
        { &TxtFisMrBas, "TxtFisMrBas", "Righe vuote in basso:" },
    };
    int riga = 1;
    for (const auto& c : campi) {
        g->addWidget(new QLabel(QString::fromUtf8(c.etichetta), f), riga, 1);
        auto* t = new QLineEdit(f);
        t->setObjectName(QLatin1String(c.nome));
        t->setMaximumWidth(90);
        *c.campo = t;
        g->addWidget(t, riga, 2);
        connect(t, &QLineEdit::editingFinished, this, [this, t] { FissaLasciata(t); });
        ++riga;
    }
    auto* target = new QHBoxLayout;
    target->addWidget(new QLabel(QStringLiteral("File di stampa:"), f));
    LabFileStampaFis = valore("LabFileStampaFis", f);
    LabFileStampaFis->setWordWrap(true);
    target->addWidget(LabFileStampaFis, 1);
    g->addLayout(target, 8, 0, 1, 3);
    ComFisFile = bottone(QStringLiteral("&Nome File"), "ComFisFile", f);
    g->addWidget(ComFisFile, 7, 1, 1, 2, Qt::AlignLeft);
    g->setColumnStretch(0, 1);
    connect(CheFisUtilComp, &QCheckBox::toggled, this, [this](bool on) {
        if (m_inCaricamento)
            return;
        ogOpzSta->FisUtilComp = on;
        VisStaAttuale();
    });
    connect(ComFisFile, &QPushButton::clicked, this, &FrmSceltaStam::ComFisFile_Click);
    return f;
}

QWidget* FrmSceltaStam::CreaPannelloSalva()
{
    PicSalPar = new QWidget;
    PicSalPar->setObjectName(QStringLiteral("PicSalPar"));
    auto* h = new QHBoxLayout(PicSalPar);
    h->setContentsMargins(0, 0, 0, 0);
    auto* elenco = new QGroupBox(QStringLiteral("Parametri"), PicSalPar);
    auto* g = new QGridLayout(elenco);
    g->setVerticalSpacing(1);
    for (int i = 0; i < NumParametri; ++i) {
        auto* c = new QCheckBox(elenco);
        c->setObjectName(QStringLiteral("Check1_%1").arg(i));
        auto* d = new QLabel(DescrParametro(i), elenco);
        d->setObjectName(QStringLiteral("LabDaSalvare%1").arg(i));
        d->setBuddy(c);
        auto* val = new QLabel(elenco);
        val->setObjectName(QStringLiteral("LabValParam%1").arg(i));
        val->setMinimumWidth(160);
        m_check1.insert(i, c);
        m_labDaSalvare.insert(i, d);
        m_labValParam.insert(i, val);
        g->addWidget(c, i, 0);
        g->addWidget(d, i, 1);
        g->addWidget(val, i, 2);
    }
    g->setColumnStretch(2, 1);
    h->addWidget(elenco, 1);

    auto* destra = new QVBoxLayout;
    FraQualeIni = new QGroupBox(QStringLiteral("Dove salvare"), PicSalPar);
    FraQualeIni->setObjectName(QStringLiteral("FraQualeIni"));
    auto* vq = new QVBoxLayout(FraQualeIni);
    OptIniPers = new QRadioButton(QStringLiteral("Parametri di questo terminale"), FraQualeIni);
    OptIniPers->setObjectName(QStringLiteral("OptIniPers"));
    OptIniStd = new QRadioButton(QStringLiteral("Parametri comuni a tutti i terminali"), FraQualeIni);
    OptIniStd->setObjectName(QStringLiteral("OptIniStd"));
    vq->addWidget(OptIniPers);
    vq->addWidget(OptIniStd);
    OptIniPers->setChecked(true);
    FraDoveSalva = new QGroupBox(QStringLiteral("In quale zona parametri"), PicSalPar);
    FraDoveSalva->setObjectName(QStringLiteral("FraDoveSalva"));
    auto* vz = new QVBoxLayout(FraDoveSalva);
    OptSalInDef = new QRadioButton(QStringLiteral("Nei valori di default"), FraDoveSalva);
    OptSalInDef->setObjectName(QStringLiteral("OptSalInDef"));
    OptSalInStamp = new QRadioButton(QStringLiteral("Solo per questa stampa"), FraDoveSalva);
    OptSalInStamp->setObjectName(QStringLiteral("OptSalInStamp"));
    vz->addWidget(OptSalInDef);
    vz->addWidget(OptSalInStamp);
    OptSalInStamp->setChecked(true);
    ComSelTutto = bottone(QStringLiteral("Seleziona &tutto"), "ComSelTutto", PicSalPar);
    ComDeSelTutto = bottone(QStringLiteral("Deseleziona t&utto"), "ComDeSelTutto", PicSalPar);
    ComOk = bottone(QStringLiteral("&Salvare"), "ComOk", PicSalPar);
    ComAnnulla = bottone(QStringLiteral("Annu&lla"), "ComAnnulla", PicSalPar);
    destra->addWidget(FraQualeIni);
    destra->addWidget(FraDoveSalva);
    destra->addWidget(ComSelTutto);
    destra->addWidget(ComDeSelTutto);
    destra->addStretch();
    destra->addWidget(ComOk);
    destra->addWidget(ComAnnulla);
    h->addLayout(destra);

    connect(ComSelTutto, &QPushButton::clicked, this, [this] { SelezionaTutto(true); });
    connect(ComDeSelTutto, &QPushButton::clicked, this, [this] { SelezionaTutto(false); });
    connect(ComOk, &QPushButton::clicked, this, &FrmSceltaStam::ComOk_Click);
    connect(ComAnnulla, &QPushButton::clicked, this, &FrmSceltaStam::ComAnnulla_Click);
    return PicSalPar;
}

// ---- Load ------------------------------------------------------------------------------------

void FrmSceltaStam::Form_Load()
{
    m_inCaricamento = true;
    QString elenco = m_ctx.LeggiPersonal
        ? m_ctx.LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("StampantiNoCassetti"), {}).trimmed()
        : QString();
    if (!elenco.isEmpty() && elenco.compare(QLatin1String("tutte"), Qt::CaseInsensitive) != 0) {
        if (!elenco.startsWith(QLatin1Char(',')))
            elenco.prepend(QLatin1Char(','));
        if (!elenco.endsWith(QLatin1Char(',')))
            elenco.append(QLatin1Char(','));
    }
    m_noCassetti = elenco;

    QStringList nomi, porte;
    Stampanti::ElencoStampanti(m_ctx, nomi, porte);
    QString totale = QStringLiteral("Stampanti disponibili: %1").arg(nomi.size());
    if (nomi.isEmpty()) {
        const QString diagnosi = Stampanti::DiagnosiServer();
        if (!diagnosi.isEmpty())
            totale += QStringLiteral(" (") + diagnosi + QLatin1Char(')');
    }
    labTotStamp->setText(totale);
    labTotStamp->setToolTip(totale);
    RiempiGriglia(GriPri, nomi, porte);
    RiempiGriglia(GriPorte, nomi, porte);

    CheNumPag->setChecked(ogOpzSta->BoolOpz(QStringLiteral("MostraNumPag")));

    const bool pdf
        = ParametroPE(QStringLiteral("UsaPdfCreator")).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
        || ParametroPE(QStringLiteral("UsaPdf995")).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    ChePdfAutom->setVisible(pdf);
    CheInviaEmail->setVisible(pdf
        && ParametroPE(QStringLiteral("StampeEmail")).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
    PreparaFinestra(this, QStringLiteral("StaVid"));
    m_inCaricamento = false;
}

void FrmSceltaStam::RiempiGriglia(QTableWidget* griglia, const QStringList& nomi, const QStringList& porte)
{
    griglia->setColumnCount(3);
    griglia->setHorizontalHeaderLabels({ QStringLiteral("N."), QStringLiteral("Nome"), QStringLiteral("Porta") });
    griglia->verticalHeader()->hide();
    griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    griglia->setWordWrap(false);
    griglia->horizontalHeader()->setStretchLastSection(true);
    griglia->setRowCount(int(nomi.size()));
    for (int i = 0; i < nomi.size(); ++i) {
        griglia->setItem(i, 0, new QTableWidgetItem(QString::number(i)));
        griglia->setItem(i, 1, new QTableWidgetItem(nomi[i]));
        auto* porta = new QTableWidgetItem(porte.value(i));
        porta->setToolTip(porte.value(i));
        griglia->setItem(i, 2, porta);
    }
    DimensionaGriglia(griglia);
}

void FrmSceltaStam::DimensionaGriglia(QTableWidget* griglia)
{
    // From the grid's own font, so again whenever the screen scaling changes it.
    const QFontMetrics fm(griglia->font());
    const int margine = fm.averageCharWidth();
    griglia->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("9999")) + margine);
    griglia->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("MMMMMMMMMM")) + margine);
    griglia->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")) + margine);
    const int riga = fm.height() + fm.height() / 2;
    griglia->verticalHeader()->setMinimumSectionSize(riga);
    griglia->verticalHeader()->setDefaultSectionSize(riga);
    for (int i = 0; i < griglia->rowCount(); ++i)
        griglia->setRowHeight(i, riga);
}

bool FrmSceltaStam::VisDecodOk()
{
    if (ValoreStampaAttiva() == 1) {
        if (m_ctx.messaggi)
            m_ctx.messaggi->MsgBox(
                QStringLiteral("C'è una stampa in esecuzione. Non è possibile variare i parametri di stampa"),
                StileMsg::Critico);
        return false;
    }
    RiempiCassetti();
    GetPaperList();
    VisStaAttuale();
    for (int i = 0; i < 4; ++i)
        OptStampaSu(i)->setEnabled(!ogOpzSta->DestinazioneEsclusa(i));
    const int staVid = qBound(0, int(ogOpzSta->StaVid), 3);
    if (OptStampaSu(staVid)->isChecked())
        OptStampaSu_Click(staVid);
    else
        OptStampaSu(staVid)->setChecked(true);
    m_inCaricamento = true;
    CheForzaVert->setChecked(ogOpzSta->ForzaVert == -1);
    auto pagina = [this](const char* nome) {
        const int n = ogOpzSta->ValoreOpz(QString::fromLatin1(nome), 2).toInt();
        return n == 0 ? QString() : QString::number(n);
    };
    Txt(10)->setText(pagina("PaginaDa"));
    Txt(30)->setText(pagina("PaginaDa"));
    Txt(20)->setText(pagina("PaginaA"));
    Txt(40)->setText(pagina("PaginaA"));
    // The PDF boxes show the record's values whenever the dialog comes up.
    m_pdfDaProgramma = true;
    ChePdfAutom->setChecked(ogOpzSta->BoolOpz(QStringLiteral("PdfAutomAbil")));
    CheInviaEmail->setChecked(ogOpzSta->BoolOpz(QStringLiteral("EmailInvia")));
    CheInviaEmail->setEnabled(ChePdfAutom->isChecked());
    m_pdfDaProgramma = false;
    m_inCaricamento = false;
    VisParFrame();
    // The current printer's row is the one shown selected.
    for (int r = 0; r < GriPri->rowCount(); ++r)
        if (GriPri->item(r, 1)->text().compare(StampanteCassetti(), Qt::CaseInsensitive) == 0)
            GriPri->selectRow(r);
    return true;
}

void FrmSceltaStam::VisParFrame()
{
    m_inCaricamento = true;
    const OpzSta& o = *ogOpzSta;
    LabMemVid->setText(siNo(o.MemVid == 1));
    labFatt->setText(QString::number(double(o.Fatt)));

    const QString sep = o.SepCampi;
    const int iSep = sep == QLatin1String("\t") ? 0
        : sep == QLatin1String(";")             ? 1
        : sep == QLatin1String(",")             ? 2
        : sep == QLatin1String(" ")             ? 3
                                                : -1;
    for (int i = 0; i < 4; ++i) {
        OptSepCampi(i)->setAutoExclusive(false);
        OptSepCampi(i)->setChecked(i == iSep);
        OptSepCampi(i)->setAutoExclusive(true);
    }
    const int iDelim = o.DelimStr.isEmpty() ? 0
        : o.DelimStr == QLatin1String("'")  ? 1
        : o.DelimStr == QLatin1String("\"") ? 2
                                            : -1;
    for (int i = 0; i < 3; ++i) {
        OptDelimStr(i)->setAutoExclusive(false);
        OptDelimStr(i)->setChecked(i == iDelim);
        OptDelimStr(i)->setAutoExclusive(true);
    }
    CheNumNoForm->setChecked(o.NumNoForm);
    LabFileForm->setText(descrFormato(o.FileForm));
    LabFileName->setText(o.FileName);

    CheFisUtilComp->setChecked(o.FisUtilComp);
    TxtFisCodIniComp->setText(o.FisCodIniComp);
    TxtFisCodFinComp->setText(o.FisCodFinComp);
    TxtFisRighe->setText(QString::number(o.FisRighe));
    TxtFisColonne->setText(QString::number(o.FisColonne));
    TxtFisMrAlt->setText(QString::number(o.FisMrAlt));
    TxtFisMrBas->setText(QString::number(o.FisMrBas));
    LabFileStampaFis->setText(o.FisFileName);
    m_inCaricamento = false;
}

void FrmSceltaStam::VisStaAttuale()
{
    QString corrente = m_ctx.stampanteCorrente;
    if (corrente.isEmpty()) {
        QString nonElencata, porta;
        Stampanti::StampantePredefinita(m_ctx, corrente, nonElencata, porta);
    }
    labStaAttuale->setText(QStringLiteral("Stampante attuale: ") + ogOpzSta->DescrDestinazione(corrente));
}

// ---- Destination -----------------------------------------------------------------------------

void FrmSceltaStam::OptStampaSu_Click(int indice)
{
    m_frames->setCurrentIndex(indice);
    ComUsaDef->setVisible(indice == OpzSta::Stampante || indice == OpzSta::Fissa);
    ogOpzSta->StaVid = OpzSta::Destinazione(indice);
    if (indice == OpzSta::Video)
        ogOpzSta->VideoDiretto = true;
    VisStaAttuale();
}

bool FrmSceltaStam::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == FraStampaSu && evento->type() == QEvent::MouseButtonDblClick) {
        ogOpzSta->FlagStampaSu = true;
        return false;
    }
    if ((oggetto == GriPri || oggetto == GriPorte) && evento->type() == QEvent::FontChange)
        DimensionaGriglia(static_cast<QTableWidget*>(oggetto));
    if ((oggetto == GriPri || oggetto == GriPorte) && evento->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        const auto mod = tasto->modifiers() & ~Qt::KeypadModifier;
        if ((tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) && mod == Qt::NoModifier) {
            auto* griglia = static_cast<QTableWidget*>(oggetto);
            if (griglia->currentRow() >= 0) {
                if (griglia == GriPri)
                    GriPri_Scelta(griglia->currentRow());
                else
                    GriPorte_Scelta(griglia->currentRow());
                return true;
            }
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

bool FrmSceltaStam::InElencoApplicazione(const QString& nome, QString* porta) const
{
    for (const Stampanti::InfoStampante& s : Stampanti::Elenco(m_ctx))
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            if (porta)
                *porta = s.porta;
            return true;
        }
    return false;
}

void FrmSceltaStam::GriPri_Scelta(int riga)
{
    if (riga < 0 || riga >= GriPri->rowCount())
        return;
    ScegliStampante(GriPri->item(riga, 1)->text(), GriPri->item(riga, 2)->text(), true);
}

bool FrmSceltaStam::ProvaStampante(const QString& nome)
{
    if (nome.trimmed().isEmpty())
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool elencata = InElencoApplicazione(nome);
    QApplication::restoreOverrideCursor();
    if (elencata)
        return true;
    // A queue the print server does not know cannot be made current.
    QString corrente = m_ctx.stampanteCorrente;
    if (corrente.isEmpty()) {
        QString nonElencata, porta;
        Stampanti::StampantePredefinita(m_ctx, corrente, nonElencata, porta);
    }
    if (m_ctx.messaggi)
        m_ctx.messaggi->msgCom(
            QStringLiteral("Impossibile impostare la stampante predefinita\r\nLa stampa verrà fatta su ") + corrente
                + QStringLiteral("\r\nper stampare su ") + nome + QStringLiteral(" uscire dal programma e rientrare"),
            QStringLiteral("&Ok"));
    return false;
}

void FrmSceltaStam::ScegliStampante(const QString& nomeScelto, const QString& portaScelta, bool daGriglia)
{
    QString nome = nomeScelto;
    QString porta = portaScelta;
    if (Stampanti::StampanteAltraSessione(m_ctx, nome, m_ctx.sessione)) {
        Avviso(kMsgAltraSessione1 + nome + kMsgAltraSessione2);
        return;
    }
    ogOpzSta->ImpostaValoreOpz(QStringLiteral("NumCassetto"), 2, 0);
    ogOpzSta->ImpostaValoreOpz(QStringLiteral("NumTipoCarta"), 2, 0);
    if (daGriglia && !ProvaStampante(nome))
        return;
    if (daGriglia && m_ctx.stampanteCambiata && !m_ctx.stampanteCorrente.isEmpty()
        && nome.compare(m_ctx.stampanteCorrente, Qt::CaseInsensitive) != 0 && !InElencoApplicazione(nome)) {
        Avviso(QStringLiteral("Attenzione: la stampante richiesta non è settabile direttamente dopo che è stata fatta "
                              "una stampa su altra stampante\r\nUscire e rientrare e scegliere direttamente questa "
                              "stampante"));
        nome = m_ctx.stampanteCorrente;
        InElencoApplicazione(nome, &porta);
    }
    ogOpzSta->NomeStampante = nome;
    ogOpzSta->NomePorta = porta;
    // An ordinary printer ends the automatic PDF: the job would otherwise not reach the paper.
    if (ChePdfAutom->isChecked()) {
        m_pdfDaProgramma = true;
        ChePdfAutom->setChecked(false);
        m_pdfDaProgramma = false;
        ogOpzSta->ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, false);
        CheInviaEmail->setChecked(false);
        CheInviaEmail->setEnabled(false);
        ogOpzSta->ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, false);
    }
    RiempiCassetti();
    GetPaperList();
    VisStaAttuale();
}

void FrmSceltaStam::ComUsaDef_Click()
{
    const OpzSta::Destinazione staVid = ogOpzSta->StaVid;
    if (staVid == OpzSta::Stampante) {
        if (!ChePdfAutom->isHidden() && ChePdfAutom->isChecked()) {
            ChePdfAutom->setChecked(false);
            ChePdfAutom_Click();
            return;
        }
        if (m_ctx.stampanteCambiata)
            Stampanti::RipristinaStampantePredefinita(m_ctx);
        QString nome, nonElencata, porta;
        const bool elencata = Stampanti::StampantePredefinita(m_ctx, nome, nonElencata, porta);
        if (!elencata) {
            if (Stampanti::StampanteAltraSessione(m_ctx, nonElencata, m_ctx.sessione)) {
                Avviso(kMsgAltraSessione1 + nonElencata + kMsgAltraSessione2);
                return;
            }
            if (m_ctx.stampanteCambiata) {
                Avviso(kMsgNonInLista1 + nonElencata + kMsgNonInLista2);
                AggiornaIni(
                    m_file, m_ctx.messaggi, ogOpzSta->SezioneIni, QStringLiteral("NomeStampante"), {}, false, false, 1);
                return;
            }
            ScegliStampante(nonElencata, porta, false);
            return;
        }
        if (Stampanti::StampanteAltraSessione(m_ctx, nome, m_ctx.sessione)) {
            Avviso(kMsgAltraSessione1 + nome + kMsgAltraSessione2);
            return;
        }
        ScegliStampante(nome, porta, false);
        for (int r = 0; r < GriPri->rowCount(); ++r)
            if (GriPri->item(r, 1)->text().compare(nome, Qt::CaseInsensitive) == 0)
                GriPri->selectRow(r);
    } else if (staVid == OpzSta::Fissa) {
        QString nome, nonElencata, porta;
        if (!Stampanti::StampantePredefinita(m_ctx, nome, nonElencata, porta)) {
            Avviso(kMsgNonInLista1 + nonElencata + kMsgNonInLista2);
            AggiornaIni(
                m_file, m_ctx.messaggi, ogOpzSta->SezioneIni, QStringLiteral("FisFileName"), {}, false, false, 1);
            return;
        }
        ScegliPortaFissa(nome);
    }
}

void FrmSceltaStam::GriPorte_Scelta(int riga)
{
    if (riga < 0 || riga >= GriPorte->rowCount())
        return;
    ScegliPortaFissa(GriPorte->item(riga, 1)->text());
}

void FrmSceltaStam::ScegliPortaFissa(const QString& nome)
{
    // A print queue is addressed by its name: the text goes to it raw.
    ogOpzSta->FisFileName = nome;
    ogOpzSta->FisStampante = true;
    LabFileStampaFis->setText(nome);
    VisStaAttuale();
}

// ---- Trays and papers ------------------------------------------------------------------------

QString FrmSceltaStam::StampanteCassetti() const
{
    if (!ogOpzSta->NomeStampante.trimmed().isEmpty())
        return ogOpzSta->NomeStampante;
    if (!m_ctx.stampanteCorrente.isEmpty())
        return m_ctx.stampanteCorrente;
    QString nome, nonElencata, porta;
    Stampanti::StampantePredefinita(m_ctx, nome, nonElencata, porta);
    return nome.isEmpty() ? nonElencata : nome;
}

bool FrmSceltaStam::NoCassettiPer(const QString& stampante) const
{
    if (m_noCassetti.compare(QLatin1String("tutte"), Qt::CaseInsensitive) == 0)
        return true;
    return !m_noCassetti.isEmpty() && !stampante.isEmpty()
        && m_noCassetti.contains(QLatin1Char(',') + stampante + QLatin1Char(','), Qt::CaseInsensitive);
}

void FrmSceltaStam::RiempiCassetti() { RiempiScelte(cboCassetti, QStringLiteral("NumCassetto"), &Stampanti::Cassetti); }

void FrmSceltaStam::GetPaperList()
{
    RiempiScelte(cboTipoCarta, QStringLiteral("NumTipoCarta"), &Stampanti::FormatiCarta);
}

// Trays and papers alike: "Nessuna impostazione - Default", then number + " - " + name, the stored
// one selected; both off for the printers of "StampantiNoCassetti".
void FrmSceltaStam::RiempiScelte(
    QComboBox* combo, const QString& chiave, QList<Stampanti::Voce> (*voci)(const QString& stampante))
{
    const QString stampante = StampanteCassetti();
    combo->clear();
    if (NoCassettiPer(stampante)) {
        combo->setEnabled(false);
        return;
    }
    combo->setEnabled(true);
    combo->addItem(kNessunaImpostazione, 0);
    const int attuale = ogOpzSta->ValoreOpz(chiave, 2).toInt();
    for (const Stampanti::Voce& c : voci(stampante)) {
        combo->addItem(
            QString::number(c.numero) + QStringLiteral(" - ") + (c.descrizione.isEmpty() ? c.nome : c.descrizione),
            c.numero);
        if (c.numero == attuale)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

void FrmSceltaStam::ComPaperSize_Click()
{
    QList<Stampanti::Voce> formati;
    QString attuale;
    if (!Stampanti::InfoCarta(StampanteCassetti(), formati, attuale)) {
        Avviso(QStringLiteral("Errore nel driver nella ricerca informazioni Papersize"));
        return;
    }
    QString testo = QStringLiteral("Formati disponibili ");
    for (const Stampanti::Voce& c : formati) {
        testo += kCrLf + QString::number(c.numero) + QStringLiteral(" - ")
            + (c.descrizione.isEmpty() ? c.nome : c.descrizione);
        if (!attuale.isEmpty() && c.nome.compare(attuale, Qt::CaseInsensitive) == 0)
            testo += QStringLiteral(" (ATTUALE)");
    }
    Avviso(testo);
}

// ---- Other fields ----------------------------------------------------------------------------

void FrmSceltaStam::PaginaCambiata(int indice)
{
    QLineEdit* box = Txt(indice);
    const QString chiave = indice == 10 || indice == 30 ? QStringLiteral("PaginaDa") : QStringLiteral("PaginaA");
    ogOpzSta->ImpostaValoreOpz(chiave, 2, intero16(box->text()));
    if (QLineEdit* gemello = Txt(indice < 30 ? indice + 20 : indice - 20))
        gemello->setText(box->text());
    VisStaAttuale();
}

void FrmSceltaStam::FissaLasciata(QLineEdit* campo)
{
    if (m_inCaricamento)
        return;
    OpzSta& o = *ogOpzSta;
    if (campo == TxtFisCodIniComp)
        o.FisCodIniComp = campo->text();
    else if (campo == TxtFisCodFinComp)
        o.FisCodFinComp = campo->text();
    else if (campo == TxtFisRighe)
        o.FisRighe = intero16(campo->text());
    else if (campo == TxtFisColonne)
        o.FisColonne = intero16(campo->text());
    else if (campo == TxtFisMrAlt)
        o.FisMrAlt = intero16(campo->text());
    else if (campo == TxtFisMrBas)
        o.FisMrBas = intero16(campo->text());
    VisStaAttuale();
}

void FrmSceltaStam::ComFile_Click()
{
    if (!SceltaFile::ScegliFileStampa(this, *ogOpzSta))
        return;
    VisParFrame();
    VisStaAttuale();
}

void FrmSceltaStam::ComFisFile_Click()
{
    if (!SceltaFile::ScegliFileFisso(this, *ogOpzSta))
        return;
    LabFileStampaFis->setText(ogOpzSta->FisFileName);
    VisStaAttuale();
}

void FrmSceltaStam::ComVisPar_Click()
{
    ogOpzSta->VideoDiretto = true;
    frmVStaPar parametri(this);
    parametri.Carica(*ogOpzSta, m_ctx.fattoreVideoStampa);
    if (parametri.exec() == QDialog::Accepted)
        parametri.Salva(*ogOpzSta, m_ctx.fattoreVideoStampa);
    VisParFrame();
    VisStaAttuale();
}

void FrmSceltaStam::ComParIniPE_Click()
{
    if (!m_ctx.messaggi)
        return;
    FrmParPdfEmail panello(m_ctx, *m_ctx.messaggi, ogOpzSta, this);
    panello.emailInPreparazione = oiRichDatiEmail != 0;
    panello.exec();
    VisStaAttuale();
}

void FrmSceltaStam::ChePdfAutom_Click()
{
    if (m_pdfDaProgramma)
        return;
    const bool on = ChePdfAutom->isChecked();
    ogOpzSta->ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, on);
    if (!on) {
        ogOpzSta->ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, false);
        CheInviaEmail->setChecked(false);
    }
    CheInviaEmail->setEnabled(on);
    PdfEmail::ImpostaPdfAutom(m_ctx, *ogOpzSta);
    VisStaAttuale();
}

void FrmSceltaStam::CheInviaEmail_Click()
{
    const bool on = CheInviaEmail->isChecked();
    ogOpzSta->ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, on);
    // The login is asked now, not in the middle of the job.
    if (on && m_ctx.messaggi) {
        oiRichDatiEmail = 1;
        const bool pronta = RichDatiEmail(this, m_ctx, *m_ctx.messaggi);
        oiRichDatiEmail = 0;
        if (!pronta) {
            ogOpzSta->ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, false);
            CheInviaEmail->setChecked(false);
        }
    }
    VisStaAttuale();
}

QString FrmSceltaStam::ParametroPE(const QString& nome) const
{
    if (!m_ctx.menu)
        return {};
    try {
        return PdfEmail::LeggiParPE(m_ctx, nome);
    } catch (const ErroreTelvar&) {
        return {};
    }
}

int FrmSceltaStam::Avviso(const QString& testo)
{
    return m_ctx.messaggi ? m_ctx.messaggi->msgCom(testo, QStringLiteral("&Ok")) : 0;
}

// ---- Saving and deleting ---------------------------------------------------------------------

QString FrmSceltaStam::ValoreParametro(int indice) const
{
    const OpzSta& o = *ogOpzSta;
    switch (indice) {
    case 0: {
        static const char* dest[4] = { "Stampante", "Video", "File", "Fissa" };
        return o.StaVid >= 0 && o.StaVid < 4 ? QString::fromLatin1(dest[o.StaVid]) : QString::number(o.StaVid);
    }
    case 1:
        return siNo(o.ForzaVert == -1);
    case 2:
        return o.FileName;
    case 3:
        return QString::number(o.FileForm);
    case 4:
        return o.PathDefault;
    case 5:
        return o.SepCampi == QLatin1String("\t") ? QStringLiteral("Tab")
            : o.SepCampi == QLatin1String(" ")   ? QStringLiteral("Spazio")
                                                 : o.SepCampi;
    case 6:
        return o.DelimStr;
    case 7:
        return siNo(o.NumNoForm);
    case 8:
        return QString::number(double(o.Fatt));
    case 9:
        return QString::number(o.MemVid);
    case 10:
        return o.FisFileName;
    case 11:
        return siNo(o.FisStampante);
    case 12:
        return QString::number(o.FisMrAlt);
    case 13:
        return QString::number(o.FisMrBas);
    case 14:
        return QString::number(o.FisColonne);
    case 15:
        return QString::number(o.FisRighe);
    case 16:
        return o.FisCodIniComp;
    case 17:
        return o.FisCodFinComp;
    case 18:
        return siNo(o.FisUtilComp);
    case 19:
        return o.NomeStampante;
    case 20:
        return o.NomePorta;
    case 21:
    case 24: {
        const int n
            = o.ValoreOpz(indice == 21 ? QStringLiteral("NumCassetto") : QStringLiteral("NumTipoCarta"), 2).toInt();
        return n == 0 ? QStringLiteral("Default") : QString::number(n);
    }
    case 22:
        return siNo(o.BoolOpz(QStringLiteral("PdfAutomAbil")));
    case 23:
        return siNo(o.BoolOpz(QStringLiteral("EmailInvia")));
    }
    return {};
}

void FrmSceltaStam::ComSalOpz_Click() { MostraPannello(false); }

void FrmSceltaStam::ComCancOpz_Click() { MostraPannello(true); }

void FrmSceltaStam::MostraPannello(bool cancella)
{
    m_cancella = cancella;
    FraQualeIni->setTitle(cancella ? QStringLiteral("Dove cancellare") : QStringLiteral("Dove salvare"));
    ComOk->setText(cancella ? QStringLiteral("&Cancellare") : QStringLiteral("&Salvare"));
    const bool comune = !m_file.PercorsoComune().isEmpty();
    OptIniStd->setEnabled(comune);
    if (!comune)
        OptIniPers->setChecked(true);
    for (int i = 0; i < NumParametri; ++i) {
        LabValParam(i)->setText(ValoreParametro(i));
        Check1(i)->setChecked(!cancella);
    }
    m_pagine->setCurrentWidget(PicSalPar);
    Check1(0)->setFocus();
}

void FrmSceltaStam::SelezionaTutto(bool spunta)
{
    for (int i = 0; i < NumParametri; ++i)
        Check1(i)->setChecked(spunta);
}

void FrmSceltaStam::ComOk_Click()
{
    const bool terminale = OptIniPers->isChecked();
    const QString file = terminale ? m_file.terminale : m_file.PercorsoComune();
    const QString sezione = OptSalInDef->isChecked() ? OpzioniStampa::SezioneGenerale : ogOpzSta->SezioneIni;
    if (file.trimmed().isEmpty() || sezione.trimmed().isEmpty()) {
        Avviso(file.trimmed().isEmpty() ? QStringLiteral("Nessun file di inizializzazione in cui salvare le opzioni")
                                        : QStringLiteral("La stampa non ha una sezione propria nei file di "
                                                         "inizializzazione: scegliere \"Nei valori di default\""));
        return;
    }
    bool tutti = true;
    for (int i = 0; i < NumParametri; ++i)
        tutti = tutti && Check1(i)->isChecked();
    if (m_cancella && terminale && tutti) {
        AggiornaIni(m_file, m_ctx.messaggi, sezione, {}, {}, true, true, 0, true, false, file);
        m_pagine->setCurrentIndex(0);
        return;
    }
    std::map<QString, std::optional<QString>> forme;
    for (auto& [chiave, forma] : OpzioniStampa::FormeSalvate(m_ctx, *ogOpzSta))
        forme[chiave] = forma;
    for (int i = 0; i < NumParametri; ++i) {
        if (!Check1(i)->isChecked())
            continue;
        const QString chiave = ChiaveParametro(i);
        const std::optional<QString> forma = forme[chiave];
        const bool togli = m_cancella || !forma;
        // One failure is shown once: the file will refuse the next keys as well.
        if (!AggiornaIni(
                m_file, m_ctx.messaggi, sezione, chiave, togli ? QString() : *forma, true, true, 0, false, togli, file))
            return;
    }
    m_pagine->setCurrentIndex(0);
}

void FrmSceltaStam::ComAnnulla_Click() { m_pagine->setCurrentIndex(0); }

// ---- Closing ---------------------------------------------------------------------------------

bool FrmSceltaStam::PuoChiudere()
{
    const OpzSta& o = *ogOpzSta;
    if ((o.StaVid == OpzSta::File && o.FileName.trimmed().isEmpty())
        || (o.StaVid == OpzSta::Fissa && o.FisFileName.trimmed().isEmpty())) {
        if (m_ctx.messaggi)
            m_ctx.messaggi->MsgBox(
                QStringLiteral("In caso di stampa su file è obbligatorio specificare il nome file."));
        return false;
    }
    if (o.ValoreOpz(QStringLiteral("PaginaA"), 2).toInt() < o.ValoreOpz(QStringLiteral("PaginaDa"), 2).toInt()) {
        if (m_ctx.messaggi)
            m_ctx.messaggi->MsgBox(QStringLiteral("Selezione Pagina Da maggiore di Pagina A"));
        return false;
    }
    return true;
}

void FrmSceltaStam::done(int esito)
{
    if (!PuoChiudere())
        return;
    m_pagine->setCurrentIndex(0);
    QDialog::done(esito);
}
