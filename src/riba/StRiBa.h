#pragma once
#include "Effetto.h"
#include "ParametriRiBa.h"
#include "TracciatoCbi.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class Database;
class Messaggi;
class ScritturaSdd;
class Query;
class FileProvvisorio;
class NumerazioneRiBa;
class IndirizziSpedizione;
class OpzSta;
class Stampa;
struct ContestoStampa;

// What the worker takes from the session: the database connection, the message channels
// and the company values it needs. Filled by the form or the command line.
struct AmbienteRiBa {
    Database* db = nullptr;
    QString connessione; // connection text of the company database
    Messaggi* messaggi = nullptr;
    QString codLira = QStringLiteral("L.");
    int decimaliEuro = 2;
    QString partIvaDitta; // "ditta.PartIva"
    QString codFiscDitta; // "ditta.CodFisc"
    // The program's print context (printer, initialisation files, menu); none = headless defaults.
    ContestoStampa* stampa = nullptr;
    // Called after each receivable of an export with the count so far, so that a window can
    // show progress; false = the operator stops the run. Empty = nobody listens.
    std::function<bool(long effetti)> avanzamento {};
};

// The bank receipts worker: reads one batch, writes its CBI RiBa/RID file and numbers the
// receivables. No widgets: everything the operator sees goes through Messaggi.
class StRiBa : public ParametriRiBa {
public:
    explicit StRiBa(AmbienteRiBa ambiente);
    ~StRiBa();
    StRiBa(const StRiBa&) = delete;
    StRiBa& operator=(const StRiBa&) = delete;

    // Run parameters, set before a run (the record, then what the run does).
    void ImpostaParametri(const ParametriRiBa& p) { static_cast<ParametriRiBa&>(*this) = p; }
    int oiFile = 0;
    int oiStampa = 0;
    // How long a run waits for the numbering counters another run holds (ms).
    void ImpostaAttesaBlocco(int ms) { m_attesaBlocco = ms; }
    // Title of the last layout listing printed by this worker (prefix of the step texts).
    QString osTitoloTracciato;

    // How a run ended.
    enum class Esito { Nessuno, Scritto, Segnalato, Fermato, Vuoto };

    void LeggiDatiRiBa();
    QString PreparaSelectRiBa() const;
    // How many receivables the selection will read: the total of the progress shown on a
    // terminal (0 when nobody sees it or it cannot be counted).
    qint64 ContaEffettiPerAvanzamento() const;
    void AvviaScarico();
    bool Scarico_ApriFile();
    bool Scarico_ChiudiFile();

    const DatiRiBa& Dati() const { return m_dati; }
    VarianteCbi Variante() const;
    Esito UltimoEsito() const { return m_esito; }
    // The check report of the last run; empty when nothing was flagged.
    QString RapportoControlli() const;
    const std::array<QString, NumSlotControllo>& MessaggiControllo() const { return m_msgControllo; }
    long RicevuteScritte() const { return m_n; }

    // Reads the current row of an open selection (public for the listing and the tests).
    Effetto LeggiEffetto(Query& q, const QString& chiave);
    void LeggiIndirizzoRiBa(Effetto& e);

    // The record layout listing (StRiBaTracciato.cpp).
    OpzSta* ogOpzSta = nullptr; // the form's print options
    bool obStaAtt = false; // true while AvviaStampa runs
    // The program-wide print-running value.
    qint16 oiStaAtt() const;
    void setOiStaAtt(qint16 v);
    void AvviaStampa();
    void CtrRiga(qint16 piNumRig, bool pbDet, bool& pbSaltato);
    // The next listing to a PDF file instead of the options' destination (command line): for that
    // job only.
    void ImpostaFilePdfTracciato(const QString& percorso) { m_filePdfTracciato = percorso; }
    // The PDF the last listing was delivered to (the one asked, the stand-in of a missing printer or
    // the automatic one); empty when it went elsewhere or was not delivered.
    const QString& FilePdfTracciato() const { return m_pdfTracciatoScritto; }
    enum class EsitoTracciato { Nessuno, Stampato, Vuoto, Annullato, Fallito };
    EsitoTracciato UltimoEsitoTracciato() const { return m_esitoTracciato; }
    int PagineTracciato() const { return m_pagineTracciato; }

private:
    struct Fermata { };

    void ScriviTesta(const Effetto& primo);
    void ScriviRicevuta(const Effetto& eff, bool raggruppata);
    void ComponiRicevuta(const Effetto& eff, const RicevutaCbi& r);
    const QVariantList& LeggiRiga(Query& q, const QString& k);
    void LeggiChiave(Effetto& e, const QVariantList& r) const;
    void LeggiResto(Effetto& e, const QVariantList& r) const;
    static void LeggiRiferimenti(Effetto& e, const QVariantList& r);
    static void TagliaIndirizzo(Effetto& e);
    void ScriviCoda(const Effetto& ultimo);
    void ScriviRecord(const QString& testo, bool segnalato = false);
    void SvuotaBlocco();
    void AccumulaEffetto(const Effetto& corr);
    void ControllaRottura(const Effetto& corr, const Effetto& prec);
    void AggiornaNumerazione(const Effetto& corr);
    bool IniziaNumerazione();
    void Segnala(const QString& passo);
    QString Prefisso(const QString& passo) const;
    ParametriCbi Parametri() const;
    void AzzeraGruppo();
    // The counters and messages of one run, cleared before a file or a listing.
    void AzzeraCorsa();
    qint64 Unita(const Effetto& e) const;
    QString Sql(const QVariant& v, int tipo) const;

    AmbienteRiBa m_amb;
    DatiRiBa m_dati;
    // LeggiEffetto's column numbers and the opening of the selection they belong to.
    quint64 m_serieColonne = 0;
    QList<int> m_colonne;
    QVariantList m_riga; // the current row, its list kept from row to row
    std::unique_ptr<FileProvvisorio> m_file;
    std::unique_ptr<NumerazioneRiBa> m_numerazione;
    std::unique_ptr<IndirizziSpedizione> m_indirizzi; // the run's shipping addresses
    ParametriCbi m_par; // Parametri() of the run
    bool m_fileAperto = false;
    static constexpr qsizetype DimensioneBlocco = 64 * 1024;
    QByteArray m_blocco; // records not yet handed to the file
    int m_stop = 0;
    int m_errori = 0;
    std::array<QString, NumSlotControllo> m_msgControllo;
    long m_n = 0;
    qint64 m_totale = 0;
    qint64 m_importoGruppo = 0;
    int m_contaGruppo = 0;
    QList<RiferimentoEffetto> m_gruppo;
    long m_record = 0;
    int m_attesaBlocco = 5000;
    Esito m_esito = Esito::Nessuno;

    // SEPA Direct Debit file (StRiBaSdd.cpp): the same run, another writer.
    bool FileSdd() const;
    void IniziaSdd(const Effetto& primo);
    void AggiungiSdd(const Effetto& eff, const RicevutaCbi& r);
    void ScriviSdd();
    std::unique_ptr<ScritturaSdd> m_sdd;

    // Listing state: the job's steps, then its pages.
    QString TitoloTracciato() const;
    void FinestraTracciato();
    void FermaTracciatoSeSegnalato() const;
    void ApriLavoroTracciato(ContestoStampa& ctx, bool& annulla);
    void StampaEffettiTracciato(ContestoStampa& ctx, Query& q, QString& k);
    void ChiudiLavoroTracciato(Query& q, const QString& k, bool& fallita);
    void ImpostaTracciato();
    void TestaTracciato();
    void StampaRecordTracciato(const QString& testo, bool segnalato);
    bool TracciatoFermato() const;
    ContestoStampa& ContestoTracciato();
    std::shared_ptr<Stampa> ogStampa;
    std::shared_ptr<ContestoStampa> m_contestoProprio;
    QString m_righello;
    QString m_filePdfTracciato;
    QString m_pdfTracciatoScritto;
    qint16 m_col1 = 0, m_col2 = 0;
    qint16 m_paginaTracciato = 0;
    bool m_tracciatoIniziato = false;
    bool m_primaRigaTracciato = true;
    int m_pagineTracciato = 0;
    EsitoTracciato m_esitoTracciato = EsitoTracciato::Nessuno;
};
