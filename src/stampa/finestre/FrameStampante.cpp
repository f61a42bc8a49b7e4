/*
 * Lets the operator pick the printer, with its tray and paper, for an OpzSta, and set the
 * page-count message, forced portrait and automatic PDF with e-mail. Carica fills the printer grid
 * and reads the per-user and PDF/e-mail parameters. These decide which printers get no tray lists
 * and which PDF boxes are shown. Mostra then copies the options into the controls and selects the
 * current printer's row. A grid choice or UsaPredefinita goes through ScegliStampante, which
 * checks the session and the server's list, stores name and port, turns automatic PDF off and
 * refills trays and papers through RiempiScelte.
 */
#include "FrameStampante.h"

#include "ControlliScelta.h"
#include "FrmParPdfEmail.h"
#include "GrigliaStampanti.h"
#include "PdfEmail.h"

#include "ContestoStampa.h"
#include "ErroreTelvar.h"
#include "Messaggi.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ControlliScelta;

namespace {

// The first entry of both combos, with data 0, stands for no stored tray or paper.
const QString kNessunaImpostazione = QStringLiteral("Nessuna impostazione - Default");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

FrameStampante::FrameStampante(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre)
    : QGroupBox(QStringLiteral("Scelta della stampante:"), padre)
    , m_ctx(ctx)
    , m_file(file)
    , m_opz(opz)
{
    setObjectName(QStringLiteral("FraOpz0"));
    auto* g = new QGridLayout(this);
    auto* sinistra = new QVBoxLayout;
    labTotStamp = Valore("labTotStamp", this);
    sinistra->addWidget(labTotStamp);
    GriPri = new GrigliaStampanti(QStringLiteral("GriPri"), this);
    sinistra->addWidget(GriPri, 1);
    g->addLayout(sinistra, 0, 0);
    connect(GriPri, &GrigliaStampanti::scelta, this, &FrameStampante::GriPri_Scelta);

    auto* destra = new QGridLayout;
    destra->addWidget(new QLabel(QStringLiteral("Cassetto:"), this), 1, 0);
    cboCassetti = new QComboBox(this);
    cboCassetti->setObjectName(QStringLiteral("cboCassetti"));
    // Every entry whole, "Nessuna impostazione - Default" first of all.
    cboCassetti->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    destra->addWidget(cboCassetti, 1, 1, 1, 2);
    destra->addWidget(new QLabel(QStringLiteral("Tipo carta:"), this), 2, 0);
    cboTipoCarta = new QComboBox(this);
    cboTipoCarta->setObjectName(QStringLiteral("cboTipoCarta"));
    cboTipoCarta->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    destra->addWidget(cboTipoCarta, 2, 1);
    ComPaperSize = Bottone(QStringLiteral("PaperSize"), "ComPaperSize", this);
    destra->addWidget(ComPaperSize, 2, 2);

    CheForzaVert = new QCheckBox(
        QStringLiteral("Forza la stampa in verticale (Da utilizzarsi solo in caso di foglio più grande  dell' A4)"),
        this);
    CheForzaVert->setObjectName(QStringLiteral("CheForzaVert"));
    CheNumPag = new QCheckBox(QStringLiteral("Mess.Numero pagine"), this);
    CheNumPag->setObjectName(QStringLiteral("CheNumPag"));
    ChePdfAutom = new QCheckBox(QStringLiteral("Nome file Pdf autom."), this);
    ChePdfAutom->setObjectName(QStringLiteral("ChePdfAutom"));
    CheInviaEmail = new QCheckBox(QStringLiteral("Invia per Email"), this);
    CheInviaEmail->setObjectName(QStringLiteral("CheInviaEmail"));
    ComParIniPE = Bottone(QStringLiteral("Par ini Pdf/Email"), "ComParIniPE", this);
    destra->addWidget(CheNumPag, 3, 0, 1, 3);
    auto* pdf = new QHBoxLayout;
    pdf->addWidget(ChePdfAutom);
    pdf->addWidget(CheInviaEmail);
    pdf->addStretch();
    destra->addLayout(pdf, 4, 0, 1, 3);
    destra->addWidget(ComParIniPE, 5, 0, 1, 3, Qt::AlignLeft);

    destra->addLayout(RigaPagine(TxtPaginaDa, TxtPaginaA, "Txt10", "Txt20", this), 6, 0, 1, 3);
    destra->setRowStretch(7, 1);
    destra->setColumnStretch(1, 1);
    g->addLayout(destra, 0, 1);
    g->addWidget(CheForzaVert, 1, 0, 1, 2);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);

    connect(ComPaperSize, &QPushButton::clicked, this, &FrameStampante::ComPaperSize_Click);
    connect(ComParIniPE, &QPushButton::clicked, this, &FrameStampante::ComParIniPE_Click);
    connect(ChePdfAutom, &QCheckBox::clicked, this, &FrameStampante::ChePdfAutom_Click);
    connect(CheInviaEmail, &QCheckBox::clicked, this, &FrameStampante::CheInviaEmail_Click);
    // activated comes only from the operator, never from clear or setCurrentIndex in RiempiScelte,
    // so no loading guard is needed. The entry's data is the tray number, 0 for the default entry.
    connect(cboCassetti, &QComboBox::activated, this, [this](int i) {
        m_opz.ImpostaValoreOpz(QStringLiteral("NumCassetto"), 2, cboCassetti->itemData(i).toInt());
        emit cambiato();
    });
    connect(cboTipoCarta, &QComboBox::activated, this, [this](int i) {
        m_opz.ImpostaValoreOpz(QStringLiteral("NumTipoCarta"), 2, cboTipoCarta->itemData(i).toInt());
        emit cambiato();
    });
    connect(CheForzaVert, &QCheckBox::toggled, this, [this](bool on) {
        if (m_inCaricamento)
            return;
        // The option holds -1 for forced portrait and 0 otherwise; Mostra checks for -1.
        m_opz.ForzaVert = on ? -1 : 0;
        emit cambiato();
    });
    connect(CheNumPag, &QCheckBox::toggled, this, [this](bool on) {
        if (m_inCaricamento)
            return;
        m_opz.ImpostaValoreOpz(QStringLiteral("MostraNumPag"), 12, on);
        emit cambiato();
    });
}

void FrameStampante::Carica(const QStringList& nomi, const QStringList& porte)
{
    // The flag keeps CheNumPag's toggle from writing back the value just read.
    m_inCaricamento = true;
    QString elenco = m_ctx.LeggiPersonal
        ? m_ctx.LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("StampantiNoCassetti"), {}).trimmed()
        : QString();
    // Unless the list is empty or "tutte", it is wrapped in commas so that NoCassettiPer can match
    // whole names: "HP1,HP2" becomes ",HP1,HP2,".
    if (!elenco.isEmpty() && elenco.compare(QLatin1String("tutte"), Qt::CaseInsensitive) != 0) {
        if (!elenco.startsWith(QLatin1Char(',')))
            elenco.prepend(QLatin1Char(','));
        if (!elenco.endsWith(QLatin1Char(',')))
            elenco.append(QLatin1Char(','));
    }
    m_noCassetti = elenco;

    QString totale = QStringLiteral("Stampanti disponibili: %1").arg(nomi.size());
    // With no printer at all, the server's diagnosis, when there is one, follows the count.
    if (nomi.isEmpty()) {
        const QString diagnosi = Stampanti::DiagnosiServer();
        if (!diagnosi.isEmpty())
            totale += QStringLiteral(" (") + diagnosi + QLatin1Char(')');
    }
    labTotStamp->setText(totale);
    labTotStamp->setToolTip(totale);
    GriPri->Riempi(nomi, porte);

    CheNumPag->setChecked(m_opz.BoolOpz(QStringLiteral("MostraNumPag")));

    // Automatic PDF shows when UsaPdfCreator or UsaPdf995 is "S" (spaces and case ignored). E-mail
    // shows only when StampeEmail is "S" as well. A parameter that cannot be read comes back empty
    // and hides the box.
    const bool pdf
        = ParametroPE(QStringLiteral("UsaPdfCreator")).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
        || ParametroPE(QStringLiteral("UsaPdf995")).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    ChePdfAutom->setVisible(pdf);
    CheInviaEmail->setVisible(pdf
        && ParametroPE(QStringLiteral("StampeEmail")).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
    m_inCaricamento = false;
}

void FrameStampante::Mostra()
{
    m_inCaricamento = true;
    CheForzaVert->setChecked(m_opz.ForzaVert == -1);
    // The PDF boxes show the record's values whenever the dialog comes up.
    m_pdfDaProgramma = true;
    ChePdfAutom->setChecked(m_opz.BoolOpz(QStringLiteral("PdfAutomAbil")));
    CheInviaEmail->setChecked(m_opz.BoolOpz(QStringLiteral("EmailInvia")));
    // E-mail can be ticked only while automatic PDF is on.
    CheInviaEmail->setEnabled(ChePdfAutom->isChecked());
    m_pdfDaProgramma = false;
    m_inCaricamento = false;
    // The current printer's row is the one shown selected.
    SelezionaRiga(StampanteCassetti());
}

void FrameStampante::SelezionaRiga(const QString& nome)
{
    // Names are compared without case, and every matching row is selected in turn.
    for (int r = 0; r < GriPri->rowCount(); ++r)
        if (GriPri->item(r, 1)->text().compare(nome, Qt::CaseInsensitive) == 0)
            GriPri->selectRow(r);
}

// ---- The queue -------------------------------------------------------------------------------

bool FrameStampante::InElencoApplicazione(const QString& nome, QString* porta) const
{
    // porta is filled only on a match, and only when a pointer is given.
    for (const Stampanti::InfoStampante& s : Stampanti::Elenco(m_ctx))
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            if (porta)
                *porta = s.porta;
            return true;
        }
    return false;
}

void FrameStampante::GriPri_Scelta(int riga)
{
    if (riga < 0 || riga >= GriPri->rowCount())
        return;
    // Column 1 holds the name and column 2 the port; daGriglia true runs the checks for a queue
    // picked from the list.
    ScegliStampante(GriPri->item(riga, 1)->text(), GriPri->item(riga, 2)->text(), true);
}

bool FrameStampante::ProvaStampante(const QString& nome)
{
    // A blank name passes without a lookup.
    if (nome.trimmed().isEmpty())
        return true;
    // The wait cursor covers the read of the server's list.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool elencata = InElencoApplicazione(nome);
    QApplication::restoreOverrideCursor();
    if (elencata)
        return true;
    // A queue the print server does not know cannot be made current.
    QString corrente = m_ctx.stampanteCorrente;
    // The message names the current printer, or the default one when none is current yet.
    if (corrente.isEmpty()) {
        QString nonElencata, porta;
        Stampanti::StampantePredefinita(m_ctx, corrente, nonElencata, porta);
    }
    if (m_ctx.messaggi)
        m_ctx.messaggi->msgCom(
            QStringLiteral("Impossibile impostare la stampante predefinita\r\nLa stampa verrà fatta su ") + corrente
                + QStringLiteral("\r\nper stampare su ") + nome + QStringLiteral(" uscire dal programma e rientrare"),
            QStringLiteral("&Ok"));
    // The choice is dropped, and the options keep the previous printer name and port.
    return false;
}

void FrameStampante::ScegliStampante(const QString& nomeScelto, const QString& portaScelta, bool daGriglia)
{
    QString nome = nomeScelto;
    QString porta = portaScelta;
    // A queue of another session is refused before any option changes.
    if (Stampanti::StampanteAltraSessione(m_ctx, nome, m_ctx.sessione)) {
        Avviso(m_ctx, MsgAltraSessione1 + nome + MsgAltraSessione2);
        return;
    }
    // Tray and paper go back to 0, the default entry's data, so the refill below selects that
    // entry rather than a number stored for the previous printer.
    m_opz.ImpostaValoreOpz(QStringLiteral("NumCassetto"), 2, 0);
    m_opz.ImpostaValoreOpz(QStringLiteral("NumTipoCarta"), 2, 0);
    if (daGriglia && !ProvaStampante(nome))
        return;
    // After a print has changed the printer, a grid choice that differs from the current printer
    // and is not listed is replaced, with a warning, by the current printer and its port.
    if (daGriglia && m_ctx.stampanteCambiata && !m_ctx.stampanteCorrente.isEmpty()
        && nome.compare(m_ctx.stampanteCorrente, Qt::CaseInsensitive) != 0 && !InElencoApplicazione(nome)) {
        Avviso(m_ctx,
            QStringLiteral("Attenzione: la stampante richiesta non è settabile direttamente dopo che è stata fatta "
                           "una stampa su altra stampante\r\nUscire e rientrare e scegliere direttamente questa "
                           "stampante"));
        nome = m_ctx.stampanteCorrente;
        InElencoApplicazione(nome, &porta);
    }
    m_opz.NomeStampante = nome;
    m_opz.NomePorta = porta;
    // An ordinary printer ends the automatic PDF: the job would otherwise not reach the paper.
    if (ChePdfAutom->isChecked()) {
        m_pdfDaProgramma = true;
        ChePdfAutom->setChecked(false);
        m_pdfDaProgramma = false;
        m_opz.ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, false);
        CheInviaEmail->setChecked(false);
        CheInviaEmail->setEnabled(false);
        m_opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, false);
    }
    // StampanteCassetti now returns the new NomeStampante, so both combos are refilled for it.
    RiempiCassetti();
    GetPaperList();
    emit cambiato();
}

void FrameStampante::UsaPredefinita()
{
    // With automatic PDF shown and on, this call only turns it off through ChePdfAutom_Click; the
    // printer stays as it is.
    if (!ChePdfAutom->isHidden() && ChePdfAutom->isChecked()) {
        ChePdfAutom->setChecked(false);
        ChePdfAutom_Click();
        return;
    }
    // A default changed by an earlier print is put back before it is read.
    if (m_ctx.stampanteCambiata)
        Stampanti::RipristinaStampantePredefinita(m_ctx);
    QString nome, nonElencata, porta;
    const bool elencata = Stampanti::StampantePredefinita(m_ctx, nome, nonElencata, porta);
    // When the default is not listed, a queue of another session is refused. After a change of
    // printer, the operator is told to restart and NomeStampante is cleared in the ini. Otherwise
    // the unlisted name is taken as it is, skipping the grid's checks.
    if (!elencata) {
        if (Stampanti::StampanteAltraSessione(m_ctx, nonElencata, m_ctx.sessione)) {
            Avviso(m_ctx, MsgAltraSessione1 + nonElencata + MsgAltraSessione2);
            return;
        }
        if (m_ctx.stampanteCambiata) {
            Avviso(m_ctx, MsgNonInLista1 + nonElencata + MsgNonInLista2);
            AggiornaIni(m_file, m_ctx.messaggi, m_opz.SezioneIni, QStringLiteral("NomeStampante"), {}, false, false, 1);
            return;
        }
        ScegliStampante(nonElencata, porta, false);
        return;
    }
    if (Stampanti::StampanteAltraSessione(m_ctx, nome, m_ctx.sessione)) {
        Avviso(m_ctx, MsgAltraSessione1 + nome + MsgAltraSessione2);
        return;
    }
    ScegliStampante(nome, porta, false);
    // Only a listed default has a row to select.
    SelezionaRiga(nome);
}

// ---- Trays and papers ------------------------------------------------------------------------

QString FrameStampante::StampanteCassetti() const
{
    // Fallbacks in order: the options' printer, the context's current one, the default, and last
    // the default's unlisted name.
    if (!m_opz.NomeStampante.trimmed().isEmpty())
        return m_opz.NomeStampante;
    if (!m_ctx.stampanteCorrente.isEmpty())
        return m_ctx.stampanteCorrente;
    QString nome, nonElencata, porta;
    Stampanti::StampantePredefinita(m_ctx, nome, nonElencata, porta);
    return nome.isEmpty() ? nonElencata : nome;
}

bool FrameStampante::NoCassettiPer(const QString& stampante) const
{
    // "tutte" turns trays and papers off for every printer. Otherwise the name must appear between
    // commas, so in ",HP1,HP2," the name "HP2" matches but "HP" does not.
    if (m_noCassetti.compare(QLatin1String("tutte"), Qt::CaseInsensitive) == 0)
        return true;
    return !m_noCassetti.isEmpty() && !stampante.isEmpty()
        && m_noCassetti.contains(QLatin1Char(',') + stampante + QLatin1Char(','), Qt::CaseInsensitive);
}

void FrameStampante::RiempiCassetti()
{
    RiempiScelte(cboCassetti, QStringLiteral("NumCassetto"), &Stampanti::Cassetti);
}

void FrameStampante::GetPaperList()
{
    RiempiScelte(cboTipoCarta, QStringLiteral("NumTipoCarta"), &Stampanti::FormatiCarta);
}

// Trays and papers alike: "Nessuna impostazione - Default", then number + " - " + name, the stored
// one selected; both off for the printers of "StampantiNoCassetti".
void FrameStampante::RiempiScelte(
    QComboBox* combo, const QString& chiave, QList<Stampanti::Voce> (*voci)(const QString& stampante))
{
    const QString stampante = StampanteCassetti();
    combo->clear();
    // A printer without lists gets an empty, disabled combo.
    if (NoCassettiPer(stampante)) {
        combo->setEnabled(false);
        return;
    }
    combo->setEnabled(true);
    combo->addItem(kNessunaImpostazione, 0);
    // If no entry matches the stored number, the default entry stays selected, as it became
    // current when added to the empty combo.
    const int attuale = m_opz.ValoreOpz(chiave, 2).toInt();
    for (const Stampanti::Voce& c : voci(stampante)) {
        // Each entry shows the number, " - " and the description, or the name when there is none:
        // number 9 named "A4" without description reads "9 - A4". The number is kept as the
        // entry's data.
        combo->addItem(
            QString::number(c.numero) + QStringLiteral(" - ") + (c.descrizione.isEmpty() ? c.nome : c.descrizione),
            c.numero);
        if (c.numero == attuale)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

void FrameStampante::ComPaperSize_Click()
{
    QList<Stampanti::Voce> formati;
    QString attuale;
    if (!Stampanti::InfoCarta(StampanteCassetti(), formati, attuale)) {
        Avviso(m_ctx, QStringLiteral("Errore nel driver nella ricerca informazioni Papersize"));
        return;
    }
    QString testo = QStringLiteral("Formati disponibili ");
    for (const Stampanti::Voce& c : formati) {
        testo += kCrLf + QString::number(c.numero) + QStringLiteral(" - ")
            + (c.descrizione.isEmpty() ? c.nome : c.descrizione);
        // The current paper is marked by name, ignoring case.
        if (!attuale.isEmpty() && c.nome.compare(attuale, Qt::CaseInsensitive) == 0)
            testo += QStringLiteral(" (ATTUALE)");
    }
    Avviso(m_ctx, testo);
}

// ---- PDF and e-mail --------------------------------------------------------------------------

void FrameStampante::ComParIniPE_Click()
{
    if (!m_ctx.messaggi)
        return;
    // The panel runs modal over the dialog's window and edits the same options.
    FrmParPdfEmail panello(m_ctx, *m_ctx.messaggi, &m_opz, window());
    // This file sets oiRichDatiEmail to 1 only while CheInviaEmail_Click waits on RichDatiEmail.
    panello.emailInPreparazione = oiRichDatiEmail != 0;
    panello.exec();
    // cambiato follows whatever the panel did, accepted or not.
    emit cambiato();
}

void FrameStampante::ChePdfAutom_Click()
{
    // While m_pdfDaProgramma is set, as during Mostra and ScegliStampante, the call does nothing.
    if (m_pdfDaProgramma)
        return;
    const bool on = ChePdfAutom->isChecked();
    m_opz.ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, on);
    // Turning PDF off clears e-mail too, since e-mail can be on only with PDF.
    if (!on) {
        m_opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, false);
        CheInviaEmail->setChecked(false);
    }
    CheInviaEmail->setEnabled(on);
    PdfEmail::ImpostaPdfAutom(m_ctx, m_opz);
    emit cambiato();
}

void FrameStampante::CheInviaEmail_Click()
{
    const bool on = CheInviaEmail->isChecked();
    m_opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, on);
    // The login is asked now, not in the middle of the job.
    if (on && m_ctx.messaggi) {
        oiRichDatiEmail = 1;
        const bool pronta = RichDatiEmail(window(), m_ctx, *m_ctx.messaggi);
        oiRichDatiEmail = 0;
        // If the login is not given, e-mail goes back off in both the options and the box.
        if (!pronta) {
            m_opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, false);
            CheInviaEmail->setChecked(false);
        }
    }
    emit cambiato();
}

QString FrameStampante::ParametroPE(const QString& nome) const
{
    // Without a menu, or when reading throws ErroreTelvar, the parameter comes back empty, which
    // Carica reads as not "S".
    if (!m_ctx.menu)
        return {};
    try {
        return PdfEmail::LeggiParPE(m_ctx, nome);
    } catch (const ErroreTelvar&) {
        return {};
    }
}
