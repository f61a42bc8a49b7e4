// telvar-cbi distinta: the bills list ("Distinta Effetti") printed to a PDF file, with the
// filters and options of the bills list form.
#include "AnteprimaPng.h"
#include "ArgomentiUscita.h"
#include "CollegaIni.h"
#include "ContestoCbi.h"
#include "ContestoStampa.h"
#include "DatiDitta.h"
#include "DestinazioneCbi.h"
#include "EmailCbi.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "IniFile.h"
#include "OpzSta.h"
#include "StDistinta.h"
#include "Stampa.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

int rifiuta(const QString& testo)
{
    QTextStream(stderr) << "telvar-cbi distinta: " << testo << "\n";
    return 2;
}

int distinta(const OpzioniGlobali& opz, const QStringList& argomenti)
{
    QStringList args = argomenti;
    AnteprimaPng png;
    if (const QString errore = png.Leggi(args); !errore.isEmpty())
        return rifiuta(errore);
    QString anno, numDa, numA, dataDa, dataA, scadDa, scadA, bancaDa, bancaA, copie = QStringLiteral("1"), pdf;
    bool indirizzi = false, subtotali = false, soloTotali = false, perNome = false, cupCig = false;
    const std::pair<const char*, QString*> valori[]
        = { { "--year", &anno }, { "--batch-from", &numDa }, { "--batch-to", &numA }, { "--date-from", &dataDa },
              { "--date-to", &dataA }, { "--due-from", &scadDa }, { "--due-to", &scadA }, { "--bank-from", &bancaDa },
              { "--bank-to", &bancaA }, { "--copies", &copie }, { "--pdf", &pdf } };
    const std::pair<const char*, bool*> segni[] = { { "--addresses", &indirizzi }, { "--subtotals", &subtotali },
        { "--totals-only", &soloTotali }, { "--by-name", &perNome }, { "--cup-cig", &cupCig } };
    ArgomentoEmail email;
    ArgomentiUscita uscita;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString errore;
        if (email.Leggi(args, i, errore) || uscita.Leggi(args, i, errore)) {
            if (!errore.isEmpty())
                return rifiuta(errore);
            continue;
        }
        bool noto = false;
        for (const auto& [nome, dest] : valori) {
            if (a == QLatin1String(nome)) {
                if (i + 1 >= args.size())
                    return rifiuta(QStringLiteral("manca il valore dopo ") + a);
                *dest = args[++i];
                noto = true;
            }
        }
        for (const auto& [nome, dest] : segni) {
            if (a == QLatin1String(nome)) {
                *dest = true;
                noto = true;
            }
        }
        if (!noto)
            return rifiuta(QStringLiteral("argomento sconosciuto: ") + a);
    }

    // The same checks, in the same order, as the form's print button.
    auto data = [](const QString& testo, const char* opzione, QDate& d) {
        d = {};
        if (testo.trimmed().isEmpty())
            return true;
        d = Gen::ConvertiData(testo);
        if (d == Gen::DataNulla() || !d.isValid()) {
            rifiuta(QStringLiteral("data non valida dopo %1: %2").arg(QLatin1String(opzione), testo));
            return false;
        }
        return true;
    };
    if ((Gen::ConvertiNumero(numDa) == 0 && !numDa.trimmed().isEmpty())
        || (Gen::ConvertiNumero(numA) == 0 && !numA.trimmed().isEmpty()))
        return rifiuta(QStringLiteral("Si prega di inserire i numeri distinta corretti"));
    if (Gen::ControllaIntervallo(numDa, numA, TipoValore::Lungo) == 1)
        return rifiuta(QStringLiteral("Si prega di inserire i numeri distinta in ordine crescente"));
    QDate dDa, dA, sDa, sA;
    if (!data(dataDa, "--date-from", dDa) || !data(dataA, "--date-to", dA) || !data(scadDa, "--due-from", sDa)
        || !data(scadA, "--due-to", sA))
        return 2;
    if (Gen::ControllaIntervallo(dDa, dA, TipoValore::Data) == 1)
        return rifiuta(QStringLiteral("Si prega di inserire le date distinta in ordine crescente"));
    // Digits only and as many as the form's fields take: the worker holds both in 16 bits.
    auto cifre = [](const QString& testo, int massimo) {
        return QRegularExpression(QStringLiteral("^[0-9]{1,%1}$").arg(massimo)).match(testo.trimmed()).hasMatch();
    };
    if (Gen::ConvertiIntero(anno) == 0)
        return rifiuta(QStringLiteral("Si prega di inserire l'anno della distinta (--year)"));
    if (!cifre(anno, 4))
        return rifiuta(QStringLiteral("anno della distinta non valido dopo --year: %1 (al massimo 4 cifre)").arg(anno));
    if (Gen::ControllaIntervallo(sDa, sA, TipoValore::Data) == 1)
        return rifiuta(QStringLiteral("Si prega di inserire le date scadenza in ordine crescente"));
    if (Gen::ControllaIntervallo(bancaDa, bancaA, TipoValore::Testo) == 1)
        return rifiuta(QStringLiteral("Si prega di inserire le banche in ordine crescente"));
    if (Gen::ConvertiIntero(copie) <= 0)
        return rifiuta(QStringLiteral("Obbligatorio indicare il nr. di copie da stampare."));
    if (!cifre(copie, 3))
        return rifiuta(QStringLiteral("nr. di copie non valido dopo --copies: %1 (al massimo 3 cifre)").arg(copie));
    OpzSta opzSta;
    if (const QString errore = ScegliDestinazione(png, email, uscita, pdf, opzSta); !errore.isEmpty())
        return rifiuta(errore);

    try {
        ContestoCbi c(opz);
        AmbienteDistinta a;
        a.db = &c.db;
        a.connessione = c.conn;
        a.messaggi = &c.msg;
        a.menu = &c.menu;
        a.leggiPersonal
            = [&c](const QString& g, const QString& k, const QString& d) { return LeggiPersonal(c.menu, g, k, d); };
        a.ImpostaDaDitta(ImpostaDefaultDitta(c.menu, c.db, c.conn, c.ini, Gen::SeparatoreDecimale()));

        if (png.Attiva())
            png.Registra();
        // As on the form: the print settings of the initialisation files and the menu's values
        // (caption, personal fonts) reach every output.
        std::unique_ptr<ContestoStampa> stampa = CreaContestoStampa(&c.menu, &c.msg, c.ini, {}, {});
        if (email.Attivo())
            email.Prepara(c, *stampa, opzSta, QStringLiteral("FrmStaDeffet"), QStringLiteral("Stampa Distinta"),
                QStringLiteral("Distinta Effetti"));
        a.stampa = stampa.get();
        StDistinta st(a);
        st.obRottDopo10 = a.Personal(QStringLiteral("Riba"), QStringLiteral("RottDopo10"), QStringLiteral("N"))
                              .compare(QLatin1String("S"), Qt::CaseInsensitive)
            == 0;
        st.olNumDistDa = long(Gen::ConvertiNumero(numDa));
        st.olNumDistA = long(Gen::ConvertiNumero(numA));
        st.oiAnno = qint16(Gen::ConvertiIntero(anno));
        st.otDataDistDa = dDa;
        st.otDataDistA = dA;
        st.otDataScadDa = sDa;
        st.otDataScadA = sA;
        st.osBancaDa = bancaDa;
        st.osBancaA = bancaA;
        st.oiStaIndirizzo = indirizzi ? 1 : 0;
        st.oiStaTotali = subtotali ? 1 : 0;
        st.oiTotDist = soloTotali ? 1 : 0;
        st.oiOrdin = perNome ? 1 : 0;
        st.obStaCUPCIG = cupCig;
        st.oiStaImpEuro = 1;
        st.oiNumCopie = qint16(Gen::ConvertiIntero(copie));
        st.ogOpzSta = &opzSta;
        if (!png.Attiva() && !uscita.usata && !pdf.trimmed().isEmpty())
            st.ImpostaFilePdf(QFileInfo(pdf).absoluteFilePath());
        FermaConSegnali();
        st.AvviaStampa();
        if (Stampa::FermataChiesta()) {
            QTextStream(stderr) << "Stampa Distinta: stampa interrotta, nulla è stato consegnato\n";
            return 2;
        }
        switch (st.UltimoEsito()) {
        case StDistinta::Esito::Stampata:
            QTextStream(stdout) << (png.Attiva() ? png.cartella
                    : uscita.usata               ? uscita.Destinazione()
                    : pdf.trimmed().isEmpty()    ? opzSta.ValoreOpz(QStringLiteral("PdfNomeFile")).toString()
                                                 : QFileInfo(pdf).absoluteFilePath())
                                << "\n";
            // Printed, but the e-mail did not go out (the reason is on standard error).
            return email.Attivo() && !ArgomentoEmail::Inviata(opzSta) ? 4 : 0;
        case StDistinta::Esito::Vuota:
            return 3;
        default:
            return 2;
        }
    } catch (...) {
        const ErroreTelvar e = ErroreTelvar::Corrente();
        QTextStream(stderr) << "(Stampa Distinta) Errore(" << e.Numero() << "): " << e.Descrizione() << "\n";
        return 2;
    }
}

const RegistraComando registra("distinta",
    "distinta --year AAAA [--batch-from N] [--batch-to N] [--date-from GG/MM/AAAA] [--date-to GG/MM/AAAA] "
    "[--due-from GG/MM/AAAA] [--due-to GG/MM/AAAA] [--bank-from COD] [--bank-to COD] [--addresses] [--subtotals] "
    "[--totals-only] [--by-name] [--cup-cig] [--copies N] [--pdf FILE] [--email TO] | --out FILE --format "
    "csv|txt|xlsx|fixed [--sep tab|;|,|space] [--qualifier none|'|\"] [--plain-numbers] [--lines N] [--columns N] "
    "[--top N] [--bottom N] [--compress-on SEQ] [--compress-off SEQ] [--queue CODA] | --preview-png DIR [--factor F]",
    distinta);

} // namespace
