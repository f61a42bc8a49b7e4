#pragma once
#include "IniFile.h"
#include "Stampanti.h"

#include <QGroupBox>

struct ContestoStampa;
class GrigliaStampanti;
class OpzSta;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The printer frame of the destination dialog: the print queue, its tray and paper, the page
// range, the automatic PDF and its e-mail.
class FrameStampante : public QGroupBox {
    Q_OBJECT
public:
    FrameStampante(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre = nullptr);

    // The queues, the printers without tray handling ("StampantiNoCassetti" of group "Tutti")
    // and the boxes the menu's PDF settings allow.
    void Carica(const QStringList& nomi, const QStringList& porte);
    // The record's values, whenever the dialog comes up.
    void Mostra();
    // "Stampante predefinita": the program's default queue (or ends the automatic PDF).
    void UsaPredefinita();

    // The printers without tray handling.
    QString StampantiNoCassetti() const { return m_noCassetti; }
    // The printer whose trays and papers are shown: the record's, else the program's current one.
    QString StampanteCassetti() const;
    void RiempiCassetti();
    void GetPaperList();

    qint16 oiRichDatiEmail = 0; // 1 while the e-mail login is asked

    QLabel* labTotStamp = nullptr;
    GrigliaStampanti* GriPri = nullptr;
    QComboBox* cboCassetti = nullptr;
    QComboBox* cboTipoCarta = nullptr;
    QPushButton* ComPaperSize = nullptr;
    QCheckBox* CheForzaVert = nullptr;
    QCheckBox* CheNumPag = nullptr;
    QCheckBox* ChePdfAutom = nullptr;
    QCheckBox* CheInviaEmail = nullptr;
    QPushButton* ComParIniPE = nullptr;
    QLineEdit* TxtPaginaDa = nullptr;
    QLineEdit* TxtPaginaA = nullptr;

signals:
    // The record changed: the dialog shows the destination again.
    void cambiato();

public slots:
    void GriPri_Scelta(int riga);
    void ComPaperSize_Click();
    void ComParIniPE_Click(); // "Par ini Pdf/Email": PDF and e-mail parameters
    void ChePdfAutom_Click();
    void CheInviaEmail_Click();

private:
    void RiempiScelte(
        QComboBox* combo, const QString& chiave, QList<Stampanti::Voce> (*voci)(const QString& stampante));
    void ScegliStampante(const QString& nome, const QString& porta, bool daGriglia);
    bool ProvaStampante(const QString& nome);
    bool InElencoApplicazione(const QString& nome, QString* porta = nullptr) const;
    bool NoCassettiPer(const QString& stampante) const;
    QString ParametroPE(const QString& nome) const;
    void SelezionaRiga(const QString& nome);

    ContestoStampa& m_ctx;
    FileIni m_file;
    OpzSta& m_opz;
    QString m_noCassetti;
    bool m_pdfDaProgramma = false; // the PDF box is being changed by the frame itself
    bool m_inCaricamento = false;
};
