/*
 * Builds the screen-output frame of the destination dialog and keeps its labels in step with the
 * shared options record. The "Cambia" button edits that record through frmVStaPar, redraws the
 * labels and then emits cambiato() so the dialog shows the destination again.
 */
#include "FrameVideo.h"

#include "ControlliScelta.h"
#include "frmVStaPar.h"

#include "ContestoStampa.h"
#include "OpzSta.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ControlliScelta;

FrameVideo::FrameVideo(ContestoStampa& ctx, OpzSta& opz, QWidget* padre)
    : QGroupBox(QStringLiteral("Opzioni di Visualizzazione:"), padre)
    , m_ctx(ctx)
    , m_opz(opz)
{
    setObjectName(QStringLiteral("FraOpz1"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Memorizza pagine:"), this), 0, 0);
    LabMemVid = Valore("LabMemVid", this);
    g->addWidget(LabMemVid, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Fattore di visualizzazione:"), this), 1, 0);
    labFatt = Valore("labFatt", this);
    g->addWidget(labFatt, 1, 1);
    ComVisPar = Bottone(QStringLiteral("Cambia"), "ComVisPar", this);
    g->addWidget(ComVisPar, 2, 0, Qt::AlignLeft);
    g->addLayout(RigaPagine(TxtPaginaDa, TxtPaginaA, "Txt30", "Txt40", this), 3, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(4, 1);
    connect(ComVisPar, &QPushButton::clicked, this, &FrameVideo::ComVisPar_Click);
}

void FrameVideo::Mostra()
{
    // The kept-pages label reflects only whether MemVid equals 1.
    LabMemVid->setText(SiNo(m_opz.MemVid == 1));
    labFatt->setText(
        QString::number(PercentualeVisualizzazione(m_opz.Fatt, m_ctx.fattoreVideoStampa)) + QLatin1Char('%'));
}

void FrameVideo::ComVisPar_Click()
{
    // VideoDiretto is set before the dialog opens, so it stays set even when the user cancels.
    m_opz.VideoDiretto = true;
    frmVStaPar parametri(window());
    parametri.Carica(m_opz, m_ctx.fattoreVideoStampa);
    // Only an accepted dialog writes back, while Mostra and cambiato run either way.
    if (parametri.exec() == QDialog::Accepted)
        parametri.Salva(m_opz, m_ctx.fattoreVideoStampa);
    Mostra();
    emit cambiato();
}
