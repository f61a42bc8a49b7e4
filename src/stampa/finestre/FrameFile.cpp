/*
 * Edits the file options of an OpzSta held by reference: field separator, text qualifier, numbers
 * without format, and the output file chosen through SceltaFile. Each control writes its value
 * into the options the moment the operator changes it, then emits cambiato. Mostra goes the other
 * way, copying the options into the controls with m_inCaricamento set so that those writes and
 * signals stay off. Mostra has to run again whenever the options change elsewhere, as
 * ComFile_Click does after a new file is picked.
 */
#include "FrameFile.h"

#include "ControlliScelta.h"
#include "SceltaFile.h"

#include "OpzSta.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ControlliScelta;

namespace {

QString descrFormato(OpzSta::FormatoFile formato)
{
    switch (formato) {
    case OpzSta::CompatibileExcel:
        return QStringLiteral("Compatibile Excel");
    case OpzSta::Testo:
        return QStringLiteral("Testo");
    case OpzSta::FormatoExcel:
        return QStringLiteral("Formato Excel");
    }
    // A format outside the three cases is shown as its number.
    return QString::number(formato);
}

} // namespace

FrameFile::FrameFile(OpzSta& opz, QWidget* padre)
    : QGroupBox(QStringLiteral("Opzioni del file:"), padre)
    , m_opz(opz)
{
    setObjectName(QStringLiteral("FraOpz2"));
    auto* g = new QGridLayout(this);

    auto* sep = new QGroupBox(QStringLiteral("Separatore campi"), this);
    auto* vs = new QVBoxLayout(sep);
    // Laid out as the operator reads them; the index is the stored meaning.
    const struct {
        int indice;
        const char* testo;
    } separatori[] = { { 3, "&Spazio" }, { 0, "Ta&bulatore" }, { 1, "&Punto e virgola" }, { 2, "&Virgola" } };
    for (const auto& s : separatori) {
        auto* o = new QRadioButton(QString::fromUtf8(s.testo), sep);
        o->setObjectName(QStringLiteral("OptSepCampi%1").arg(s.indice));
        m_optSepCampi.insert(s.indice, o);
        vs->addWidget(o);
        const int i = s.indice;
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            // toggled fires for the button going off as well as for the one coming on; only the
            // one coming on writes, and nothing is written while Mostra is loading.
            if (!on || m_inCaricamento)
                return;
            // The table is indexed by the button's stored index, in the same order Mostra decodes:
            // "&Spazio", laid out first, has index 3 and so stores a single space.
            static const char16_t car[4] = { u'\t', u';', u',', u' ' };
            m_opz.SepCampi = QString(QChar(car[i]));
            emit cambiato();
        });
    }
    auto* delim = new QGroupBox(QStringLiteral("Qualificatore testo"), this);
    auto* vd = new QVBoxLayout(delim);
    const char* qualificatori[3] = { "&Nessuno", "' S&ingolo apice", "\" &Doppio apice" };
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(qualificatori[i]), delim);
        o->setObjectName(QStringLiteral("OptDelimStr%1").arg(i));
        m_optDelimStr.insert(i, o);
        vd->addWidget(o);
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || m_inCaricamento)
                return;
            // Index 0 stores an empty qualifier, which Mostra reads back as "Nessuno".
            m_opz.DelimStr = i == 0 ? QString() : i == 1 ? QStringLiteral("'") : QStringLiteral("\"");
            emit cambiato();
        });
    }
    vd->addStretch();
    g->addWidget(sep, 0, 0);
    g->addWidget(delim, 0, 1);
    CheNumNoForm = new QCheckBox(QStringLiteral("Tolgo il formato nei campi numerici"), this);
    CheNumNoForm->setObjectName(QStringLiteral("CheNumNoForm"));
    g->addWidget(CheNumNoForm, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Formato:"), this), 2, 0);
    LabFileForm = Valore("LabFileForm", this);
    g->addWidget(LabFileForm, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("File di stampa:"), this), 3, 0);
    LabFileName = Valore("LabFileName", this);
    LabFileName->setWordWrap(true);
    g->addWidget(LabFileName, 3, 1, 1, 2);
    ComFile = Bottone(QStringLiteral("Cambia"), "ComFile", this);
    g->addWidget(ComFile, 4, 0, Qt::AlignLeft);
    g->setColumnStretch(2, 1);
    g->setRowStretch(5, 1);
    connect(CheNumNoForm, &QCheckBox::toggled, this, [this](bool on) {
        if (m_inCaricamento)
            return;
        m_opz.NumNoForm = on;
        emit cambiato();
    });
    connect(ComFile, &QPushButton::clicked, this, &FrameFile::ComFile_Click);
}

void FrameFile::Mostra()
{
    m_inCaricamento = true;
    const QString sep = m_opz.SepCampi;
    // A separator other than the four gives -1, which leaves every button unchecked.
    const int iSep = sep == QLatin1String("\t") ? 0
        : sep == QLatin1String(";")             ? 1
        : sep == QLatin1String(",")             ? 2
        : sep == QLatin1String(" ")             ? 3
                                                : -1;
    for (int i = 0; i < 4; ++i) {
        // Auto-exclusive buttons cannot all be unchecked, so exclusivity is dropped while each
        // button is set and restored afterwards.
        OptSepCampi(i)->setAutoExclusive(false);
        OptSepCampi(i)->setChecked(i == iSep);
        OptSepCampi(i)->setAutoExclusive(true);
    }
    const int iDelim = m_opz.DelimStr.isEmpty() ? 0
        : m_opz.DelimStr == QLatin1String("'")  ? 1
        : m_opz.DelimStr == QLatin1String("\"") ? 2
                                                : -1;
    for (int i = 0; i < 3; ++i) {
        OptDelimStr(i)->setAutoExclusive(false);
        OptDelimStr(i)->setChecked(i == iDelim);
        OptDelimStr(i)->setAutoExclusive(true);
    }
    CheNumNoForm->setChecked(m_opz.NumNoForm);
    LabFileForm->setText(descrFormato(m_opz.FileForm));
    LabFileName->setText(m_opz.FileName);
    m_inCaricamento = false;
}

void FrameFile::ComFile_Click()
{
    // A cancelled choice leaves the options and the controls as they are.
    if (!SceltaFile::ScegliFileStampa(window(), m_opz))
        return;
    // The chooser may change both format and name. Mostra refreshes them with the signals held
    // back, so cambiato is emitted here once.
    Mostra();
    emit cambiato();
}
