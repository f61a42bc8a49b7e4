#pragma once
// The pages of a report as the print component hands them to an output, read as text
// (TestoPagina): for the life of this object it is the output of the preview destination, as
// the program's preview window is. With a PDF file, every page is also passed on to it, so the
// file's own rules (the operator's page range, nothing left behind on failure) apply as well.
#include "OpzSta.h"
#include "PaginaStampa.h"
#include "Stampa.h"
#include "UscitaPdf.h"

#include <QStringList>
#include <memory>

class PagineInTesto {
public:
    explicit PagineInTesto(QString pdf = {})
        : m_pdf(std::move(pdf))
    {
        Stampa::RegistraUscita(OpzSta::Video,
            [this](Stampa&) -> std::unique_ptr<UscitaStampa> { return std::make_unique<Uscita>(*this); });
    }
    ~PagineInTesto()
    {
        Stampa::RegistraUscita(OpzSta::Video, [](Stampa&) { return std::unique_ptr<UscitaStampa>(); });
    }
    PagineInTesto(const PagineInTesto&) = delete;
    PagineInTesto& operator=(const PagineInTesto&) = delete;

    // One entry per page received since the last Azzera, lines joined with '\n'.
    QStringList pagine;
    // The last job was delivered (false: discarded, or never opened because it had no page).
    bool consegnata = false;

    void Azzera()
    {
        pagine.clear();
        consegnata = false;
    }
    QStringList Righe() const
    {
        QStringList r;
        for (const QString& p : pagine)
            r += p.split(QLatin1Char('\n'));
        return r;
    }

private:
    class Uscita : public UscitaStampa {
    public:
        explicit Uscita(PagineInTesto& t)
            : m_t(t)
        {
            if (!t.m_pdf.isEmpty())
                m_pdf = std::make_unique<UscitaPdf>(t.m_pdf);
        }
        void Apri(const Stampa& job) override
        {
            if (m_pdf)
                m_pdf->Apri(job);
        }
        void Pagina(const PaginaStampa& p) override
        {
            m_t.pagine << TestoPagina(p);
            if (m_pdf)
                m_pdf->Pagina(p);
        }
        void Chiudi(bool consegna) override
        {
            m_t.consegnata = consegna;
            if (m_pdf)
                m_pdf->Chiudi(consegna);
        }
        QString Descrizione() const override { return m_pdf ? m_pdf->Descrizione() : QStringLiteral("anteprima"); }
        bool IntervalloPagine() const override { return m_pdf && m_pdf->IntervalloPagine(); }
        QMarginsF BordoNonStampabile(QSizeF carta) const override
        {
            return m_pdf ? m_pdf->BordoNonStampabile(carta) : QMarginsF();
        }

    private:
        PagineInTesto& m_t;
        std::unique_ptr<UscitaPdf> m_pdf;
    };

    QString m_pdf;
};
