/*
 * Reads and writes keys of a run's two initialisation files: the terminal's file and, when it
 * counts, the common file resolved relative to it. Reads go through Gen::LeggiProfiloDoppio.
 * Writes choose a destination file, check through ProfiloIni that the value fits its encoding,
 * then save, turning any failure into false. LeggiPersonal reads per-user parameters from the menu
 * link instead.
 */
#include "IniFile.h"

#include "ErroreTelvar.h"
#include "Gen.h"
#include "MenuLink.h"
#include "Messaggi.h"
#include "ProfiloIni.h"

#include <QDir>
#include <QFileInfo>

QString PercorsoDaIni(const QString& fileIni, const QString& nome)
{
    QString c = nome.trimmed();
    if (c.isEmpty())
        return {};
    // Backslashes are converted before the relative test, so "..\\comune.ini" next to
    // "/srv/telvar.ini" becomes "/srv/../comune.ini"; the result is not cleaned.
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(c) && !fileIni.isEmpty())
        c = QFileInfo(fileIni).absoluteDir().filePath(c);
    return c;
}

QString FileIni::PercorsoComune() const { return PercorsoDaIni(terminale, comune); }

bool FileIni::ComuneConta() const
{
    const QString c = PercorsoComune();
    if (c.isEmpty())
        return false;
    // Both paths are cleaned before the case-insensitive comparison, so "/a/./t.ini" and
    // "/A/t.ini" count as the same file.
    return QString::compare(QDir::cleanPath(c), QDir::cleanPath(terminale), Qt::CaseInsensitive) != 0;
}

QString LeggiIni(
    const FileIni& file, const QString& sezione, const QString& chiave, const QString& predefinito, QString& variabile)
{
    // The common path is passed only when it counts, otherwise an empty text.
    const int n = Gen::LeggiProfiloDoppio(sezione, chiave, predefinito, variabile, file.terminale,
        file.ComuneConta() ? file.PercorsoComune() : QString());
    return QString::number(n);
}

QString LeggiIni(const FileIni& file, const QString& sezione, const QString& chiave, const QString& predefinito)
{
    QString v;
    LeggiIni(file, sezione, chiave, predefinito, v);
    return v;
}

namespace {
// The key (or, with no key, the section) is there with a value in that file.
bool Presente(const QString& percorso, const QString& sezione, const QString& chiave)
{
    if (percorso.isEmpty())
        return false;
    const ProfiloIni ini(percorso);
    if (chiave.trimmed().isEmpty())
        return ini.EsisteSezione(sezione);
    const auto v = ini.Valore(sezione, chiave);
    // A key whose value is empty counts as absent, so the write falls through to the next file or
    // to creation.
    return v && !v->isEmpty();
}
} // namespace

bool AggiornaIni(const FileIni& file, Messaggi* messaggi, const QString& sezione, const QString& chiave,
    const QString& valore, bool mostraErrori, bool creaSeManca, int livello, bool cancellaSezione, bool cancellaChiave,
    const QString& fileScelto)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString testo = QStringLiteral("Aggiornamento del valore : ") + valore + crlf
        + QStringLiteral("nella sezione : ") + sezione + crlf + QStringLiteral("parametro : ") + chiave + crlf
        + QStringLiteral("NON RIUSCITO.") + crlf;
    auto fallito = [&](const QString& quando) {
        if (mostraErrori && messaggi)
            messaggi->MsgBox(testo + quando, StileMsg::Ok);
        return false;
    };
    try {
        QString destinazione = fileScelto;
        if (destinazione.isEmpty()) {
            const bool comuneConta = file.ComuneConta();
            // Example: with the key absent from both files, creaSeManca true, the common file
            // counting and livello 2, the key is written to the common file; with livello 0 or 1
            // it goes to the terminal's file.
            if (Presente(file.terminale, sezione, chiave))
                destinazione = file.terminale;
            else if (comuneConta && Presente(file.PercorsoComune(), sezione, chiave))
                destinazione = file.PercorsoComune();
            else if (!creaSeManca)
                return fallito(QStringLiteral("durante la ricerca"));
            else
                destinazione = comuneConta && livello >= 2 ? file.PercorsoComune() : file.terminale;
        }
        if (destinazione.trimmed().isEmpty())
            return fallito(QStringLiteral("durante l' aggiornamento(1)"));
        ProfiloIni ini(destinazione);
        // Folded into the file's code page the value would name something else ("Łódź" read back
        // as "Lodz"): the old value stays, and the caller's messages say so even when failures
        // are not shown.
        if (!cancellaSezione && !cancellaChiave && !ini.PuoContenere(valore)) {
            if (messaggi)
                messaggi->MsgBox(QStringLiteral("Il valore \"%1\" di %2 non è stato scritto in %3: la codifica del "
                                                "file (%4) non può contenerne i caratteri. Resta il valore precedente.")
                                     .arg(valore, chiave, destinazione, ini.NomeCodifica()),
                    StileMsg::Ok | StileMsg::Esclamativo);
            return false;
        }
        // Deleting a section takes precedence over deleting a key when both flags are set.
        if (cancellaSezione)
            ini.CancellaSezione(sezione);
        else if (cancellaChiave)
            ini.CancellaChiave(sezione, chiave);
        else
            ini.Imposta(sezione, chiave, valore);
        if (!ini.Salva())
            return fallito(QStringLiteral("durante l' aggiornamento(1)"));
        return true;
    } catch (...) {
        // Any exception from reading, changing or saving the file is reported as failure "(2)"
        // rather than propagating.
        return fallito(QStringLiteral("durante l' aggiornamento(2)"));
    }
}

QString LeggiPersonal(MenuLink& menu, const QString& gruppo, const QString& chiave, const QString& predefinito)
{
    // Example: gruppo "Tutti" with chiave "Massimizzato" reads menu value
    // "Personal.Tutti.§Massimizzato"; the comparison with the marker is exact.
    const QString v = menu.LeggiValore(QStringLiteral("Personal.") + gruppo + QStringLiteral(".§") + chiave, QString());
    return v == QStringLiteral("§ç~$!^") ? predefinito : v;
}
