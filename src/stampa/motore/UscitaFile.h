#pragma once
#include "OpzSta.h"
#include "UscitaStampa.h"

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

class QSaveFile;

// The rows of fields of a job as the lines of a sheet: report columns become sheet columns by
// where they start, amounts and dates are typed, and a page header repeated from the page before
// is left out (a header that changes, such as a new batch's title, is written where it changes).
struct CellaFile {
    enum class Tipo { Testo, Numero, Data };
    int colonna = 0;
    Tipo tipo = Tipo::Testo;
    QString testo; // as printed
    QString semplice; // numbers: "-", digits and "," before the decimals, no grouping
    double valore = 0;
    int decimali = 0;
    bool raggruppato = false; // numbers: printed with a thousands separator
    QDate data;
    bool grassetto = false;
};
using RigaFile = std::vector<CellaFile>;

class RigheFile {
public:
    // The rows of the page just delivered that go to the file.
    std::vector<RigaFile> Pagina(const Stampa& job, const PaginaStampa& pagina);
    // Widths in mm of the sheet columns, from the report's columns.
    static std::vector<double> Larghezze(const Stampa& job);
    // Reads an amount as printed (grouped thousands, the program's decimal separator) or a
    // number field; false when the text is not one.
    static bool LeggiNumero(const QString& testo, bool campoNumerico, CellaFile& cella);

private:
    size_t m_prossima = 0;
    bool m_primaPagina = true;
    QSet<QString> m_testate; // the header lines of the page before
};

// "File" destination: "Compatibile Excel" (csv/txt for a spreadsheet), "Testo", "Formato Excel" (xlsx).
class UscitaFile : public UscitaStampa {
public:
    struct Impostazioni {
        OpzSta::FormatoFile forma = OpzSta::CompatibileExcel;
        QString percorso;
        QString separatore = QStringLiteral(";");
        QString qualificatore = QStringLiteral("\""); // empty: none
        bool numeriSemplici = false;
    };
    static Impostazioni DaOpzioni(const OpzSta& opz);
    static std::unique_ptr<UscitaStampa> Fabbrica(Stampa& job);

    explicit UscitaFile(Impostazioni imp);
    ~UscitaFile() override;
    void Apri(const Stampa& job) override;
    void Pagina(const PaginaStampa& pagina) override;
    void Chiudi(bool consegna) override;
    QString Descrizione() const override;
    bool UsaPagine() const override { return false; }

    // One line of fields as written, without its line end.
    static QString RigaTesto(const RigaFile& riga, const Impostazioni& imp);

private:
    class Xlsx;
    Impostazioni m_imp;
    const Stampa* m_job = nullptr;
    RigheFile m_righe;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<Xlsx> m_xlsx;
    void Scrivi(const QByteArray& dati);
};
