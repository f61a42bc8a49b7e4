#pragma once
#include <QStringList>
#include <QTableWidget>

// The list of print queues of the destination dialog ("N.", "Nome", "Porta"): a click on a row or
// Enter on the current one chooses it. Its columns and rows follow its font, so they grow with
// the screen scaling.
class GrigliaStampanti : public QTableWidget {
    Q_OBJECT
public:
    explicit GrigliaStampanti(const QString& nome, QWidget* padre = nullptr);

    void Riempi(const QStringList& nomi, const QStringList& porte);
    // Enter chooses the row: installed after the form's own Enter handling (moving to the next
    // field), since filters installed later run first.
    void AscoltaInvio();

signals:
    void scelta(int riga);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void Dimensiona();
};
