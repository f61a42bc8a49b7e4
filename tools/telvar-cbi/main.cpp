// telvar-cbi: the workers of Telvar Effetti without windows, for automation and tests.
#include "AvvioQt.h"
#include "Comandi.h"

#include <QGuiApplication>
#include <QTextStream>
#include <map>

namespace {
struct Comando {
    const char* uso;
    FunzioneComando funzione;
};

std::map<QString, Comando>& registro()
{
    static std::map<QString, Comando> r;
    return r;
}

int uso(QTextStream& err)
{
    err << "uso: telvar-cbi [--db NOME] [--connect TESTO] [--values FILE] [--ini FILE] [--work-date GG/MM/AAAA] "
           "COMANDO ...\n";
    for (const auto& [nome, c] : registro())
        err << "  " << c.uso << "\n";
    return 2;
}
} // namespace

RegistraComando::RegistraComando(const char* nome, const char* uso, FunzioneComando funzione)
{
    registro()[QString::fromLatin1(nome)] = Comando { uso, funzione };
}

int main(int argc, char** argv)
{
    // Reports measure their fonts: a GUI application without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AvvioQt::PreparaCartellaRuntime();
    // Our patterns are short and each is matched a few times per run: compiling them to machine
    // code costs more at the start than it saves (the long runs measured the same without).
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    OpzioniGlobali opz;
    opz.workDate = QDate::currentDate();
    QStringList resto;
    QString comando;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto valore = [&](QString& dest) {
            if (i + 1 >= args.size()) {
                err << "telvar-cbi: manca il valore di " << a << "\n";
                return false;
            }
            dest = args[++i];
            return true;
        };
        if (a == QLatin1String("--db")) {
            if (!valore(opz.db))
                return 2;
        } else if (a == QLatin1String("--connect")) {
            if (!valore(opz.connect))
                return 2;
        } else if (a == QLatin1String("--values")) {
            if (!valore(opz.values))
                return 2;
        } else if (a == QLatin1String("--ini")) {
            if (!valore(opz.ini))
                return 2;
        } else if (a == QLatin1String("--work-date")) {
            QString d;
            if (!valore(d))
                return 2;
            opz.workDate = QDate::fromString(d, QStringLiteral("dd/MM/yyyy"));
            if (!opz.workDate.isValid()) {
                err << "telvar-cbi: data di lavoro non valida: " << d << " (atteso GG/MM/AAAA)\n";
                return 2;
            }
        } else if (comando.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            comando = a;
        } else {
            resto << a;
        }
    }
    const auto it = registro().find(comando);
    if (it == registro().end()) {
        if (!comando.isEmpty())
            err << "telvar-cbi: comando sconosciuto: " << comando << "\n";
        return uso(err);
    }
    err.flush();
    return it->second.funzione(opz, resto);
}
