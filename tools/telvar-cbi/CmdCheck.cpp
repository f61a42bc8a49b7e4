// telvar-cbi check: what a bank would refuse in a CBI RiBa/RID file or a CBI SEPA Direct Debit XML.
#include "Comandi.h"
#include "ControlloCbi.h"
#include "ControlloSdd.h"
#include "MessaggiConsole.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {

int controlla(const OpzioniGlobali&, const QStringList& args)
{
    QTextStream err(stderr);
    // The schema folder comes from the environment unless --schema gives one.
    QString file, schemi = qEnvironmentVariable("TELVAR_SCHEMI_SDD");
    // The first argument without a leading "--" is the file. A second file, an unknown option or a
    // trailing --schema clears the file and ends the loop, which leads to the usage message.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--schema") && i + 1 < args.size())
            schemi = args[++i];
        else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            file = args[i];
        else
            file.clear(), i = int(args.size());
    }
    if (file.isEmpty()) {
        err << "uso: telvar-cbi check [--schema CARTELLA] FILE\n";
        return 2;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "telvar-cbi check: impossibile leggere " << file << ": " << f.errorString() << "\n";
        return 2;
    }
    // Either kind of file is read as a stream, its findings capped: any file in bounded memory.
    ControlloCbi::Esito esito;
    MessaggiConsole avanzamento; // progress on standard error, when it is a terminal
    // peek leaves the file position unchanged, so the checks below still read from the start.
    if (ControlloSdd::SembraXml(f.peek(4096))) {
        if (!schemi.isEmpty())
            esito = ControlloSdd::ValidaSchema(file, schemi);
        else
            err << "telvar-cbi check: schema XSD non verificato (--schema CARTELLA o TELVAR_SCHEMI_SDD)\n";
        // Schema findings use up part of the cap; max keeps what is left from going below 0.
        const ControlloCbi::Esito resto = ControlloSdd::Controlla(
            f, std::max(0, ControlloCbi::MassimoSegnalazioni - int(esito.segnalazioni.size())), &avanzamento);
        esito.segnalazioni << resto.segnalazioni;
        esito.altre += resto.altre;
        for (const QString& a : resto.avvisi)
            err << "telvar-cbi check: " << file << ": " << a << "\n";
    } else {
        // A file that is neither kind ends with exit code 2, the same as a usage or read error.
        if (!ControlloCbi::SembraCbi(f.peek(4096))) {
            err << "telvar-cbi check: " << file
                << QStringLiteral(": il file non è un file CBI RiBa/RID né un messaggio SDD XML\n");
            return 2;
        }
        esito = ControlloCbi::Controlla(f, ControlloCbi::MassimoSegnalazioni, &avanzamento);
    }
    QTextStream out(stdout);
    for (const QString& t : std::as_const(esito.segnalazioni))
        out << file << ": " << t << "\n";
    if (esito.altre > 0)
        out << file << ": ... e altre " << esito.altre << " segnalazioni non mostrate\n";
    // Exit code 1 when anything was reported, 0 when the file is clean.
    return esito.segnalazioni.isEmpty() ? 0 : 1;
}

// The constructor runs at static initialisation, adding "check" to the commands before main.
const RegistraComando registra("check", "check [--schema CARTELLA] FILE   (CBI RiBa/RID o SDD XML)", controlla);

} // namespace
