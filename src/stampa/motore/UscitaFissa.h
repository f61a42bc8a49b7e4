#pragma once
#include "TestoFisso.h"
#include "UscitaStampa.h"

#include <QByteArray>
#include <QString>
#include <memory>

class OpzSta;
class QSaveFile;

// "Fissa" destination: lines of characters to a file, or as a raw job to a CUPS queue.
class UscitaFissa : public UscitaStampa {
public:
    struct Impostazioni {
        TestoFisso::Impostazioni testo;
        QString codiceInizio, codiceFine; // as typed, decoded when the job opens
        QString destinazione; // file path, or queue name (empty: the default queue)
        bool stampante = false;
    };
    static Impostazioni DaOpzioni(const OpzSta& opz);
    static std::unique_ptr<UscitaStampa> Fabbrica(Stampa& job);

    explicit UscitaFissa(Impostazioni imp);
    ~UscitaFissa() override;
    void Apri(const Stampa& job) override;
    void Pagina(const PaginaStampa& pagina) override;
    void Chiudi(bool consegna) override;
    QString Descrizione() const override;
    bool UsaPagine() const override { return false; }
    bool VersoStampante() const override { return m_imp.stampante; }

private:
    void InviaCoda();
    Impostazioni m_imp;
    const Stampa* m_job = nullptr;
    size_t m_prossima = 0;
    std::unique_ptr<TestoFisso::Composizione> m_comp;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_dati; // a queue's job, sent whole when delivered
    QString m_titolo;
    bool m_aperta = false;
};
