// The SEPA Direct Debit file of a RID run: the same selection, grouping, numbering and check
// report as the fixed-width records; only the writing goes to ScritturaSdd.
#include "StRiBa.h"

#include "Database.h"
#include "ErroreTelvar.h"
#include "FileProvvisorio.h"
#include "Gen.h"
#include "Mandati.h"
#include "ScritturaSdd.h"

#include <QSaveFile>
#include <QTime>

bool StRiBa::FileSdd() const { return obSdd && oiFile == 1 && Gen::ConvertiNumero(osTipoFile) == 2; }

void StRiBa::IniziaSdd(const Effetto& primo)
{
    Mandati mandati;
    try {
        mandati = Mandati::Leggi(*m_amb.db, m_amb.connessione, olNumDist, otDataDist.year());
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        throw ErroreTelvar(e.Numero(),
            QStringLiteral("Tabella dei mandati SDD (Mandati) non leggibile: %1").arg(e.Descrizione()),
            QStringLiteral("StRiBa"));
    }
    ParametriSdd par;
    par.b2b = obB2b;
    par.creato = QDateTime(otDataCrea, QTime::currentTime().addMSecs(-QTime::currentTime().msec()));
    par.numDist = olNumDist;
    try {
        par.creditore = Mandati::Creditore(*m_amb.db, m_amb.connessione);
    } catch (...) {
        // No creditor row to read: the checks of Inizia say what is missing.
    }
    if (par.creditore.ragSoc.isEmpty())
        par.creditore.ragSoc = m_dati.RagSocDitta;
    m_sdd = std::make_unique<ScritturaSdd>(par, std::move(mandati));
    const QStringList blocca = m_sdd->Inizia(primo);
    if (!m_sdd->Segnalazioni().isEmpty())
        m_errori = 1;
    if (!blocca.isEmpty())
        throw ErroreTelvar(9102, blocca.join(QStringLiteral("; ")), QStringLiteral("StRiBa"));
}

void StRiBa::AggiungiSdd(const Effetto& eff, const RicevutaCbi& r)
{
    const qsizetype prima = m_sdd->Segnalazioni().size();
    m_sdd->Aggiungi(eff, r, TracciatoCbi::TestiRecord50(VarianteCbi::RidSepa, eff, r));
    if (m_sdd->Segnalazioni().size() != prima)
        m_errori = 1;
}

void StRiBa::ScriviSdd()
{
    // A message without transactions is refused by the schema and by the bank: no file then.
    if (m_sdd->Addebiti() == 0)
        throw ErroreTelvar(9103,
            QStringLiteral("Nessuna ricevuta può andare nel file SDD (vedere i dati non validi segnalati)"),
            QStringLiteral("StRiBa"));
    if (m_file)
        m_sdd->Scrivi(*m_file->Dispositivo());
}
