#include "OpzioniMenu.h"

QString UsoMenu()
{
    return QStringLiteral(
        "Uso:\n"
        "  telvar-menu [opzioni] [--lancia FORM [--chiave K] [--key-sec S] [--ini-terminale FILE]]\n"
        "  telvar-menu send [--id M] [--chiave K] [--key-sec S] [--param TESTO] COMANDO [PARAMETRO...]\n"
        "    (--param cambia prima DatiLancio.osParam del menu, come un nuovo lancio: es. \"attiva\")\n"
        "Opzioni del menu:\n"
        "  --id M                 identificativo del menu (canale), predefinito \"telvar\"\n"
        "  --values FILE          file dei valori ([Valori] nome=valore), ScriviValore vi scrive\n"
        "  --ini FILE             risposta di PercorsoIni\n"
        "  --menu-db FILE         database del menu (GetParamDbMenu); predefinito: [Menu] NomeDB del file --ini\n"
        "  --data-lavoro GG/MM/AAAA  risposta di DataLavoro (oggi se assente)\n"
        "  --terminale NOME       risposta di Terminale\n"
        "  --param TESTO          DatiLancio.osParam (es. \"/H:aiuto.chm /J:Rid\"; /F: la form di --lancia)\n"
        "  --chi-lancia K --key-sec-lancia S --param-lancia P --tipo-form N   altri DatiLancio\n"
        "  --headless             niente finestre: messaggi e registro su standard output\n"
        "  --programma FILE       il programma da lanciare (predefinito telvar-effetti)\n"
        "  --opzione-satellite O  opzione passata al programma (ripetibile, es. --non-interattivo)\n"
        "Con --lancia il menu termina quando termina il programma lanciato.\n");
}

OpzioniMenu LeggiOpzioni(const QStringList& argomenti)
{
    OpzioniMenu o;
    QStringList a = argomenti;
    if (!a.isEmpty() && a.first() == QLatin1String("send")) {
        o.invia = true;
        a.removeFirst();
    }
    const auto valore = [&](int& i, const QString& nome) -> QString {
        if (i + 1 >= a.size()) {
            o.errore = QStringLiteral("Manca il valore di %1").arg(nome);
            return {};
        }
        return a[++i];
    };
    for (int i = 0; i < a.size() && o.errore.isEmpty(); ++i) {
        const QString& x = a[i];
        if (x == QLatin1String("--id"))
            o.idMenu = valore(i, x);
        else if (x == QLatin1String("--chiave"))
            o.chiave = valore(i, x);
        else if (x == QLatin1String("--key-sec"))
            o.keySec = valore(i, x);
        else if (x == QLatin1String("--param"))
            o.param = valore(i, x);
        else if (o.invia && x.startsWith(QLatin1String("--")))
            o.errore = QStringLiteral("Opzione sconosciuta per send: %1").arg(x);
        else if (o.invia) {
            if (o.comando.isEmpty())
                o.comando = x;
            else
                o.parametri.append(x);
        } else if (x == QLatin1String("--values"))
            o.valori = valore(i, x);
        else if (x == QLatin1String("--ini"))
            o.percorsoIni = valore(i, x);
        else if (x == QLatin1String("--menu-db"))
            o.dbMenu = valore(i, x);
        else if (x == QLatin1String("--data-lavoro")) {
            const QString t = valore(i, x);
            o.dataLavoro = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
            if (!o.dataLavoro.isValid() && o.errore.isEmpty())
                o.errore = QStringLiteral("Data di lavoro non valida: \"%1\" (GG/MM/AAAA)").arg(t);
        } else if (x == QLatin1String("--terminale"))
            o.terminale = valore(i, x);
        else if (x == QLatin1String("--param"))
            o.param = valore(i, x);
        else if (x == QLatin1String("--chi-lancia"))
            o.chiLancia = valore(i, x);
        else if (x == QLatin1String("--key-sec-lancia"))
            o.keySecLancia = valore(i, x);
        else if (x == QLatin1String("--param-lancia"))
            o.paramLancia = valore(i, x);
        else if (x == QLatin1String("--tipo-form"))
            o.tipoForm = valore(i, x);
        else if (x == QLatin1String("--headless"))
            o.headless = true;
        else if (x == QLatin1String("--programma"))
            o.programma = valore(i, x);
        else if (x == QLatin1String("--lancia"))
            o.lancia = valore(i, x);
        else if (x == QLatin1String("--ini-terminale"))
            o.iniTerminale = valore(i, x);
        else if (x == QLatin1String("--opzione-satellite"))
            o.opzioniSatellite.append(valore(i, x));
        else
            o.errore = QStringLiteral("Argomento sconosciuto: %1").arg(x);
    }
    if (o.errore.isEmpty() && o.invia && o.comando.isEmpty())
        o.errore = QStringLiteral("Manca il comando da inviare");
    return o;
}
