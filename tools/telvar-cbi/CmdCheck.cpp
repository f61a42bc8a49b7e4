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
    const QStringList trovati = ControlloCbi::Controlla(f.readAll());
    QTextStream out(stdout);
    for (const QString& t : trovati)
        out << args.first() << ": " << t << "\n";
    return trovati.isEmpty() ? 0 : 1;
}

const RegistraComando registra("check", "check FILE", controlla);

} // namespace
