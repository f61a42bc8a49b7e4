#pragma once
#include <QGroupBox>

struct ContestoStampa;
class OpzSta;
class QLabel;
class QLineEdit;
class QPushButton;

// The screen frame of the destination dialog: pages kept, display factor, page range.
class FrameVideo : public QGroupBox {
    Q_OBJECT
public:
    FrameVideo(ContestoStampa& ctx, OpzSta& opz, QWidget* padre = nullptr);

    void Mostra();

    QLabel* LabMemVid = nullptr;
    QLabel* labFatt = nullptr;
    QPushButton* ComVisPar = nullptr;
    QLineEdit* TxtPaginaDa = nullptr;
    QLineEdit* TxtPaginaA = nullptr;

signals:
    void cambiato();

public slots:
    void ComVisPar_Click(); // "Cambia": display options

private:
    ContestoStampa& m_ctx;
    OpzSta& m_opz;
};
