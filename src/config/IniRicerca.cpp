/*
 * Locates the terminal's initialisation file by trying, in order, the command-line path, the
 * installation file's pointer and a fixed list of folders, then picks the common file from entries
 * of the terminal's file. Both functions talk to the operator through Messaggi. They report
 * failure with an empty path or -1 after their own message. ScegliFileComune needs file.terminale
 * already set and writes only file.comune.
 */
#include "IniRicerca.h"

#include "Database.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "Messaggi.h"
#include "ProfiloIni.h"

#include <QDir>

QString CercaFileTerminale(
    const QString& parametroI, const QString& nomeFile, const PercorsiSistema& percorsi, Messaggi& messaggi)
{
    const QString candidato = parametroI.trimmed();
    // Each candidate is accepted only if Gen::EsisteFile finds it; a blank or missing one falls
    // through to the next source.
    if (!candidato.isEmpty() && Gen::EsisteFile(candidato))
        return candidato;

    QString principale;
    Gen::LeggiProfilo(
        QStringLiteral("Setup"), QStringLiteral("IniPrincipale"), QString(), principale, percorsi.fileInstallazione);
    principale = principale.trimmed();
    if (!principale.isEmpty() && Gen::EsisteFile(principale))
        return principale;

    const QStringList prove {
        QDir(Gen::CartellaSistema(percorsi)).filePath(nomeFile),
        QDir(percorsi.cartellaProgramma).filePath(QStringLiteral("main/") + nomeFile),
        QDir(percorsi.cartellaCorrente).filePath(nomeFile),
        QDir(percorsi.cartellaProgramma).filePath(nomeFile),
    };
    // The first existing path wins, so a file in the system folder hides one in the program
    // folder.
    for (const QString& p : prove)
        if (Gen::EsisteFile(p))
            return p;

    messaggi.MsgBox(QStringLiteral("File ini non trovato\r\nSistemare e rieseguire"), StileMsg::Critico);
    return {};
}

int ScegliFileComune(FileIni& file, Messaggi& messaggi, const QString& nomeDb, const QString& connect)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString parGen = QStringLiteral("Parametri Generali");
    const QString lista = QStringLiteral("Lista File Ini");
    try {
        for (;;) {
            // The terminal's file is reopened on each pass, so after a No answer the choice is
            // repeated with the file as it is then.
            const ProfiloIni ini(file.terminale);
            const int n = Gen::ConvertiIntero(ini.Valore(parGen, QStringLiteral("NumIni")).value_or(QString()));
            int scelto = 0;
            if (n >= 1) {
                QString prompt = QStringLiteral("Numero di ini scelto") + crlf + QStringLiteral("(da 0 a %1)").arg(n);
                for (int i = 1; i <= n; ++i)
                    prompt += crlf + QString::number(i) + QStringLiteral(" -> ")
                        + ini.Valore(lista, QStringLiteral("OrdIniDBase%1").arg(i)).value_or(QString());
                const auto risposta = messaggi.InputBox(prompt, QStringLiteral("Scelta dell'INI"), QStringLiteral("0"));
                // A cancelled input box gives an empty text to Gen::ConvertiIntero.
                scelto = Gen::ConvertiIntero(risposta.value_or(QString()));
            }
            std::optional<QString> comune;
            // A number with no entry in "Lista File Ini", such as 5 when three are listed, falls
            // back to the usual file, as does 0 or a negative number.
            if (scelto > 0) {
                comune = ini.Valore(lista, QStringLiteral("OrdIniDBase%1").arg(scelto));
                if (!comune)
                    scelto = 0;
            }
            if (scelto <= 0) {
                comune = ini.Valore(parGen, QStringLiteral("OrdIniDBase"));
                if (!comune) {
                    messaggi.MsgBox(
                        QStringLiteral("File di inizializzazione non trovato\no con informazioni non corrette.\n"
                                       "Correggere e rieseguire il programma."),
                        StileMsg::Critico);
                    return -1;
                }
            }
            file.comune = *comune;

            const QString vis = ini.Valore(parGen, QStringLiteral("VisParam")).value_or(QString()).trimmed();
            // Any other VisParam value, including none, accepts the choice without asking.
            if (vis.compare(QLatin1String("TUTTO"), Qt::CaseInsensitive) != 0
                && vis.compare(QLatin1String("DB1"), Qt::CaseInsensitive) != 0)
                return 0;
            const int r
                = messaggi.MsgBox(QStringLiteral("Parametri letti:") + crlf + QStringLiteral("File dei parametri: ")
                        + file.comune + crlf + QStringLiteral("Database: ") + MascheraPassword(nomeDb) + crlf
                        + QStringLiteral("Tipo Connessione: ") + MascheraPassword(connect) + crlf,
                    StileMsg::SiNoAnnulla | StileMsg::Domanda);
            if (r == StileMsg::RispSi)
                return 0;
            // Cancel, or any answer other than Yes and No, ends in failure.
            if (r != StileMsg::RispNo)
                return -1;
        }
    } catch (...) {
        messaggi.MsgErrore(std::nullopt, std::nullopt, QStringLiteral("Lettura dei file di inizializzazione: "));
        return -1;
    }
}
