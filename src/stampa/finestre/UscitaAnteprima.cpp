#include "UscitaAnteprima.h"

#include "FinestraStampaInCorso.h"
#include "FrmVStampa.h"
#include "Stampa.h"

UscitaAnteprima::UscitaAnteprima(Stampa& job)
    : m_job(job)
{
}

UscitaAnteprima::~UscitaAnteprima()
{
    if (m_finestra && m_finestra->ogStampa() == &m_job)
        m_finestra->StampaFinita();
}

void UscitaAnteprima::Apri(const Stampa&)
{
    // One preview at a time: a finished one gives way to the new job.
    if (FrmVStampa* vecchia = AnteprimaCorrente(); vecchia && !vecchia->ogStampa())
        vecchia->close();
    // The preview is its own progress window: its "Esci" stops the job.
    if (FinestraStampaInCorso* f = m_job.FormStampaInCorso())
        f->Chiudi();
    m_finestra = new FrmVStampa;
    m_finestra->setOgStampa(&m_job);
    m_finestra->show();
    m_finestra->raise();
    m_finestra->activateWindow();
}

void UscitaAnteprima::Pagina(const PaginaStampa& pagina)
{
    if (m_finestra)
        m_finestra->PaginaComposta(pagina);
    else
        m_job.setInterrompiStampa(2);
}

void UscitaAnteprima::Chiudi(bool)
{
    if (m_finestra)
        m_finestra->StampaFinita();
}

QString UscitaAnteprima::Descrizione() const { return QStringLiteral("video"); }
