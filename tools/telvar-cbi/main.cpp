// telvar-cbi: the workers of Telvar Effetti without windows, for automation and tests.
#include "AvvioQt.h"
#include "Comandi.h"
#include "UscitaStampante.h"
#include "VersioneTelvar.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One registered command: each RegistraComando constructor sets exactly one of funzione and
// parsata, and main dispatches on which one is non-null.
struct Comando {
    QString uso;
    QString descrizione;
    std::vector<OpzioneComando> opzioni;
    FunzioneComando funzione = nullptr; // the command reads its own arguments
    FunzioneParsata parsata = nullptr; // or its options are declared
};

// A function-local static, so that any RegistraComando built during static initialisation finds it
// already constructed; std::map keeps the commands sorted by name for --help.
std::map<QString, Comando>& registro()
{
    static std::map<QString, Comando> r;
    return r;
}

const QString Programma = QStringLiteral("telvar-cbi");

// Every global option takes a value, which posizioneComando and the loop after the command rely on
// when they skip the following word.
const std::vector<OpzioneComando>& opzioniGlobali()
{
    static const std::vector<OpzioneComando> o {
        { QStringLiteral("db"), QStringLiteral("NOME"),
            QStringLiteral("database dell'azienda (file SQLite, origine dati ODBC o testo di connessione), "
                           "come il valore NomeDBAzie del menu") },
        { QStringLiteral("connect"), QStringLiteral("TESTO"),
            QStringLiteral("testo di connessione del database, come il valore ConnectDBAzie") },
        { QStringLiteral("values"), QStringLiteral("FILE"), QStringLiteral("file dei valori del menu") },
        { QStringLiteral("ini"), QStringLiteral("FILE"), QStringLiteral("file di inizializzazione del terminale") },
        { QStringLiteral("work-date"), QStringLiteral("GG/MM/AAAA"),
            QStringLiteral("data di lavoro (predefinita: oggi)") },
    };
    return o;
}

// The commands that read their own arguments, described for --help.
const std::map<QString, std::pair<QString, std::vector<OpzioneComando>>>& aiutoComandiLiberi()
{
    static const std::map<QString, std::pair<QString, std::vector<OpzioneComando>>> a {
        { QStringLiteral("check"),
            { QStringLiteral("Controlla un file CBI RiBa/RID o un messaggio SDD XML come farebbe la banca; "
                             "le segnalazioni vanno sullo standard output."),
                { { QStringLiteral("schema"), QStringLiteral("CARTELLA"),
                    QStringLiteral(
                        "cartella degli schemi XSD dell'SDD (altrimenti la variabile TELVAR_SCHEMI_SDD)") } } } },
        { QStringLiteral("demo-db"),
            { QStringLiteral("Scrive un database dimostrativo dell'azienda (SQLite) nel FILE indicato."),
                { { QStringLiteral("rows"), QStringLiteral("N"),
                      QStringLiteral("altre N scadenze, per le prove di volume") },
                    { QStringLiteral("menu"), QStringLiteral("FILE"),
                        QStringLiteral("scrive anche il database del menu") },
                    { QStringLiteral("senza-firma"), {},
                        QStringLiteral("mandati SDD senza data di firma, per provare i controlli") } } } },
    };
    return a;
}

QString rigaOpzione(const OpzioneComando& o)
{
    QString r = QStringLiteral("  --") + o.nome;
    if (!o.valore.isEmpty())
        r += o.valoreFacoltativo ? QStringLiteral(" [%1]").arg(o.valore) : QLatin1Char(' ') + o.valore;
    // "  --db NOME" is 11 characters, so 19 blanks bring the description to column 30; a line of
    // 29 characters or more puts its description on the next line, indented by 30.
    constexpr int colonna = 30;
    // Two blanks at least between an option and its text, or the text on a line of its own.
    r += r.size() <= colonna - 2 ? QString(colonna - r.size(), QLatin1Char(' '))
                                 : QStringLiteral("\n") + QString(colonna, QLatin1Char(' '));
    return r + o.descrizione + QLatin1Char('\n');
}

// Prints the general help: the global options, the usage line of each command, then each command's
// description and options.
void aiuto(QTextStream& out)
{
    out << "Usage: " << Programma << " [OPZIONI GLOBALI] COMANDO [OPZIONI DEL COMANDO]\n"
        << "I lavori di Telvar Effetti senza finestre: il file per la banca (RiBa/RID a lunghezza fissa o SDD XML),\n"
        << "la stampa del tracciato, la distinta effetti, il controllo di un file per la banca e il database\n"
        << "dimostrativo. I messaggi vanno sullo standard error; il file o la destinazione prodotta sullo\n"
        << "standard output.\n\n"
        << "Opzioni globali (valgono per ogni comando, prima o dopo il suo nome):\n";
    for (const OpzioneComando& o : opzioniGlobali())
        out << rigaOpzione(o);
    out << "  -h, --help                  mostra questo aiuto ed esce\n"
        << "  --version                   mostra la versione ed esce\n\n"
        << "Comandi:\n";
    for (const auto& [nome, c] : registro())
        out << "  " << c.uso << "\n";
    // Commands that read their own arguments register no description or options, so their help
    // text comes from aiutoComandiLiberi instead.
    for (const auto& [nome, c] : registro()) {
        QString descrizione = c.descrizione;
        std::vector<OpzioneComando> opzioni = c.opzioni;
        if (const auto it = aiutoComandiLiberi().find(nome); it != aiutoComandiLiberi().end())
            std::tie(descrizione, opzioni) = it->second;
        out << "\nComando " << nome << ":\n";
        if (!descrizione.isEmpty())
            out << "  " << descrizione << "\n";
        for (const OpzioneComando& o : opzioni)
            out << rigaOpzione(o);
    }
    out << "\nExit status:\n"
        << "  0   eseguito\n"
        << "  1   export: file scritto, con ricevute segnalate dai controlli; check: il file ha segnalazioni\n"
        << "  2   argomenti non validi, configurazione o database in errore, lavoro fermato (Ctrl-C o TERM)\n"
        << "      o non riuscito: nulla è stato numerato né consegnato\n"
        << "  3   distinta inesistente o senza scadenze da elaborare o stampare\n"
        << "  4   distinta o tracciato stampati, ma l'e-mail non è partita\n\n"
        << "Esempi:\n"
        << "  " << Programma << " --values valori.ini --ini telvar.ini export --batch 1\n"
        << "  " << Programma << " --db demo.db distinta --year 2025 --subtotals --pdf distinta.pdf\n"
        << "  " << Programma << " --db demo.db listing --batch 1 --printer\n";
}

// Returns 2, the exit status for invalid arguments, so callers can return its result directly.
int suggerisci(QTextStream& err, const QString& contesto, const QString& errore)
{
    err << contesto << ": " << errore << "\n"
        << "Usare '" << Programma << " --help' per l'elenco dei comandi e delle opzioni.\n";
    return 2;
}

// Each option is declared with its value name; an empty value name makes QCommandLineOption a
// switch.
void aggiungiOpzioni(QCommandLineParser& p, const std::vector<OpzioneComando>& opzioni)
{
    for (const OpzioneComando& o : opzioni)
        p.addOption(QCommandLineOption(o.nome, o.descrizione, o.valore));
}

// An option the parser names without its dashes, as it was written.
QString conTrattini(const QString& nome)
{
    // A one-letter name such as "h" is written "-h", a longer one with two dashes.
    return (nome.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nome;
}

// Checks the line against the options and fills the global ones; the error text when it is wrong.
QString leggi(QCommandLineParser& p, const std::vector<OpzioneComando>& opzioni, QStringList args, OpzioniGlobali& opz)
{
    // Help and version are declared on every parse, so they are recognised whatever the command.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, {});
    const QCommandLineOption versione(QStringLiteral("version"), {});
    p.addOption(help);
    p.addOption(versione);
    aggiungiOpzioni(p, opzioniGlobali());
    aggiungiOpzioni(p, opzioni);
    // A scan before the parser, stopping at "--", so that missing values are handled here instead
    // of letting the parser take the next word as the value.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--"))
            break;
        // For an optional value, when the option is last or followed by another option, "=" is
        // appended so the parser sees an empty value: "--opt --other" becomes "--opt= --other". A
        // required value missing at the end gets our own message.
        for (const OpzioneComando& o : std::as_const(opzioni))
            if (args[i] == QStringLiteral("--") + o.nome && !o.valore.isEmpty()) {
                // A value left out: the option alone, for the parser.
                if (o.valoreFacoltativo && (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1Char('-'))))
                    args[i] += QLatin1Char('=');
                else if (i + 1 >= args.size())
                    return QStringLiteral("manca il valore dopo ") + args[i];
            }
        // A global option as the last word has no value; the same message is given here instead of
        // the parser's.
        for (const OpzioneComando& o : opzioniGlobali())
            if (args[i] == QStringLiteral("--") + o.nome && i + 1 >= args.size())
                return QStringLiteral("manca il valore dopo ") + args[i];
    }
    // The program name is prepended because the parser skips the first word.
    if (!p.parse(QStringList { Programma } + args)) {
        // Unknown options are reported by name with their dashes; any other failure keeps the
        // parser's text.
        if (!p.unknownOptionNames().isEmpty())
            return QStringLiteral("opzione sconosciuta: ") + conTrattini(p.unknownOptionNames().constFirst());
        return p.errorText();
    }
    // Only the options given overwrite opz, so the defaults set by main (today as working date)
    // survive, and a global given again after the command overwrites the earlier value.
    if (p.isSet(QStringLiteral("db")))
        opz.db = p.value(QStringLiteral("db"));
    if (p.isSet(QStringLiteral("connect")))
        opz.connect = p.value(QStringLiteral("connect"));
    if (p.isSet(QStringLiteral("values")))
        opz.values = p.value(QStringLiteral("values"));
    if (p.isSet(QStringLiteral("ini")))
        opz.ini = p.value(QStringLiteral("ini"));
    if (p.isSet(QStringLiteral("work-date"))) {
        const QString d = p.value(QStringLiteral("work-date"));
        // Text not in dd/MM/yyyy, such as "2025-03-05", or a day that does not exist, such as
        // "31/02/2025", gives an invalid date and an error.
        opz.workDate = QDate::fromString(d, QStringLiteral("dd/MM/yyyy"));
        if (!opz.workDate.isValid())
            return QStringLiteral("data di lavoro non valida: ") + d + QStringLiteral(" (atteso GG/MM/AAAA)");
    }
    return {};
}

// The first word that is neither an option nor the value of a global one: the command.
std::optional<int> posizioneComando(const QStringList& args)
{
    // In "--db x export" the global option is skipped together with its value, so the command is
    // at index 2, not "x"; after "--" the next word is the command, and there is none if nothing
    // follows.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--"))
            return i + 1 < args.size() ? std::optional<int>(i + 1) : std::nullopt;
        if (!a.startsWith(QLatin1Char('-')))
            return i;
        // Only the "--name" form skips a value word; "--db=x" carries its value and is skipped
        // alone.
        for (const OpzioneComando& o : opzioniGlobali())
            if (a == QStringLiteral("--") + o.nome)
                ++i;
    }
    return std::nullopt;
}
} // namespace

// Registers a command that reads its own arguments; registering the same name again replaces the
// earlier entry.
RegistraComando::RegistraComando(const char* nome, const char* uso, FunzioneComando funzione)
{
    registro()[QString::fromLatin1(nome)] = Comando { QString::fromUtf8(uso), {}, {}, funzione, nullptr };
}

// Registers a command whose options are declared; the same list feeds the parser and --help.
RegistraComando::RegistraComando(
    const char* nome, const char* uso, const char* descrizione, std::vector<OpzioneComando> opzioni, FunzioneParsata f)
{
    registro()[QString::fromLatin1(nome)]
        = Comando { QString::fromUtf8(uso), QString::fromUtf8(descrizione), std::move(opzioni), nullptr, f };
}

int main(int argc, char** argv)
{
    // Reports measure their fonts: a GUI application without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Done before QGuiApplication is built, together with the environment variables set above,
    // since the application reads them when it starts.
    AvvioQt::PreparaCartellaRuntime();
    // Our patterns are short and each is matched a few times per run: compiling them to machine
    // code costs more at the start than it saves (the long runs measured the same without).
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    QGuiApplication app(argc, argv);
    RegistraStampante();
    QTextStream err(stderr);
    QTextStream out(stdout);
    OpzioniGlobali opz;
    opz.workDate = QDate::currentDate();
    // The program name is dropped; every scan below starts from the first real argument.
    const QStringList args = app.arguments().mid(1);

    const std::optional<int> posizione = posizioneComando(args);
    const QString comando = posizione ? args[*posizione] : QString();
    const auto it = registro().find(comando);
    const Comando* c = it != registro().end() ? &it->second : nullptr;

    // Declared options are parsed anywhere on the line; before a command that reads its own
    // arguments (or before an unknown one), only the global options are.
    QCommandLineParser p;
    // For a declared-options command the whole line goes to the parser, so its options may stand
    // before or after its name; otherwise only the words before the command go, or the whole line
    // when no command was found.
    const QStringList davanti = c && c->parsata ? args : args.mid(0, posizione.value_or(int(args.size())));
    // The command's options are declared, and the error names the command, only for a
    // declared-options command.
    if (const QString errore = leggi(p, c && c->parsata ? c->opzioni : std::vector<OpzioneComando> {}, davanti, opz);
        !errore.isEmpty())
        return suggerisci(err, c && c->parsata ? Programma + QLatin1Char(' ') + comando : Programma, errore);
    // Help and version are answered even with a missing or unknown command.
    if (p.isSet(QStringLiteral("help"))) {
        aiuto(out);
        return 0;
    }
    if (p.isSet(QStringLiteral("version"))) {
        out << Programma << " " << TELVAR_VERSIONE << "\n";
        return 0;
    }
    // Reached with no command word or with one not registered, once parsing has succeeded.
    if (!c) {
        if (comando.isEmpty())
            return suggerisci(err, Programma, QStringLiteral("manca il comando"));
        return suggerisci(err, Programma, QStringLiteral("comando sconosciuto: ") + comando);
    }
    // Flushes whatever the error stream holds before the command runs and writes on its own.
    err.flush();
    if (c->parsata) {
        const QStringList posizionali = p.positionalArguments();
        // The first positional word is the command's name itself; any further one is an argument
        // it does not accept.
        if (posizionali.size() > 1) {
            err << Programma << " " << comando << ": argomento sconosciuto: " << posizionali[1] << "\n";
            return 2;
        }
        return c->parsata(opz, p);
    }

    // After the command: its own arguments, and any global option, as before the command.
    QStringList resto;
    // For a command reading its own arguments, each global option after its name is parsed with
    // its value and removed; every other word passes to the command in its order.
    for (int i = *posizione + 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Help after the command prints the general help and exits with 0, without running the
        // command.
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            aiuto(out);
            return 0;
        }
        bool globale = false;
        for (const OpzioneComando& o : opzioniGlobali())
            if (a == QStringLiteral("--") + o.nome) {
                // A global option as the last word has no value to take.
                if (i + 1 >= args.size())
                    return suggerisci(err, Programma, QStringLiteral("manca il valore dopo ") + a);
                // A fresh parser for each option, because leggi declares all its options on the
                // parser it is given.
                QCommandLineParser g;
                if (const QString errore = leggi(g, {}, { a, args[i + 1] }, opz); !errore.isEmpty())
                    return suggerisci(err, Programma, errore);
                // Skips the value just consumed.
                ++i;
                globale = true;
            }
        if (!globale)
            resto << a;
    }
    // The command gets the global options, updated by any given after its name, and the remaining
    // words; its return value is the exit status.
    return c->funzione(opz, resto);
}
