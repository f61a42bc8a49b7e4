#include "EmailCbi.h"

#include "ContestoCbi.h"
#include "ContestoStampa.h"
#include "OpzSta.h"

#include <QFileInfo>

bool ArgomentoEmail::Leggi(const QStringList& args, int& i, QString& errore)
{
    if (args[i] != QLatin1String("--email"))
        return false;
    if (i + 1 >= args.size())
        errore = QStringLiteral("manca l'indirizzo dopo --email");
    else
        to = args[++i];
    return true;
}

void ArgomentoEmail::Prepara(ContestoCbi& c, ContestoStampa& stampa, OpzSta& opz, const QString& form,
    const QString& titolo, const QString& descrizione) const
{
    // No menu launched the command: the form that does the same job names it.
    opz.SezioneIni = form;
    opz.ImpostaValoreOpz(QStringLiteral("StampaCaption"), 12, titolo);
    opz.ImpostaValoreOpz(QStringLiteral("StampaDescPrg"), 12, descrizione);
    opz.StaVid = OpzSta::Stampante;
    opz.ImpostaValoreOpz(QStringLiteral("PdfAutomAbil"), 12, true);
    opz.ImpostaValoreOpz(QStringLiteral("EmailInvia"), 12, true);
    opz.ImpostaValoreOpz(QStringLiteral("EmailToTemp"), 12, to.trimmed());
    opz.ImpostaValoreOpz(QStringLiteral("EmailEsito"), 12, false);
    // The e-mail texts live in the menu database named by the initialisation files; a relative
    // name is found beside the terminal's file, as the menu finds it, whatever the current folder.
    const QString nome = c.FileDbMenu();
    if (!nome.isEmpty() && QFileInfo(nome).isFile()) {
        try {
            stampa.connMenu = c.db.ApriDatabase(nome, 0, true, false);
            stampa.dbMenu = &c.db;
        } catch (...) {
            // Without the texts the e-mail goes out empty after the "Dati non trovati" message.
        }
    }
}

bool ArgomentoEmail::Inviata(const OpzSta& opz) { return opz.BoolOpz(QStringLiteral("EmailEsito")); }
