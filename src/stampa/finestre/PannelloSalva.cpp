/*
 * Builds the save panel and writes the chosen print options into an initialisation file, or
 * removes them from it. The kParametri table pairs each of the 25 rows with its description and
 * ini key. For each row the constructor makes a checkbox, a description and a value label, stored
 * in hashes by index, and it also adds the choice of file (terminal or common) and of section
 * (defaults or the report's own). Prepara has to run before each showing: it switches between save
 * and delete mode, fills the value labels through ValoreParametro and sets the ticks. ComOk_Click
 * calls AggiornaIni for the ticked keys and then emits chiuso, which Annulla also emits directly.
 */
#include "PannelloSalva.h"

#include "ControlliScelta.h"
#include "frmVStaPar.h"

#include "ContestoStampa.h"
#include "OpzSta.h"
#include "OpzioniStampa.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <map>

using namespace ControlliScelta;

namespace {

// One row of the panel: the text shown beside the box and the key used in the ini section.
struct Parametro {
    const char* descrizione;
    const char* chiave;
};

// The position of each entry is the row index that ValoreParametro's cases and the Check1 and
// LabValParam lookups rely on, so an entry moved here must also move in ValoreParametro.
const Parametro kParametri[PannelloSalva::NumParametri] = {
    { "Dove stampare:", "StaVid" },
    { "Forza verticale:", "ForzaVert" },
    { "File di stampa per stampe su file:", "FileName" },
    { "Formato di stampa per stampe su file:", "FileForm" },
    { "Path di default:", "PathDefault" },
    { "Separatore campi per stampe su file:", "SepCampi" },
    { "Qualificatore testo per stampe su file:", "DelimStr" },
    { "Tolgo il formato nei campi numerici  per stampe su file:", "NumNoForm" },
    { "Fattore di visualizzazione:", "Fatt" },
    { "Memorizza pagine per stampa a video:", "MemVid" },
    { "Nome file per stampa fissa:", "FisFileName" },
    { "Stampa fissa su:", "FisStampante" },
    { "Righe vuote in alto per stampa fissa:", "FisMrAlt" },
    { "Righe vuote in basso per stampa fissa:", "FisMrBas" },
    { "Numero di colonne per stampa fissa:", "FisColonne" },
    { "Righe per pagina per stampa fissa:", "FisRighe" },
    { "Sequenza inizio compresso:", "FisCodIniComp" },
    { "Sequenza fine compresso:", "FisCodFinComp" },
    { "Stampa in compresso per stampa fissa:", "FisUtilComp" },
    { "Nome stampante:", "NomeStampante" },
    { "Porta stampante:", "NomePorta" },
    { "Cassetto:", "Cassetto" },
    { "Nome file Pdf autom.", "PdfNomeAutom" },
    { "Invia per Email", "InviaEmail" },
    { "Tipo carta:", "TipoCarta" },
};

// A path may break after each separator (the labels are not selectable: the invisible break
// points are never copied).
QString APiuRighe(QString testo)
{
    // A zero-width space after each slash or backslash gives word wrap a break point:
    // "C:\Dati\stampa.csv" can wrap after "C:\" or after "Dati\".
    testo.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return testo.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
}

} // namespace

PannelloSalva::PannelloSalva(ContestoStampa& ctx, const FileIni& file, OpzSta& opz, QWidget* padre)
    : QWidget(padre)
    , m_ctx(ctx)
    , m_file(file)
    , m_opz(opz)
{
    setObjectName(QStringLiteral("PicSalPar"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    auto* elenco = new QGroupBox(QStringLiteral("Parametri"), this);
    auto* g = new QGridLayout(elenco);
    g->setVerticalSpacing(1);
    for (int i = 0; i < NumParametri; ++i) {
        auto* c = new QCheckBox(elenco);
        c->setObjectName(QStringLiteral("Check1_%1").arg(i));
        auto* d = new QLabel(DescrParametro(i), elenco);
        d->setObjectName(QStringLiteral("LabDaSalvare%1").arg(i));
        d->setBuddy(c);
        auto* val = new QLabel(elenco);
        val->setObjectName(QStringLiteral("LabValParam%1").arg(i));
        // The minimum width keeps short values on one line, so only long ones wrap.
        val->setMinimumWidth(160);
        // A long path goes on to the next line instead of being cut.
        val->setWordWrap(true);
        m_check1.insert(i, c);
        m_labDaSalvare.insert(i, d);
        m_labValParam.insert(i, val);
        g->addWidget(c, i, 0);
        g->addWidget(d, i, 1);
        g->addWidget(val, i, 2);
    }
    // Only the value column stretches, so extra width goes to long values and not to the boxes or
    // the descriptions.
    g->setColumnStretch(2, 1);
    h->addWidget(elenco, 1);

    auto* destra = new QVBoxLayout;
    FraQualeIni = new QGroupBox(QStringLiteral("Dove salvare"), this);
    FraQualeIni->setObjectName(QStringLiteral("FraQualeIni"));
    auto* vq = new QVBoxLayout(FraQualeIni);
    OptIniPers = new QRadioButton(QStringLiteral("Parametri di questo terminale"), FraQualeIni);
    OptIniPers->setObjectName(QStringLiteral("OptIniPers"));
    OptIniStd = new QRadioButton(QStringLiteral("Parametri comuni a tutti i terminali"), FraQualeIni);
    OptIniStd->setObjectName(QStringLiteral("OptIniStd"));
    vq->addWidget(OptIniPers);
    vq->addWidget(OptIniStd);
    // The terminal's file is the default choice; Prepara also forces it when there is no common
    // file.
    OptIniPers->setChecked(true);
    FraDoveSalva = new QGroupBox(QStringLiteral("In quale zona parametri"), this);
    FraDoveSalva->setObjectName(QStringLiteral("FraDoveSalva"));
    auto* vz = new QVBoxLayout(FraDoveSalva);
    OptSalInDef = new QRadioButton(QStringLiteral("Nei valori di default"), FraDoveSalva);
    OptSalInDef->setObjectName(QStringLiteral("OptSalInDef"));
    OptSalInStamp = new QRadioButton(QStringLiteral("Solo per questa stampa"), FraDoveSalva);
    OptSalInStamp->setObjectName(QStringLiteral("OptSalInStamp"));
    vz->addWidget(OptSalInDef);
    vz->addWidget(OptSalInStamp);
    // The report's own section is the default; ComOk_Click refuses it with a message when the
    // report has no section name.
    OptSalInStamp->setChecked(true);
    ComSelTutto = Bottone(QStringLiteral("Seleziona &tutto"), "ComSelTutto", this);
    ComDeSelTutto = Bottone(QStringLiteral("Deseleziona t&utto"), "ComDeSelTutto", this);
    ComOk = Bottone(QStringLiteral("&Salvare"), "ComOk", this);
    ComAnnulla = Bottone(QStringLiteral("Annu&lla"), "ComAnnulla", this);
    destra->addWidget(FraQualeIni);
    destra->addWidget(FraDoveSalva);
    destra->addWidget(ComSelTutto);
    destra->addWidget(ComDeSelTutto);
    destra->addStretch();
    destra->addWidget(ComOk);
    destra->addWidget(ComAnnulla);
    h->addLayout(destra);

    connect(ComSelTutto, &QPushButton::clicked, this, [this] { SelezionaTutto(true); });
    connect(ComDeSelTutto, &QPushButton::clicked, this, [this] { SelezionaTutto(false); });
    connect(ComOk, &QPushButton::clicked, this, &PannelloSalva::ComOk_Click);
    // Annulla writes nothing and only emits chiuso.
    connect(ComAnnulla, &QPushButton::clicked, this, &PannelloSalva::chiuso);
}

QString PannelloSalva::DescrParametro(int indice)
{
    // An index out of range returns an empty string instead of reading past the table.
    // Descriptions are decoded as UTF-8 and keys as Latin-1.
    return indice >= 0 && indice < NumParametri ? QString::fromUtf8(kParametri[indice].descrizione) : QString();
}

QString PannelloSalva::ChiaveParametro(int indice)
{
    return indice >= 0 && indice < NumParametri ? QString::fromLatin1(kParametri[indice].chiave) : QString();
}

QString PannelloSalva::ValoreParametro(int indice) const
{
    const OpzSta& o = m_opz;
    switch (indice) {
    case 0: {
        static const char* dest[4] = { "Stampante", "Video", "File", "Fissa" };
        // StaVid values 0 to 3 are shown by name, and any other value as its bare number: 5 shows
        // "5".
        return o.StaVid >= 0 && o.StaVid < 4 ? QString::fromLatin1(dest[o.StaVid]) : QString::number(o.StaVid);
    }
    case 1:
        // Only -1 counts as set for ForzaVert, so any other value shows as no.
        return SiNo(o.ForzaVert == -1);
    case 2:
        return o.FileName;
    case 3:
        return QString::number(o.FileForm);
    case 4:
        return o.PathDefault;
    case 5:
        // Tab and space would be invisible in the label, so they are shown by name; any other
        // separator is shown as it is.
        return o.SepCampi == QLatin1String("\t") ? QStringLiteral("Tab")
            : o.SepCampi == QLatin1String(" ")   ? QStringLiteral("Spazio")
                                                 : o.SepCampi;
    case 6:
        return o.DelimStr;
    case 7:
        return SiNo(o.NumNoForm);
    case 8:
        // The factor is shown as a percentage, computed by PercentualeVisualizzazione from Fatt
        // and the context's fattoreVideoStampa.
        return QString::number(PercentualeVisualizzazione(o.Fatt, m_ctx.fattoreVideoStampa)) + QLatin1Char('%');
    case 9:
        // Only MemVid equal to 1 shows as yes.
        return SiNo(o.MemVid == 1);
    case 10:
        return o.FisFileName;
    case 11:
        return SiNo(o.FisStampante);
    case 12:
        return QString::number(o.FisMrAlt);
    case 13:
        return QString::number(o.FisMrBas);
    case 14:
        return QString::number(o.FisColonne);
    case 15:
        return QString::number(o.FisRighe);
    case 16:
        return o.FisCodIniComp;
    case 17:
        return o.FisCodFinComp;
    case 18:
        return SiNo(o.FisUtilComp);
    case 19:
        return o.NomeStampante;
    case 20:
        return o.NomePorta;
    case 21:
    // Drawer and paper type read their numbers from the options under their own keys. A number of
    // 0 shows "Default" and any other number is shown as it is, so 3 shows "3".
    case 24: {
        const int n
            = o.ValoreOpz(indice == 21 ? QStringLiteral("NumCassetto") : QStringLiteral("NumTipoCarta"), 2).toInt();
        return n == 0 ? QStringLiteral("Default") : QString::number(n);
    }
    case 22:
        return SiNo(o.BoolOpz(QStringLiteral("PdfAutomAbil")));
    case 23:
        return SiNo(o.BoolOpz(QStringLiteral("EmailInvia")));
    }
    // Any index outside 0 to 24 gives an empty value.
    return {};
}

void PannelloSalva::Prepara(bool cancella)
{
    m_cancella = cancella;
    FraQualeIni->setTitle(cancella ? QStringLiteral("Dove cancellare") : QStringLiteral("Dove salvare"));
    ComOk->setText(cancella ? QStringLiteral("&Cancellare") : QStringLiteral("&Salvare"));
    // An empty common path means there is no common file, so its option is disabled and the choice
    // falls back to the terminal's file.
    const bool comune = !m_file.PercorsoComune().isEmpty();
    OptIniStd->setEnabled(comune);
    if (!comune)
        OptIniPers->setChecked(true);
    for (int i = 0; i < NumParametri; ++i) {
        // The values are read again at every call, because the options can change between
        // showings.
        LabValParam(i)->setText(APiuRighe(ValoreParametro(i)));
        // Save mode starts with every box ticked and delete mode with none, so nothing is removed
        // until the operator ticks it.
        Check1(i)->setChecked(!cancella);
    }
}

void PannelloSalva::SelezionaTutto(bool spunta)
{
    for (int i = 0; i < NumParametri; ++i)
        Check1(i)->setChecked(spunta);
}

void PannelloSalva::ComOk_Click()
{
    const bool terminale = OptIniPers->isChecked();
    const QString file = terminale ? m_file.terminale : m_file.PercorsoComune();
    const QString sezione = OptSalInDef->isChecked() ? OpzioniStampa::SezioneGenerale : m_opz.SezioneIni;
    // When the file or the section is blank, nothing is written: a message names the one that is
    // missing, and the panel stays open.
    if (file.trimmed().isEmpty() || sezione.trimmed().isEmpty()) {
        Avviso(m_ctx,
            file.trimmed().isEmpty() ? QStringLiteral("Nessun file di inizializzazione in cui salvare le opzioni")
                                     : QStringLiteral("La stampa non ha una sezione propria nei file di "
                                                      "inizializzazione: scegliere \"Nei valori di default\""));
        return;
    }
    bool tutti = true;
    for (int i = 0; i < NumParametri; ++i)
        tutti = tutti && Check1(i)->isChecked();
    // When all parameters are deleted from the terminal's file, a single AggiornaIni call with no
    // key or value replaces the key-by-key loop; deletions from the common file always go key by
    // key.
    if (m_cancella && terminale && tutti) {
        AggiornaIni(m_file, m_ctx.messaggi, sezione, {}, {}, true, true, 0, true, false, file);
        emit chiuso();
        return;
    }
    // FormeSalvate gives each key's stored form or none. Copying it into a map lets each ticked
    // row look up its key, and a key absent from the map reads as none.
    std::map<QString, std::optional<QString>> forme;
    for (auto& [chiave, forma] : OpzioniStampa::FormeSalvate(m_ctx, m_opz))
        forme[chiave] = forma;
    for (int i = 0; i < NumParametri; ++i) {
        if (!Check1(i)->isChecked())
            continue;
        const QString chiave = ChiaveParametro(i);
        const std::optional<QString> forma = forme[chiave];
        // A key with no stored form is removed from the section even in save mode, instead of
        // being written empty.
        const bool togli = m_cancella || !forma;
        // One failure is shown once: the file will refuse the next keys as well.
        if (!AggiornaIni(
                m_file, m_ctx.messaggi, sezione, chiave, togli ? QString() : *forma, true, true, 0, false, togli, file))
            return;
    }
    // chiuso is reached only when every ticked key was written or removed without failure.
    emit chiuso();
}
