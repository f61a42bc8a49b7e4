/*
 * Edits a report form's print options record in place through a modal dialog with two stacked
 * pages: the main page and the save panel. The constructor builds the controls and fills the
 * printer lists, then Apri calls VisDecodOk, which refuses while a print is running and otherwise
 * loads the record into the controls before the dialog is shown. Each "Stampa su" radio button
 * selects the frame with the same index and writes StaVid, and every frame's cambiato signal
 * refreshes the current-printer label. Every way of closing passes through done, which keeps the
 * dialog open until the file name and the page range are valid.
 */
#include "FrmSceltaStam.h"

#include "ControlliScelta.h"
#include "FinestraTelvar.h"
#include "FrameFile.h"
#include "FrameFissa.h"
#include "FrameStampante.h"
#include "FrameVideo.h"
#include "GrigliaStampanti.h"
#include "PannelloSalva.h"

#include "ContestoStampa.h"
#include "FormComune.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "StampaAttiva.h"
#include "Stampanti.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace ControlliScelta;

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

// The dialog lives on the stack for the call. The result of exec is discarded, so true means only
// that the dialog was shown.
bool FrmSceltaStam::Apri(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre)
{
    FrmSceltaStam dlg(ctx, file, opz, padre);
    if (!dlg.VisDecodOk())
        return false;
    dlg.exec();
    return true;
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
    // The index of each radio button is its destination, so OptStampaSu(i) and the frame at index
    // i belong to the same destination.
    const char* opzioni[4] = { "&Stampante", "&Video", "&File", "File/stam. a &lung. fissa" };
    for (int i = 0; i < 4; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(opzioni[i]), FraStampaSu);
        o->setObjectName(QStringLiteral("OptStampaSu%1").arg(i));
        m_optStampaSu.insert(i, o);
        hs->addWidget(o);
        // toggled fires both for the button that turns off and for the one that turns on; only the
        // latter runs OptStampaSu_Click, so a switch runs it once.
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptStampaSu_Click(i);
        });
    }
    hs->addStretch();
    // The filter only watches for a double-click on the group box; see eventFilter.
    FraStampaSu->installEventFilter(this);
    v->addWidget(FraStampaSu);

    // One frame per destination, in the order of OpzSta::Destinazione.
    OpzSta& opz = *ogOpzSta;
    Stampante = new FrameStampante(m_ctx, m_file, opz);
    Video = new FrameVideo(m_ctx, opz);
    File = new FrameFile(opz);
    Fissa = new FrameFissa(m_ctx, m_file, opz);
    m_frames = new QStackedWidget(principale);
    const QList<QGroupBox*> frames { Stampante, Video, File, Fissa };
    for (int i = 0; i < frames.size(); ++i) {
        // OptStampaSu_Click shows a frame with m_frames->setCurrentIndex(indice), which relies on
        // this insertion order matching the radio indexes.
        m_fraOpz.insert(i, frames[i]);
        m_frames->addWidget(frames[i]);
    }
    v->addWidget(m_frames, 1);
    connect(Stampante, &FrameStampante::cambiato, this, &FrmSceltaStam::VisStaAttuale);
    connect(Video, &FrameVideo::cambiato, this, &FrmSceltaStam::VisStaAttuale);
    connect(File, &FrameFile::cambiato, this, &FrmSceltaStam::VisStaAttuale);
    connect(Fissa, &FrameFissa::cambiato, this, &FrmSceltaStam::VisStaAttuale);
    // The page range is one, shown in the printer and the screen frames.
    m_txt.insert(10, Stampante->TxtPaginaDa);
    m_txt.insert(20, Stampante->TxtPaginaA);
    m_txt.insert(30, Video->TxtPaginaDa);
    m_txt.insert(40, Video->TxtPaginaA);
    // textEdited is not emitted by setText, so copying the text into the twin box in
    // PaginaCambiata does not trigger it again.
    for (int i : { 10, 20, 30, 40 })
        connect(Txt(i), &QLineEdit::textEdited, this, [this, i] { PaginaCambiata(i); });

    labStaAttuale = Valore("labStaAttuale", principale);
    labStaAttuale->setWordWrap(true);
    labStaAttuale->setFrameShape(QFrame::StyledPanel);
    labStaAttuale->setMargin(3);
    v->addWidget(labStaAttuale);

    auto* comandi = new QHBoxLayout;
    // Serves the printer and the fixed-width destinations: it stays below their frames.
    ComUsaDef = Bottone(QStringLiteral("Stampante predefinita"), "ComUsaDef", principale);
    connect(ComUsaDef, &QPushButton::clicked, this, &FrmSceltaStam::ComUsaDef_Click);
    comandi->addWidget(ComUsaDef);
    ComSalOpz = Bottone(QStringLiteral("Salva op&zioni stampa"), "ComSalOpz", principale);
    ComCancOpz = Bottone(QStringLiteral("Canc. op&zioni stampa"), "ComCancOpz", principale);
    ComChiudi = Bottone(QStringLiteral("&Chiudi"), "ComChiudi", principale);
    comandi->addWidget(ComSalOpz);
    comandi->addWidget(ComCancOpz);
    comandi->addStretch();
    comandi->addWidget(ComChiudi);
    v->addLayout(comandi);
    m_pagine->addWidget(principale);
    Salva = new PannelloSalva(m_ctx, m_file, opz);
    m_pagine->addWidget(Salva);
    connect(Salva, &PannelloSalva::chiuso, this, [this] {
        m_pagine->setCurrentIndex(0);
        // Back to the dialog's own height if the panel made the window taller.
        if (m_altezzaDialogo > 0 && height() > m_altezzaDialogo)
            resize(width(), m_altezzaDialogo);
        // Reset so that a later opening that needs no extra height does not shrink the window to a
        // stale value.
        m_altezzaDialogo = 0;
    });

    connect(ComSalOpz, &QPushButton::clicked, this, &FrmSceltaStam::ComSalOpz_Click);
    connect(ComCancOpz, &QPushButton::clicked, this, &FrmSceltaStam::ComCancOpz_Click);
    connect(ComChiudi, &QPushButton::clicked, this, &QDialog::accept);

    // Enter moves to the next field, as in every form of the suite.
    auto* comune = new FormComune(this, ImpostazioniForm {});
    comune->ImpostaForm();
    comune->ImpostaCampi();
    // Enter on a grid row chooses it.
    Stampante->GriPri->AscoltaInvio();
    Fissa->GriPorte->AscoltaInvio();
}

// ---- Load ------------------------------------------------------------------------------------

void FrmSceltaStam::Form_Load()
{
    QStringList nomi, porte;
    // Both frames receive the same list of printer names and ports.
    Stampanti::ElencoStampanti(m_ctx, nomi, porte);
    Stampante->Carica(nomi, porte);
    Fissa->Carica(nomi, porte);
    PreparaFinestra(this, QStringLiteral("StaVid"));
}

bool FrmSceltaStam::VisDecodOk()
{
    // The message is shown only when the context has a message service, but the refusal happens
    // either way.
    if (ValoreStampaAttiva() == 1) {
        if (m_ctx.messaggi)
            m_ctx.messaggi->MsgBox(
                QStringLiteral("C'è una stampa in esecuzione. Non è possibile variare i parametri di stampa"),
                StileMsg::Critico);
        return false;
    }
    Stampante->RiempiCassetti();
    Stampante->GetPaperList();
    VisStaAttuale();
    // A destination the record excludes stays visible but cannot be chosen.
    for (int i = 0; i < 4; ++i)
        OptStampaSu(i)->setEnabled(!ogOpzSta->DestinazioneEsclusa(i));
    // A stored value outside 0..3 is clamped, e.g. 7 gives 3. If that button is already checked,
    // setChecked would emit no toggled signal, so the click handler is called directly to show its
    // frame.
    const int staVid = qBound(0, int(ogOpzSta->StaVid), 3);
    if (OptStampaSu(staVid)->isChecked())
        OptStampaSu_Click(staVid);
    else
        OptStampaSu(staVid)->setChecked(true);
    // Reads option value index 2 as a number. A zero or non-numeric value shows an empty box, e.g.
    // "0" gives "" and "12" gives "12".
    auto pagina = [this](const char* nome) {
        const int n = ogOpzSta->ValoreOpz(QString::fromLatin1(nome), 2).toInt();
        return n == 0 ? QString() : QString::number(n);
    };
    Txt(10)->setText(pagina("PaginaDa"));
    Txt(30)->setText(pagina("PaginaDa"));
    Txt(20)->setText(pagina("PaginaA"));
    Txt(40)->setText(pagina("PaginaA"));
    VisParFrame();
    return true;
}

void FrmSceltaStam::VisParFrame()
{
    Stampante->Mostra();
    Video->Mostra();
    File->Mostra();
    Fissa->Mostra();
}

void FrmSceltaStam::VisStaAttuale()
{
    labStaAttuale->setText(QStringLiteral("Stampante attuale: ") + Stampanti::DescrStampanteAttuale(m_ctx, *ogOpzSta));
}

// ---- Destination -----------------------------------------------------------------------------

void FrmSceltaStam::OptStampaSu_Click(int indice)
{
    m_frames->setCurrentIndex(indice);
    ComUsaDef->setVisible(indice == OpzSta::Stampante || indice == OpzSta::Fissa);
    ogOpzSta->StaVid = OpzSta::Destinazione(indice);
    // VideoDiretto is only ever set here, never cleared, so it stays true after leaving the screen
    // destination.
    if (indice == OpzSta::Video)
        ogOpzSta->VideoDiretto = true;
    VisStaAttuale();
}

bool FrmSceltaStam::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == FraStampaSu && evento->type() == QEvent::MouseButtonDblClick) {
        ogOpzSta->FlagStampaSu = true;
        // Returning false lets the double-click still reach the group box.
        return false;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void FrmSceltaStam::ComUsaDef_Click()
{
    if (ogOpzSta->StaVid == OpzSta::Stampante)
        Stampante->UsaPredefinita();
    else if (ogOpzSta->StaVid == OpzSta::Fissa)
        Fissa->UsaPredefinita();
}

void FrmSceltaStam::PaginaCambiata(int indice)
{
    QLineEdit* box = Txt(indice);
    const QString chiave = indice == 10 || indice == 30 ? QStringLiteral("PaginaDa") : QStringLiteral("PaginaA");
    // The typed text is stored through Intero16 at index 2. The twin is the same limit in the
    // other frame: 10 pairs with 30 and 20 with 40 (10+20, 40−20).
    ogOpzSta->ImpostaValoreOpz(chiave, 2, Intero16(box->text()));
    if (QLineEdit* gemello = Txt(indice < 30 ? indice + 20 : indice - 20))
        gemello->setText(box->text());
    VisStaAttuale();
}

// ---- Saving and deleting ---------------------------------------------------------------------

void FrmSceltaStam::ComSalOpz_Click() { MostraPannello(false); }

void FrmSceltaStam::ComCancOpz_Click() { MostraPannello(true); }

void FrmSceltaStam::MostraPannello(bool cancella)
{
    // The same panel serves both saving and deleting; cancella chooses which.
    Salva->Prepara(cancella);
    m_pagine->setCurrentWidget(Salva);
    // A long path wraps over more lines than the dialog's page leaves room for: the window grows
    // so that every value shows whole, within the screen.
    if (QLayout* l = Salva->layout()) {
        l->activate();
        // Example: window 500 high, stack 400 and the panel needing 550 gives 500+550−400 = 650.
        // That value is then capped to the screen's available height minus the window decoration.
        const int serve = l->totalHeightForWidth(m_pagine->width());
        if (serve > m_pagine->height()) {
            // The original height is remembered only when the window grows, so the chiuso handler
            // restores it only in that case.
            m_altezzaDialogo = height();
            int altezza = height() + serve - m_pagine->height();
            if (const QScreen* s = screen())
                altezza = std::min(altezza, s->availableGeometry().height() - (frameGeometry().height() - height()));
            resize(width(), altezza);
        }
    }
    Salva->Check1(0)->setFocus();
}

// ---- Closing ---------------------------------------------------------------------------------

bool FrmSceltaStam::PuoChiudere()
{
    const OpzSta& o = *ogOpzSta;
    // A name made only of spaces counts as missing. The same message serves both the file and the
    // fixed-width destinations.
    if ((o.StaVid == OpzSta::File && o.FileName.trimmed().isEmpty())
        || (o.StaVid == OpzSta::Fissa && o.FisFileName.trimmed().isEmpty())) {
        if (m_ctx.messaggi)
            m_ctx.messaggi->MsgBox(
                QStringLiteral("In caso di stampa su file è obbligatorio specificare il nome file."));
        return false;
    }
    // Both limits are read from option index 2. For example, Da 5 with A 3 keeps the dialog open.
    if (o.ValoreOpz(QStringLiteral("PaginaA"), 2).toInt() < o.ValoreOpz(QStringLiteral("PaginaDa"), 2).toInt()) {
        if (m_ctx.messaggi)
            m_ctx.messaggi->MsgBox(QStringLiteral("Selezione Pagina Da maggiore di Pagina A"));
        return false;
    }
    return true;
}

void FrmSceltaStam::done(int esito)
{
    // Accept, reject and the window's close button all arrive here in QDialog. Returning without
    // calling the base keeps the dialog open with its message.
    if (!PuoChiudere())
        return;
    m_pagine->setCurrentIndex(0);
    QDialog::done(esito);
}
