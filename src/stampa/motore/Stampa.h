#pragma once
#include "FontStampa.h"
#include "PaginaStampa.h"
#include "TestoFisso.h"
#include "UscitaStampa.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPageSize>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class FinestraStampaInCorso;
class Messaggi;
class OpzSta;

// One print job (ogStampa). The report composes its lines through these operations, in
// millimetres (ScalaMisura 6); the job records pages of positioned items and rows of
// fields, and hands each finished page to its output.
class Stampa {
public:
    Stampa();
    ~Stampa();
    Stampa(const Stampa&) = delete;
    Stampa& operator=(const Stampa&) = delete;

    // --- job objects and texts ---
    // The owner's print-running value (oiStaAtt): set back to 0 when the job ends.
    void setProprietario(std::function<void(qint16)> impostaStaAtt) { m_proprietario = std::move(impostaStaAtt); }
    OpzSta* OpzioniStampa() const { return m_opzioni; }
    void setOpzioniStampa(OpzSta* opzioni) { m_opzioni = opzioni; }
    QString SezioneStampa() const { return m_sezione; }
    void setSezioneStampa(const QString& s) { m_sezione = s; }
    QString NomeTerminale() const { return m_terminale; }
    void setNomeTerminale(const QString& s) { m_terminale = s; }
    QString PrefissoLavoro() const { return m_prefisso; }
    void setPrefissoLavoro(const QString& s) { m_prefisso = s; }
    FinestraStampaInCorso* FormStampaInCorso() const { return m_finestra.get(); }
    void setFormStampaInCorso(std::shared_ptr<FinestraStampaInCorso> f) { m_finestra = std::move(f); }
    // The printer the job goes to (empty: the system's default queue).
    QString Stampante() const { return m_stampante; }
    void setStampante(const QString& s) { m_stampante = s; }
    bool MostraMessaggi() const { return m_mostraMessaggi; }
    void setMostraMessaggi(bool b) { m_mostraMessaggi = b; }
    void setMessaggi(Messaggi* m) { m_messaggi = m; }
    Messaggi* MessaggiStampa() const { return m_messaggi; }
    QString StileEtichette() const { return m_stileEtichette; }
    void setStileEtichette(const QString& s) { m_stileEtichette = s; }
    QString StileCampi() const { return m_stileCampi; }
    void setStileCampi(const QString& s) { m_stileCampi = s; }
    // Printer settings handed over with the job.
    int Copie() const { return m_copie; }
    void setCopie(int n) { m_copie = n < 1 ? 1 : n; }
    // Printer options of the job (e.g. "InputSlot" = "Tray2", "media" = "A4").
    void ImpostaOpzioneStampante(const QString& nome, const QString& valore);
    const std::vector<std::pair<QString, QString>>& OpzioniStampante() const { return m_opzStampante; }
    // A PDF file as destination (command line, automatic PDF).
    QString FilePdf() const { return m_filePdf; }
    void setFilePdf(const QString& f) { m_filePdf = f; }
    // An explicit output; otherwise ApriStampa chooses one from the options.
    void setUscita(std::unique_ptr<UscitaStampa> u);
    UscitaStampa* Uscita() const { return m_uscita.get(); }
    // Outputs of the destinations that live elsewhere (preview, files): registered by the program.
    using FabbricaUscita = std::function<std::unique_ptr<UscitaStampa>(Stampa&)>;
    static void RegistraUscita(int staVid, FabbricaUscita fabbrica);

    // --- named values (type code 12) ---
    void ImpostaParametro(const QString& nome, int tipo, const QVariant& valore);
    QVariant LeggiParametro(const QString& nome) const;

    // --- geometry, mm ---
    double MargineSin() const { return m_mrSin; }
    void setMargineSin(double v) { m_mrSin = v; }
    double MargineDes() const { return m_mrDes; }
    void setMargineDes(double v) { m_mrDes = v; }
    double MargineAlt() const { return m_mrAlt; }
    void setMargineAlt(double v) { m_mrAlt = v; }
    double MargineBas() const { return m_mrBas; }
    void setMargineBas(double v) { m_mrBas = v; }
    double Fattore() const { return m_fattore; }
    void setFattore(double v) { m_fattore = v; }
    double SpostX() const { return m_spostX; }
    void setSpostX(double v) { m_spostX = v; }
    double SpostY() const { return m_spostY; }
    void setSpostY(double v) { m_spostY = v; }
    double Interlinea() const { return m_interlinea; }
    void setInterlinea(double v) { m_interlinea = v; }
    qint16 ForzaVerticale() const { return m_forzaVert; }
    void setForzaVerticale(qint16 v) { m_forzaVert = v; }
    int ScalaMisura() const { return m_scala; }
    void setScalaMisura(int s);
    double LarghezzaPagina() const { return m_larghezza; }
    double AltezzaPagina() const { return m_altezza; }

    // --- stop requests ---
    // 0 none; 1 the progress window's button; 2 the preview's exit.
    int InterrompiStampa() const { return m_interrompi; }
    void setInterrompiStampa(int v) { m_interrompi = v; }
    // Polled once a row: lets window events through, then tells whether an abort was asked.
    bool StampaInterrotta();
    void setStampaInterrotta(bool b) { m_interrompi = b ? 1 : 0; }
    // Stop now: the preview was left, the output failed or the job was cancelled.
    bool StampaFermata() const { return m_fermata || m_interrompi == 2; }
    // A stop asked without a window (Ctrl-C or TERM of a command-line run): the job running, and
    // any started later in the process, stop as with the button. Safe in a signal handler.
    static void ChiediFermata();
    static bool FermataChiesta();

    // --- job ---
    // 1 portrait, 2 landscape. annulla true: nothing will be printed.
    void ApriStampa(int orientamento, bool& annulla);
    bool Aperta() const { return m_aperta; }

    // --- styles and fonts ---
    void DefinisciStile(const QString& stile, const FontStampa& font);
    // The style's live holder (or a named font's); Esiste false when there is none.
    FontStampaPtr StileFont(const QString& stile);
    void FontAdd(const QString& nome, const FontStampa& font);

    void IniziaDocumento();
    bool DocumentoIniziato() const { return m_iniziato; }

    void Stile(const QString& stile);
    QString StileCorrente() const { return m_stile; }
    // "S" left, "C" centre, "D" right, "F" fixed width (left, never clipped or squeezed).
    void Allineamento(const QString& a);
    // 0 graphic; 1 character columns (fixed-width destination).
    void ModoTesto(int modo) { m_modoTesto = modo; }
    int ModoTestoCorrente() const { return m_modoTesto; }

    void LimiteSin(double x) { m_limSin = x; }
    void LimiteDes(double x) { m_limDes = x; }
    void StampaTesto(int lunghezza, const QString& testo, bool aCapo = true);
    // Width in mm of a text in the current style (to decide where a long text must wrap).
    double LarghezzaTesto(const QString& testo);

    // --- columns ---
    void AzzeraColonne() { m_colonne.clear(); }
    // As wide as the sample in the current style, stretched to hold lunghezza characters
    // of it; "P" starts at the left limit, the others after the previous column.
    int AggiungiColonna(const QString& campione, int lunghezza, const QString& primo = {}, const QString& ultimo = {});
    double InizioColonna(int colonna) const;
    void setInizioColonna(int colonna, double x);
    double FineColonna(int colonna) const;
    void setFineColonna(int colonna, double x);
    int NumeroColonne() const { return int(m_colonne.size()); }
    void StampaCampo(int colonna, const QVariant& valore, bool a = true, bool b = false, const QString& c = {},
        const QString& d = {});
    // Character mode: count copies of fill then the separator; (0, "", "") ends the line.
    void StampaRiempimento(int quanti, const QString& riempimento, const QString& separatore, bool a = true);
    int ColonnaCorrente() const { return int(m_rigaCaratteri.size()); }

    // Horizontal rule across the limits, at the top (0), middle (1) or bottom (2) of the line.
    void Linea(int da = 0, int spessore = 1, int posizione = 0, int a = 1, int b = 2);
    void NuovaRiga();
    double PosY() const { return m_posY; }
    void setPosY(double y) { m_posY = y; }
    double AltezzaRiga() const;
    void ControllaSpazio(int righe, const QString& a, int b, bool& nonCi) const;
    void NuovaPagina();
    int NumeroPagina() const { return m_numeroPagina; }

    // Delivers the job (discards it after a stop request or a failed output), closes the progress window and sets the
    // owner's print-running value back to 0. Always call it; the destructor does the
    // same for a job left without it (discarding its output).
    void ChiudiStampa();

    // --- recorded pages and rows; paging for the preview ---
    // Keep every finished page and its rows in the job (checks of the composed text). Off
    // for the program's jobs: each page goes to the output and is dropped, so memory stays
    // flat; while the output's Pagina runs, Righe() holds that page's rows.
    bool ConservaPagine() const { return m_conserva; }
    void setConservaPagine(bool b) { m_conserva = b; }
    const std::vector<PaginaStampa>& Pagine() const { return m_pagine; }
    const PaginaStampa& PaginaInCorso() const { return m_pagina; }
    const std::vector<RigaCampi>& Righe() const { return m_righe; }
    int PaginaCorrente() const { return m_paginaCorrente; }
    void setPaginaCorrente(int p) { m_paginaCorrente = p; }
    // Pages handed to the output so far.
    int UltimaPagina() const { return m_consegnate; }
    // The range of pages a printer or PDF output gets (0: no limit); the others get every page.
    int PaginaDa() const { return m_paginaDa; }
    int PaginaA() const { return m_paginaA; }
    int PaginaRichiesta() const { return m_paginaRichiesta; }
    void setPaginaRichiesta(int p) { m_paginaRichiesta = p; }
    // The preview keeps the pages it shows (MemVid), as picture files.
    bool MemoriaPagine() const { return m_memoriaPagine; }
    void setMemoriaPagine(bool b) { m_memoriaPagine = b; }
    int UltimaPaginaSalvata() const { return m_ultimaSalvata; }
    void setUltimaPaginaSalvata(int p) { m_ultimaSalvata = p; }
    bool StampaTerminata() const { return m_terminata; }

private:
    struct Colonna {
        double inizio = 0, fine = 0;
        int lunghezza = 0;
    };
    const QFont& FontStile(const QString& stile);
    const QFont& RisolviFont(const QString& stile);
    double LimiteSinistro() const;
    double LimiteDestro() const;
    void AggiungiTesto(double x, double larghezza, const QString& testo, char allin);
    void AggiungiCampoRiga(int colonna, const QString& testo, bool numero, double x, double larghezza, char allin);
    void ChiudiRigaCaratteri();
    void ConsegnaPagina();
    void TrattieniPagina();
    void ScegliUscita();
    QString FilePdfSostitutivo() const;
    void Avviso(const QString& testo);
    void FineLavoro(bool consegna);
    void LasciaPassareEventi();
    // The automatic PDF once written: opened on the desktop, sent by e-mail (StampaPdfEmail.cpp).
    void ConsegnaPdfAutom();

    std::function<void(qint16)> m_proprietario;
    OpzSta* m_opzioni = nullptr;
    QString m_sezione, m_terminale, m_prefisso, m_stampante;
    std::shared_ptr<FinestraStampaInCorso> m_finestra;
    bool m_mostraMessaggi = true;
    Messaggi* m_messaggi = nullptr;
    QString m_stileEtichette, m_stileCampi;
    int m_copie = 1;
    std::vector<std::pair<QString, QString>> m_opzStampante;
    QString m_filePdf;
    std::unique_ptr<UscitaStampa> m_uscita;
    bool m_uscitaAperta = false;
    QHash<QString, QVariant> m_parametri;

    double m_mrSin = 1, m_mrDes = 1, m_mrAlt = 10, m_mrBas = 10;
    double m_fattore = 1, m_spostX = 0, m_spostY = 0, m_interlinea = 0;
    qint16 m_forzaVert = 0;
    int m_scala = 6;
    double m_larghezza = 297, m_altezza = 210; // the page as laid: the paper less the printer's band
    double m_cartaLarg = 297, m_cartaAlt = 210, m_bordoSin = 0, m_bordoAlt = 0;

    int m_interrompi = 0;
    QElapsedTimer m_eventi; // since the job last let events through
    bool m_fermata = false;
    bool m_guasto = false; // the output failed: nothing more is delivered
    bool m_aperta = false, m_iniziato = false, m_chiusa = false, m_terminata = false;

    QHash<QString, FontStampaPtr> m_stili; // styles and named fonts, by lower-case name
    QSet<QString> m_fontNominati; // which of them are named fonts (FontAdd), not styles
    QHash<QString, QFont> m_fontCache; // resolved fonts, by description
    struct FontRisolto {
        FontStampaPtr holder;
        FontStampa copia; // what the holder said when resolved
        QFont font;
        // mm, as Caratteri measures them; measured when first asked (a face is loaded for it)
        mutable double altezza = -1, ascent = -1;
        const FontRisolto& Misurato() const;
    };
    const FontRisolto& Risolto(const QString& stile);
    QHash<QString, FontRisolto> m_risolti; // by style name as asked
    // The last style asked for (a report asks for the same one many times in a row).
    QString m_ultimoStile;
    const FontRisolto* m_ultimoRisolto = nullptr;
    QString m_stile;
    char m_allineamento = 'S';
    int m_modoTesto = 0;
    double m_limSin = 0, m_limDes = 0;
    std::vector<Colonna> m_colonne;

    double m_posY = 0;
    int m_numeroPagina = 0;
    size_t m_inizioRiga = 0; // first item of the current line
    double m_altezzaRigaCorr = 0; // tallest font used on the current line
    bool m_grassetto = false; // the font of the last text placed is bold
    PaginaStampa m_pagina;
    std::vector<PaginaStampa> m_pagine;
    RigaCampi m_riga;
    std::vector<RigaCampi> m_righe;
    QString m_rigaCaratteri;
    std::vector<TestoFisso::CampoFisso> m_campiCaratteri; // fields of the character line in progress

    int m_paginaCorrente = 0, m_paginaRichiesta = 0, m_ultimaSalvata = 0, m_consegnate = 0;
    int m_stampate = 0; // pages handed to the output (within the operator's range)
    int m_paginaDa = 0, m_paginaA = 0;
    bool m_inIntervallo = false; // a page of the range reached the output
    bool m_conserva = true;
    bool m_memoriaPagine = true;
};
