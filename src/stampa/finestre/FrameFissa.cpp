/*
 * Edits the fixed-width output options of an OpzSta. The target is either a print queue, picked in
 * the GriPorte grid or by UsaPredefinita, or a file picked through SceltaFile. Compressed-print
 * codes, rows, columns and top and bottom blank lines are typed in line edits. Carica fills the
 * grid, and Mostra copies the options into the controls with m_inCaricamento set. Every change the
 * operator makes is written to the options at once and announced with cambiato.
 */
#include "FrameFissa.h"

#include "ControlliScelta.h"
#include "GrigliaStampanti.h"
#include "SceltaFile.h"

#include "ContestoStampa.h"
#include "OpzSta.h"
#include "Stampanti.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ControlliScelta;

FrameFissa::FrameFissa(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre)
    : QGroupBox(QStringLiteral("Opzioni per la stampa / file a lunghezza fissa:"), padre)
    , m_ctx(ctx)
    , m_file(file)
    , m_opz(opz)
{
    setObjectName(QStringLiteral("FraOpz3"));
    auto* g = new QGridLayout(this);
    GriPorte = new GrigliaStampanti(QStringLiteral("GriPorte"), this);
    // The queue grid takes column 0 over eight rows. The six fields sit in rows 1 to 6 of columns
    // 1 and 2 under the checkbox, the button in row 7, and the target row below, across all three
    // columns.
    g->addWidget(GriPorte, 0, 0, 8, 1);
    connect(GriPorte, &GrigliaStampanti::scelta, this, &FrameFissa::GriPorte_Scelta);

    CheFisUtilComp = new QCheckBox(QStringLiteral("Stampo in compresso"), this);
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
        g->addWidget(new QLabel(QString::fromUtf8(c.etichetta), this), riga, 1);
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(c.nome));
        t->setMaximumWidth(90);
        *c.campo = t;
        g->addWidget(t, riga, 2);
        // Fields are stored when editing finishes (Enter or focus leaving), not on each keystroke;
        // the lambda tells FissaLasciata which field it was.
        connect(t, &QLineEdit::editingFinished, this, [this, t] { FissaLasciata(t); });
        ++riga;
    }
    auto* target = new QHBoxLayout;
    target->addWidget(new QLabel(QStringLiteral("File di stampa:"), this));
    LabFileStampaFis = Valore("LabFileStampaFis", this);
    LabFileStampaFis->setWordWrap(true);
    target->addWidget(LabFileStampaFis, 1);
    g->addLayout(target, 8, 0, 1, 3);
    ComFisFile = Bottone(QStringLiteral("&Nome File"), "ComFisFile", this);
    g->addWidget(ComFisFile, 7, 1, 1, 2, Qt::AlignLeft);
    g->setColumnStretch(0, 1);
    connect(CheFisUtilComp, &QCheckBox::toggled, this, [this](bool on) {
        if (m_inCaricamento)
            return;
        m_opz.FisUtilComp = on;
        emit cambiato();
    });
    connect(ComFisFile, &QPushButton::clicked, this, &FrameFissa::ComFisFile_Click);
}

void FrameFissa::Carica(const QStringList& nomi, const QStringList& porte) { GriPorte->Riempi(nomi, porte); }

void FrameFissa::Mostra()
{
    m_inCaricamento = true;
    CheFisUtilComp->setChecked(m_opz.FisUtilComp);
    TxtFisCodIniComp->setText(m_opz.FisCodIniComp);
    TxtFisCodFinComp->setText(m_opz.FisCodFinComp);
    TxtFisRighe->setText(QString::number(m_opz.FisRighe));
    TxtFisColonne->setText(QString::number(m_opz.FisColonne));
    TxtFisMrAlt->setText(QString::number(m_opz.FisMrAlt));
    TxtFisMrBas->setText(QString::number(m_opz.FisMrBas));
    LabFileStampaFis->setText(m_opz.FisFileName);
    m_inCaricamento = false;
}

void FrameFissa::UsaPredefinita()
{
    QString nome, nonElencata, porta;
    // When the default queue is not among the listed ones, the operator is warned and an empty
    // FisFileName is written to the options' section of m_file; the options in memory and the
    // label keep their values.
    if (!Stampanti::StampantePredefinita(m_ctx, nome, nonElencata, porta)) {
        Avviso(m_ctx, MsgNonInLista1 + nonElencata + MsgNonInLista2);
        AggiornaIni(m_file, m_ctx.messaggi, m_opz.SezioneIni, QStringLiteral("FisFileName"), {}, false, false, 1);
        return;
    }
    ScegliPortaFissa(nome);
}

void FrameFissa::GriPorte_Scelta(int riga)
{
    // Rejects a row out of range, such as -1 for no row.
    if (riga < 0 || riga >= GriPorte->rowCount())
        return;
    // Column 1 of the grid holds the queue name.
    ScegliPortaFissa(GriPorte->item(riga, 1)->text());
}

void FrameFissa::ScegliPortaFissa(const QString& nome)
{
    // A print queue is addressed by its name: the text goes to it raw.
    m_opz.FisFileName = nome;
    // FisStampante marks the target as a queue rather than a file.
    m_opz.FisStampante = true;
    LabFileStampaFis->setText(nome);
    emit cambiato();
}

void FrameFissa::FissaLasciata(QLineEdit* campo)
{
    // While Mostra fills the fields, nothing is written back.
    if (m_inCaricamento)
        return;
    // The field is found by pointer. Rows, columns and margins pass through Intero16, so an
    // out-of-range number is stored as the nearest 16-bit bound; the two codes are stored as
    // typed.
    if (campo == TxtFisCodIniComp)
        m_opz.FisCodIniComp = campo->text();
    else if (campo == TxtFisCodFinComp)
        m_opz.FisCodFinComp = campo->text();
    else if (campo == TxtFisRighe)
        m_opz.FisRighe = Intero16(campo->text());
    else if (campo == TxtFisColonne)
        m_opz.FisColonne = Intero16(campo->text());
    else if (campo == TxtFisMrAlt)
        m_opz.FisMrAlt = Intero16(campo->text());
    else if (campo == TxtFisMrBas)
        m_opz.FisMrBas = Intero16(campo->text());
    emit cambiato();
}

void FrameFissa::ComFisFile_Click()
{
    if (!SceltaFile::ScegliFileFisso(window(), m_opz))
        return;
    // Only the label needs refreshing: the chooser leaves the new name in m_opz.FisFileName.
    LabFileStampaFis->setText(m_opz.FisFileName);
    emit cambiato();
}
