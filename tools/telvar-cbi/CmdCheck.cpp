// telvar-cbi check: what a bank would refuse in a CBI RiBa/RID file.
#include "Comandi.h"
#include "ControlloCbi.h"

#include <QFile>
#include <QTextStream>

namespace {

int controlla(const OpzioniGlobali&, const QStringList& args)
{
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "uso: telvar-cbi check FILE\n";
        return 2;
    }
    QFile f(args.first());
    if (!f.open(QIODevice::ReadOnly)) {
        err << "telvar-cbi check: impossibile leggere " << args.first() << ": " << f.errorString() << "\n";
        return 2;
    }
    // Streamed, with the findings kept capped: any file is checked in bounded memory.
    const ControlloCbi::Esito esito = ControlloCbi::Controlla(f);
    QTextStream out(stdout);
    for (const QString& t : esito.segnalazioni)
        out << args.first() << ": " << t << "\n";
    if (esito.altre > 0)
        out << args.first() << ": ... e altre " << esito.altre << " segnalazioni non mostrate\n";
    return esito.segnalazioni.isEmpty() ? 0 : 1;
}

const RegistraComando registra("check", "check FILE", controlla);

} // namespace
