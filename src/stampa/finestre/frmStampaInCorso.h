#pragma once
#include "FinestraStampaInCorso.h"

#include <QWidget>

class QLabel;
class QPushButton;
struct ContestoStampa;

// "Stampa ordini in corso": shown while a report prints; its button stops the job.
class frmStampaInCorso : public QWidget, public FinestraStampaInCorso {
    Q_OBJECT
public:
    explicit frmStampaInCorso(QWidget* parent = nullptr);
    ~frmStampaInCorso() override;

    void ImpostaTitolo(const QString& titolo) override;
    void MostraEtichettePagina(bool visibili) override;
    void ImpostaPagina(const QString& testo) override;
    void ImpostaStampa(Stampa* job) override;
    void Mostra() override;
    void Chiudi() override;

    // The mail login and password asked while a job is being set up, when they are missing;
    // false when the operator gives none.
    bool ChiediEmailLogPwd(QString& login, QString& password);
    static bool ChiediLoginEmail(QWidget* parent, QString& login, QString& password);
    // Gives a form's print context this window for its jobs and its login prompt.
    static void Collega(ContestoStampa& ctx, QWidget* parent);

    Stampa* ogStampa() const { return m_stampa; }
    QLabel* lblStamp() const { return m_lblStamp; }
    QLabel* LblPrePag() const { return m_lblPrePag; }
    QLabel* LblPag() const { return m_lblPag; }
    QPushButton* ComSTampa() const { return m_comStampa; }

private:
    void ComSTampa_Click();

    Stampa* m_stampa = nullptr;
    QLabel* m_lblStamp;
    QLabel* m_lblPrePag;
    QLabel* m_lblPag;
    QPushButton* m_comStampa;
};
