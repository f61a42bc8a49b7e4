#pragma once
#include <QHash>
#include <QString>
#include <QVariant>

// The print options record of a report form: where its printouts go and how.
// One per form, shared by reference with the destination dialog and the workers.
class OpzSta {
public:
    // Where the printouts go ("StaVid"): the values the initialisation files and the menu store.
    // A value out of the list, read from a file, is kept as it is.
    enum Destinazione : qint16 { Stampante = 0, Video = 1, File = 2, Fissa = 3 };
    // The format of a print to file ("FileForm").
    enum FormatoFile : qint16 { CompatibileExcel = 0, Testo = 1, FormatoExcel = 2 };

    QString SezioneIni;
    Destinazione StaVid = Stampante;
    qint16 ForzaVert = 0;
    FormatoFile FileForm = CompatibileExcel;
    QString FileName;
    QString PathDefault;
    QString SepCampi = QStringLiteral(";");
    QString DelimStr = QStringLiteral("\"");
    bool NumNoForm = false;
    bool RadSepCampo = false;
    bool VideoDiretto = false;
    float Fatt = 1;
    qint16 MemVid = 0;
    QString FisFileName;
    bool FisStampante = false;
    qint16 FisMrAlt = 0;
    qint16 FisMrBas = 0;
    qint16 FisColonne = 80;
    qint16 FisRighe = 66;
    QString FisCodIniComp;
    QString FisCodFinComp;
    bool FisUtilComp = false;
    bool FlagStampaSu = false;
    // The four reset fields: cleared by every load of the options.
    qint16 Reset1 = 0;
    QString Reset2, Reset3, Reset4;
    QString NomeStampante;
    QString NomePorta;

    // Bag of named values (names compared ignoring case). Type code 2 stores a 16-bit
    // integer, 12 (variant) stores the value as it is.
    QVariant ValoreOpz(const QString& nome, int tipo = 12) const;
    void ImpostaValoreOpz(const QString& nome, int tipo, const QVariant& valore);
    bool BoolOpz(const QString& nome) const;

    // Text shown after "Stampante attuale:".
    QString DescrDestinazione(const QString& stampanteCorrente = {}) const;
    // Destinations that may not be chosen (0..3).
    bool DestinazioneEsclusa(int indice) const { return indice >= 0 && indice < 4 && (m_escluse & (1 << indice)); }
    void EscludiDestinazione(int indice, bool esclusa = true);

private:
    QHash<QString, QVariant> m_valori;
    int m_escluse = 0;
};
