#pragma once
#include "AmbienteDistinta.h"
#include "ParametriDistinta.h"
#include "RigaDistinta.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IndirizziSpedizione;
class Database;
class Query;
class Messaggi;
class MenuLink;
class OpzSta;
class Stampa;

// The "Distinta Effetti": the bills presented to the bank in one or more batches, listed
// with customer, due-date and batch totals. Set the parameters and options, then call AvviaStampa.
class StDistinta : public ParametriDistinta {
public:
    explicit StDistinta(AmbienteDistinta ambiente);
    ~StDistinta();
    StDistinta(const StDistinta&) = delete;
    StDistinta& operator=(const StDistinta&) = delete;

    // ---- Set by the form or the command line before a run ----
    // The run parameters: the record of ParametriDistinta, filled once and checked by ControllaCampiDistinta.
    void ImpostaParametri(const ParametriDistinta& p) { static_cast<ParametriDistinta&>(*this) = p; }
    OpzSta* ogOpzSta = nullptr;
    bool obStaAtt = false;
    const AmbienteDistinta& Ambiente() const { return m_amb; }

    // The program-wide print-running value.
    qint16 oiStaAtt() const;
    void setOiStaAtt(qint16 valore);

    // ---- Selection ----
    QString ComponiSelect() const;
    QString ComponiWhere() const; // empty when there is no condition
    // The rows the selection will read, for the progress shown on a terminal (0 when nobody sees it).
    qint64 ContaEffettiPerAvanzamento() const;
    void Avanza();
    // Reads the current row of the query into r (sign, currency, prefix and IBAN rules).
    void LeggiRiga(Query& q, const QString& chiave, RigaDistinta& r);
    void LeggiIndSped(RigaDistinta& r);
    void LeggiDatiRiBa();

    // ---- Job ----
    void AvviaStampa();
    void CtrRiga(qint16 righe, bool conTitoli, bool& paginaRotta);
    void CtrRiga(qint16 righe, bool conTitoli);
    void StampaTitolo2();

    // How the last AvviaStampa ended.
    enum class Esito { Stampata, Vuota, Annullata, Errore };
    Esito UltimoEsito() const { return m_esito; }

    // Job values, readable after a run (and by the tests).
    QString MonetaPrima() const { return m_monetaPrima; }
    QString MonetaAltra() const { return m_monetaAltra; }
    QString CodFiscDitta() const { return m_codFiscDitta; }
    QString CodIndSped() const { return m_codIndSped; }
    void ImpostaCodIndSped(const QString& codice) { m_codIndSped = codice; }
    // Starts a new job's currency marks (the next row read is the first).
    void AzzeraMonete() { m_primaMoneta = true; }

    // Where the job's pages go; empty = the destination of the print options record.
    // The command line and the tests use it to print to a file.
    void ImpostaFilePdf(const QString& percorso) { m_filePdf = percorso; }

private:
    // Text comparisons of the bills list ignore case.
    static bool Uguale(const QString& a, const QString& b);
    static bool StessoCliente(const RigaDistinta& a, const RigaDistinta& b);
    bool StessoGruppo(const RigaDistinta& cur, const RigaDistinta& prev) const;
    void PreparaTitoli(const RigaDistinta& r);
    void ImpostaColonne();
    void TitoliColonne();
    void StampaTesta();
    void StampaEffetto(const RigaDistinta& r);
    void StampaTestoIntero(const QString& t, double sinistra, double destra);
    void StampaRigaEffetto(
        const RigaDistinta& r, const QString& importo, const QString& numDoc, const QString& dataDoc);
    void StampaDocumento(int indice);
    void StampaIndirizzo(const RigaDistinta& r, int riga);
    void StampaTotale(const QString& etichetta, const QString& importo);
    void AzzeraTotali();
    void AvviaDocumento();
    void StampaCopie(Query& q, const QString& chiave, int copie);
    void StampaSoloTotali(Query& q, const QString& chiave);
    void GestisciRotture(const RigaDistinta& cur, const RigaDistinta& prev, int finale);
    void ChiudiGruppo(const RigaDistinta& cur, const RigaDistinta& prev);
    void TotaleCliente();
    void TotaleData(const RigaDistinta& prev);
    void TotaleDistinta(const RigaDistinta& cur, int finale, bool paginaRotta);
    QString Fmt(double importo, int decimali) const;
    // An Euro amount in cents (as printed), and cents back to the printed text.
    qint64 UnitaEuro(double importo) const;
    QString FmtUnita(qint64 unita) const;
    int DecimaliEuro() const;
    bool StampaFermata() const;

    AmbienteDistinta m_amb;
    QString m_monetaPrima, m_monetaAltra;
    bool m_primaMoneta = true;
    QString m_codFiscDitta;
    QString m_codIndSped;
    std::unique_ptr<IndirizziSpedizione> m_indirizzi; // the run's shipping addresses

    // Job state.
    std::unique_ptr<Stampa> ogStampa;
    std::unique_ptr<ContestoStampa> m_contesto; // when the surroundings give none
    QString m_titolo;
    QString m_lineaBanca;
    bool m_iniziata = false;
    qint64 m_totaleAvanzamento = 0, m_lettiAvanzamento = 0;
    bool m_primaRiga = true;
    qint16 m_pagina = 0;
    int m_col[13] = {};
    // Totals in units of the smallest currency unit (Euro cents, whole lire): each total is the
    // sum of the amounts as printed.
    qint64 m_totData = 0, m_totCliente = 0, m_totDistinta = 0, m_totDistintaLire = 0;
    qint32 m_ricevute = 0; // a long list holds more receipts than 16 bits count
    qint64 m_sommaGruppo = 0;
    double m_numGruppo = 0;
    QStringList m_docNum, m_docData;
    QString m_filePdf;
    Esito m_esito = Esito::Stampata;
};
