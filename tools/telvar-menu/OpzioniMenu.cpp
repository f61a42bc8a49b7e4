/*
 * Parses telvar-menu's command line into an OpzioniMenu, reporting problems in its errore field
 * instead of exiting. A leading "send" word selects send mode, where only the identification and
 * parameter options are declared and the positional words become the command and its parameters.
 * Otherwise the menu and launch options are declared and no positional word is accepted. UsoMenu
 * holds the help text.
 */
#include "OpzioniMenu.h"

#include <QCommandLineParser>
#include <QRegularExpression>

QString UsoMenu()
{
    return QStringLiteral(
        "Uso:\n"
        "  telvar-menu [OPZIONI] [--lancia FORM [--chiave K] [--key-sec S] [--ini-terminale FILE]]\n"
        "\n"
        "  telvar-menu --ditta-utente [--lancia FORM] [OPZIONI]\n"
        "\n"
        "  telvar-menu send [--id M] [--chiave K] [--key-sec S] [--param TESTO] COMANDO [PARAMETRO...]\n"
        "\n"
        "Fa da menu della suite per telvar-effetti: serve il collegamento col menu, lancia il programma\n"
        "e gli inoltra comandi (send; --param cambia prima DatiLancio.osParam del menu, come un nuovo\n"
        "lancio: es. \"attiva\").\n"
        "\n"
        "Opzioni del menu:\n"
        "  --id M                 identificativo del menu (canale), predefinito \"telvar\"\n"
        "  --values FILE          file dei valori ([Valori] nome=valore), ScriviValore vi scrive\n"
        "  --ini FILE             risposta di PercorsoIni\n"
        "  --menu-db FILE         database del menu (GetParamDbMenu); predefinito: [Menu] NomeDB del file --ini\n"
        "  --data-lavoro GG/MM/AAAA  risposta di DataLavoro (oggi se assente)\n"
        "  --terminale NOME       risposta di Terminale\n"
        "  --param TESTO          DatiLancio.osParam (es. \"/H:aiuto.chm /J:Rid\"; /F: la form di --lancia)\n"
        "  --chi-lancia K         DatiLancio.osChiLancia\n"
        "  --key-sec-lancia S     DatiLancio.osKeySecLancia\n"
        "  --param-lancia P       DatiLancio.osParamLancia\n"
        "  --tipo-form N          DatiLancio.osTipoForm\n"
        "  --headless             niente finestre: messaggi e registro su standard output\n"
        "  --lancia FORM          lancia telvar-effetti sulla form (FrmStaRiBa, FrmStaDeffet)\n"
        "  --chiave K             chiave del programma lanciato (lettera P), predefinita 46\n"
        "  --key-sec S            chiave secondaria del programma lanciato\n"
        "  --ini-terminale FILE   file di inizializzazione del terminale (lettera I del lancio)\n"
        "  --programma FILE       il programma da lanciare (predefinito telvar-effetti)\n"
        "  --opzione-satellite O  opzione passata al programma (ripetibile, es. --non-interattivo)\n"
        "  --richieste-singole    non offre la richiesta \"Letture\" (tutti i valori dell'avvio in una):\n"
        "                         risponde come un menu che serve solo richieste singole\n"
        "  --ditta-utente         la ditta dell'utente: file dei valori valori.ini e, se c'e',\n"
        "                         file del terminale telvar.ini della cartella di configurazione\n"
        "                         (~/.config/telvar-effetti); lancia FrmStaRiBa se manca --lancia;\n"
        "                         senza valori.ini spiega come configurarla (la voce del menu del desktop)\n"
        "  -h, --help             mostra questo aiuto ed esce\n"
        "  --version              mostra la versione ed esce\n"
        "Con --lancia il menu termina quando termina il programma lanciato, con il suo stato di uscita.\n"
        "\n"
        "Stato di uscita:\n"
        "  0  fine normale; con send, risposta ricevuta (scritta su standard output)\n"
        "  1  menu non avviato, programma non lanciato o interrotto, nessuna ditta configurata,\n"
        "     send senza menu in esecuzione; con --lancia, lo stato del programma lanciato\n"
        "  2  riga di comando non valida\n");
}

namespace {
// One option with a value or a switch, registered on the parser and read back after parsing.
QCommandLineOption Opzione(const char* nome, bool valore = true)
{
    // The value name "valore" is what makes the option take a value; a switch is built from the
    // name alone.
    return valore ? QCommandLineOption(QString::fromLatin1(nome), QString(), QStringLiteral("valore"))
                  : QCommandLineOption(QString::fromLatin1(nome));
}
} // namespace

OpzioniMenu LeggiOpzioni(const QStringList& argomenti)
{
    OpzioniMenu o;
    QStringList a = argomenti;
    // "send" is recognised only as the very first argument, and it is removed so the parser does
    // not see it as a positional word.
    if (!a.isEmpty() && a.first() == QLatin1String("send")) {
        o.invia = true;
        a.removeFirst();
    }
    // The parser skips the first word as the program name.
    a.prepend(QStringLiteral("telvar-menu"));

    QCommandLineParser parser;
    const QCommandLineOption aiuto(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption versione(QStringLiteral("version"));
    const auto id = Opzione("id"), chiave = Opzione("chiave"), keySec = Opzione("key-sec"), param = Opzione("param");
    // Declared in both modes: help, version, --id, --chiave, --key-sec and --param.
    parser.addOptions({ aiuto, versione, id, chiave, keySec, param });
    const auto valori = Opzione("values"), ini = Opzione("ini"), menuDb = Opzione("menu-db"),
               dataLavoro = Opzione("data-lavoro"), terminale = Opzione("terminale"), chiLancia = Opzione("chi-lancia"),
               keySecLancia = Opzione("key-sec-lancia"), paramLancia = Opzione("param-lancia"),
               tipoForm = Opzione("tipo-form"), headless = Opzione("headless", false), programma = Opzione("programma"),
               lancia = Opzione("lancia"), iniTerminale = Opzione("ini-terminale"),
               opzioneSatellite = Opzione("opzione-satellite"), dittaUtente = Opzione("ditta-utente", false),
               richiesteSingole = Opzione("richieste-singole", false);
    // The menu options are declared only outside send, so with send they are rejected as unknown
    // options.
    if (!o.invia)
        parser.addOptions({ valori, ini, menuDb, dataLavoro, terminale, chiLancia, keySecLancia, paramLancia, tipoForm,
            headless, programma, lancia, iniTerminale, opzioneSatellite, dittaUtente, richiesteSingole });
    if (!parser.parse(a)) {
        // Unknown names come without dashes: an unknown "x" becomes "opzione sconosciuta: -x", and
        // with send the message says the option is unknown for send.
        const QStringList ignote = parser.unknownOptionNames();
        // Compiled once; it relies on the parser's English text for a missing value to name the
        // option in the message, and any other text is passed on unchanged.
        static const QRegularExpression senzaValore(QStringLiteral("^Missing value after '(.*)'"));
        if (const QRegularExpressionMatch m = senzaValore.match(parser.errorText()); m.hasMatch())
            o.errore = QStringLiteral("manca il valore di %1").arg(m.captured(1));
        else if (ignote.isEmpty())
            o.errore = parser.errorText();
        else
            o.errore = QStringLiteral("%1: %2%3")
                           .arg(o.invia ? QStringLiteral("opzione sconosciuta per send")
                                        : QStringLiteral("opzione sconosciuta"),
                               ignote.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), ignote.first());
        return o;
    }
    o.aiuto = parser.isSet(aiuto);
    o.versione = parser.isSet(versione);
    // Help and version end reading: no other field is set and positional words are not checked.
    if (o.aiuto || o.versione)
        return o;

    // Overwrites a field only when its option was given, so the defaults of OpzioniMenu survive.
    const auto leggi = [&](const QCommandLineOption& opzione, QString& dove) {
        if (parser.isSet(opzione))
            dove = parser.value(opzione);
    };
    leggi(id, o.idMenu);
    leggi(chiave, o.chiave);
    leggi(keySec, o.keySec);
    leggi(param, o.param);
    if (o.invia) {
        // With "send attiva a b", "send" is already removed: comando is "attiva" and parametri are
        // "a" and "b".
        const QStringList resto = parser.positionalArguments();
        if (resto.isEmpty())
            o.errore = QStringLiteral("manca il comando da inviare");
        else {
            o.comando = resto.first();
            o.parametri = resto.mid(1);
        }
        // In send mode the menu options are never read and keep their defaults.
        return o;
    }
    if (!parser.positionalArguments().isEmpty()) {
        o.errore = QStringLiteral("argomento sconosciuto: %1").arg(parser.positionalArguments().first());
        return o;
    }
    leggi(valori, o.valori);
    leggi(ini, o.percorsoIni);
    leggi(menuDb, o.dbMenu);
    if (parser.isSet(dataLavoro)) {
        const QString t = parser.value(dataLavoro);
        o.dataLavoro = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        // An invalid date sets errore, but reading goes on, so the other fields are still filled.
        if (!o.dataLavoro.isValid())
            o.errore = QStringLiteral("data di lavoro non valida: \"%1\" (GG/MM/AAAA)").arg(t);
    }
    leggi(terminale, o.terminale);
    leggi(chiLancia, o.chiLancia);
    leggi(keySecLancia, o.keySecLancia);
    leggi(paramLancia, o.paramLancia);
    leggi(tipoForm, o.tipoForm);
    o.headless = parser.isSet(headless);
    leggi(programma, o.programma);
    leggi(lancia, o.lancia);
    leggi(iniTerminale, o.iniTerminale);
    // values() keeps every occurrence of the repeatable option, in order.
    o.opzioniSatellite = parser.values(opzioneSatellite);
    o.dittaUtente = parser.isSet(dittaUtente);
    o.richiesteSingole = parser.isSet(richiesteSingole);
    return o;
}
