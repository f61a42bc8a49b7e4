// Settings files: a file written on Windows read and rewritten byte for byte, LeggiIni over the
// two files, AggiornaIni's choice of file, LeggiPersonal.
#include "ErroreTelvar.h"
#include "Gen.h"
#include "IniFile.h"
#include "MenuLink.h"
#include "MessaggiConsole.h"
#include "ProfiloIni.h"

#include "TempDir.h"

#include "MenuProva.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Leggi returns the file's bytes, or the marker "<mancante>" when the file cannot be opened, so a
// missing file shows up as a failed comparison rather than an error.
QByteArray Leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<mancante>");
}

// DATI_INI is a string-literal macro joined with the file name at compile time. Every test that
// writes starts from a copy of these bytes.
QByteArray Fixture() { return Leggi(QStringLiteral(DATI_INI "/telvar_windows.ini")); }

} // namespace

class TstIni : public QObject {
    Q_OBJECT
private slots:
    // Section and key names are matched regardless of case, blanks around names and "=" are
    // trimmed, and a key belongs only to the section it sits in.
    void lettura_data()
    {
        QTest::addColumn<QString>("sezione");
        QTest::addColumn<QString>("chiave");
        QTest::addColumn<QString>("atteso"); // "<nessuna>" = missing
        QTest::newRow("semplice") << "Parametri Generali"
                                  << "NumIni"
                                  << "3";
        QTest::newRow("maiuscole") << "PARAMETRI generali"
                                   << "numini"
                                   << "3";
        QTest::newRow("blank attorno") << "Lista File Ini"
                                       << "OrdIniDBase2"
                                       << "secondo.ini";
        QTest::newRow("valore vuoto") << "Parametri Generali"
                                      << "VisParam"
                                      << "";
        QTest::newRow("virgolette e 1252") << "Opzioni Stampa"
                                           << "Stampante Predefinita" << QStringLiteral("HP LaserJet città");
        QTest::newRow("chiave rientrata") << "Opzioni Stampa"
                                          << "Margine Sup"
                                          << "10";
        QTest::newRow("sezione con blank") << "Risoluzione Video"
                                           << "Generale"
                                           << "1,25";
        QTest::newRow("nome accentato") << "risoluzione video" << QStringLiteral("PERCHÉ") << QStringLiteral("sì – €");
        QTest::newRow("ultima senza a capo") << "Risoluzione Video"
                                             << "Ultima"
                                             << "fine";
        // A line starting with ";" is a comment, so its text is never a key.
        QTest::newRow("commento") << "Opzioni Stampa"
                                  << ";Commento"
                                  << "<nessuna>";
        // A line with no "=" defines no key.
        QTest::newRow("riga senza uguale") << "Opzioni Stampa"
                                           << "riga senza uguale"
                                           << "<nessuna>";
        QTest::newRow("altra sezione") << "Lista File Ini"
                                       << "NumIni"
                                       << "<nessuna>";
        QTest::newRow("sezione mancante") << "Menu"
                                          << "NomeDB"
                                          << "<nessuna>";
    }
    void lettura()
    {
        QFETCH(QString, sezione);
        QFETCH(QString, chiave);
        QFETCH(QString, atteso);
        const ProfiloIni ini(QStringLiteral(DATI_INI "/telvar_windows.ini"));
        // Valore returns an empty optional for a missing section or key, and value_or turns that
        // into the marker.
        QCOMPARE(ini.Valore(sezione, chiave).value_or(QStringLiteral("<nessuna>")), atteso);
    }

    // Every byte that was not changed stays as it was: CR LF, 1252, comments, odd lines, no final CR LF.
    void andataRitorno()
    {
        TempDir dir;
        const QByteArray orig = Fixture();
        // The byte 0xE0 shows the copy is still 8-bit Windows-1252 and has not been converted to
        // UTF-8.
        QVERIFY(orig.contains("citt\xE0"));
        const QString p = dir.scrivi(QStringLiteral("telvar.ini"), orig);

        ProfiloIni ini(p);
        // Saving with no change must write back exactly the bytes that were read.
        QVERIFY(ini.Salva());
        QCOMPARE(Leggi(p), orig);

        // Lowercase names still update the existing indented "  Margine Sup" line, and its leading
        // blanks and CR LF are kept.
        ini.Imposta(QStringLiteral("opzioni stampa"), QStringLiteral("margine sup"), QStringLiteral("12"));
        // A new key goes right after the section's last key, before the blank line that ends the
        // section, and "ò" is written as byte 0xF2.
        ini.Imposta(QStringLiteral("Lista File Ini"), QStringLiteral("OrdIniDBase3"), QStringLiteral("però.ini"));
        // Ultima is the file's last line, with no CR LF. Updating it adds one, and the new section
        // follows after an empty line.
        ini.Imposta(QStringLiteral("Risoluzione Video"), QStringLiteral("Ultima"), QStringLiteral("sì"));
        ini.Imposta(QStringLiteral("Nuova Sezione"), QStringLiteral("Chiave Nuova"), QStringLiteral("v"));
        QVERIFY(ini.Salva());

        QByteArray atteso = orig;
        atteso.replace("  Margine Sup=10\r\n", "  Margine Sup=12\r\n");
        atteso.replace("OrdIniDBase2 = secondo.ini\r\n", "OrdIniDBase2 = secondo.ini\r\nOrdIniDBase3=per\xF2.ini\r\n");
        atteso.replace("Ultima=fine", "Ultima=s\xEC\r\n\r\n[Nuova Sezione]\r\nChiave Nuova=v\r\n");
        QCOMPARE(Leggi(p), atteso);
        // A fresh reader finds the new key regardless of case and decodes 0xF2 back to "ò".
        QCOMPARE(ProfiloIni(p).Valore(QStringLiteral("LISTA FILE INI"), QStringLiteral("ordinidbase3")),
            std::optional<QString>(QStringLiteral("però") + QStringLiteral(".ini")));
    }

    void cancella()
    {
        TempDir dir;
        const QByteArray orig = Fixture();
        const QString p = dir.scrivi(QStringLiteral("telvar.ini"), orig);
        ProfiloIni ini(p);
        // Deleting a key that does not exist leaves every byte as it was.
        ini.CancellaChiave(QStringLiteral("Opzioni Stampa"), QStringLiteral("Non C'è"));
        QVERIFY(ini.Salva());
        QCOMPARE(Leggi(p), orig);
        // A key is deleted regardless of case, and its whole line goes with its CR LF.
        ini.CancellaChiave(QStringLiteral("parametri generali"), QStringLiteral("BEEPCOME"));
        // Deleting a section removes its header, its keys and the blank line after them.
        ini.CancellaSezione(QStringLiteral("Lista File Ini"));
        QVERIFY(ini.Salva());
        QByteArray atteso = orig;
        atteso.replace("BeepCome=800;50\r\n", "");
        atteso.replace("[Lista File Ini]\r\nOrdIniDBase1=ditta1.ini\r\nOrdIniDBase2 = secondo.ini\r\n\r\n", "");
        QCOMPARE(Leggi(p), atteso);
    }

    // A missing file is created on the first write, with CR LF; a new Linux file too.
    void fileNuovo()
    {
        TempDir dir;
        const QString p = dir.path(QStringLiteral("nuovo.ini"));
        ProfiloIni ini(p);
        QVERIFY(!ini.Esiste());
        // A deletion on a file that does not exist has nothing to write.
        ini.CancellaChiave(QStringLiteral("A"), QStringLiteral("b"));
        QVERIFY(ini.Salva());
        QVERIFY(!QFile::exists(p)); // nothing to write, nothing created
        ini.Imposta(QStringLiteral("Base"), QStringLiteral("DirImmagini"), QStringLiteral("/srv/img"));
        // An empty value is written as "DriveDB=" with nothing after the "=".
        ini.Imposta(QStringLiteral("Base"), QStringLiteral("DriveDB"), QString());
        QVERIFY(ini.Salva());
        QCOMPARE(Leggi(p), QByteArray("[Base]\r\nDirImmagini=/srv/img\r\nDriveDB=\r\n"));
        // A value cannot add lines (keys or sections) to the file.
        ini.Imposta(
            QStringLiteral("Base"), QStringLiteral("DriveDB"), QStringLiteral("x\r\n[Menu]\r\nNomeDB=altro.db"));
        QVERIFY(ini.Salva());
        // Each CR and each LF in the value becomes one blank, so "\r\n" turns into two spaces and
        // the value stays on one line.
        QCOMPARE(Leggi(p), QByteArray("[Base]\r\nDirImmagini=/srv/img\r\nDriveDB=x  [Menu]  NomeDB=altro.db\r\n"));
        QVERIFY(!ProfiloIni(p).EsisteSezione(QStringLiteral("Menu")));
        // A file with LF line ends keeps them.
        const QString lf = dir.scrivi(QStringLiteral("lf.ini"), "[A]\nx=1\n");
        ProfiloIni l(lf);
        l.Imposta(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
        QVERIFY(l.Salva());
        // A file with LF line ends gets its new key with LF as well, not CR LF.
        QCOMPARE(Leggi(lf), QByteArray("[A]\nx=1\ny=2\n"));
    }

    // A file Notepad saved as "Unicode" (UTF-16 with its mark, either byte order): read, and written
    // back in the same encoding and byte order, characters outside Windows-1252 included.
    void utf16_data()
    {
        QTest::addColumn<bool>("le");
        QTest::newRow("le") << true;
        QTest::newRow("be") << false;
    }
    void utf16()
    {
        QFETCH(bool, le);
        // The helper builds the byte order mark (FF FE for little-endian, FE FF for big-endian)
        // followed by the text in that byte order.
        auto utf16 = [le](const QString& s) {
            QStringEncoder enc(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
            return (le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + QByteArray(enc.encode(s));
        };
        const QString testo = QStringLiteral("; città\r\n[Parametri Generali]\r\nOrdIniDBase = comune.ini\r\n"
                                             "[Base]\r\nDirRiBa=/srv/Łódź\r\n");
        TempDir dir;
        const QString p = dir.scrivi(QStringLiteral("telvar.ini"), utf16(testo));
        ProfiloIni ini(p);
        QCOMPARE(ini.Valore(QStringLiteral("parametri generali"), QStringLiteral("ordinidbase")),
            std::optional<QString>(QStringLiteral("comune.ini")));
        QCOMPARE(ini.Valore(QStringLiteral("Base"), QStringLiteral("DirRiBa")),
            std::optional<QString>(QStringLiteral("/srv/Łódź")));
        ini.Imposta(QStringLiteral("Base"), QStringLiteral("DirRiBa"), QStringLiteral("/srv/Kraków"));
        ini.Imposta(QStringLiteral("Menu"), QStringLiteral("NomeDB"), QStringLiteral("menù.db"));
        QVERIFY(ini.Salva());
        // The expected file is the same text with the replacement and the new [Menu] section
        // appended, encoded with the same mark and byte order.
        QCOMPARE(Leggi(p),
            utf16(QString(testo).replace(QStringLiteral("Łódź"), QStringLiteral("Kraków"))
                + QStringLiteral("\r\n[Menu]\r\nNomeDB=menù.db\r\n")));
    }

    // UTF-16 that does not decode (cut short, a lone surrogate) is refused, naming the file: read
    // as 8-bit text it would lose its keys and get 8-bit lines appended.
    void utf16NonValido_data()
    {
        QTest::addColumn<QByteArray>("dati");
        // After the 2-byte mark, 11 bytes remain, an odd count, so the last code unit is cut in
        // half.
        QTest::newRow("byte dispari") << QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0x", 13);
        // "\x00\xD8" is 0xD800 in little-endian, a high surrogate followed by CR rather than by a
        // low surrogate.
        QTest::newRow("surrogato isolato") << QByteArray("\xFF\xFE[\0A\0]\0\x00\xD8\r\0\n\0", 14);
    }
    void utf16NonValido()
    {
        QFETCH(QByteArray, dati);
        TempDir dir;
        const QString p = dir.scrivi(QStringLiteral("telvar.ini"), dati);
        try {
            // The constructor throws when the file is refused, so reaching the next line means the
            // file was accepted.
            ProfiloIni ini(p);
            QFAIL("file accepted");
        } catch (const ErroreTelvar& e) {
            QCOMPARE(e.Descrizione(),
                QStringLiteral("File di inizializzazione non leggibile: %1 (testo UTF-16 non valido)").arg(p));
        }
        // A refused file is never rewritten.
        QCOMPARE(Leggi(p), dati);
    }

    // This form of LeggiIni returns the length of the value found, as text, and puts the value
    // into v. The terminal's file is searched first and the common file second.
    void leggiIni()
    {
        TempDir dir;
        const FileIni f { dir.scrivi(QStringLiteral("telvar.ini"), "[Base]\r\nDirImmagini=/t/img\r\nDriveDB=\r\n"),
            QStringLiteral("comune.ini") };
        dir.scrivi(QStringLiteral("comune.ini"),
            "[Base]\r\nDirImmagini=/c/img\r\nDriveDB=/srv\r\n[Menu]\r\nNomeDB=menu.db\r\n");
        QString v;
        // "6" is the length of "/t/img", taken from the terminal's file.
        QCOMPARE(LeggiIni(f, QStringLiteral("Base"), QStringLiteral("DirImmagini"), QString(), v), QStringLiteral("6"));
        QCOMPARE(v, QStringLiteral("/t/img"));
        // empty in the terminal's file: the common file's value
        QCOMPARE(LeggiIni(f, QStringLiteral("Base"), QStringLiteral("DriveDB"), QString(), v), QStringLiteral("4"));
        QCOMPARE(v, QStringLiteral("/srv"));
        // "menu.db" exists only in the common file, so its length "7" comes from there, found
        // regardless of case.
        QCOMPARE(LeggiIni(f, QStringLiteral("menu"), QStringLiteral("nomedb"), QString(), v), QStringLiteral("7"));
        // in neither file: "0" even with a default, and the default in the variable
        QCOMPARE(LeggiIni(f, QStringLiteral("Risoluzione Video"), QStringLiteral("StaVid"), QStringLiteral("-2"), v),
            QStringLiteral("0"));
        QCOMPARE(v, QStringLiteral("-2"));
        // no common file, or a missing terminal's file
        QCOMPARE(LeggiIni(FileIni { f.terminale, {} }, QStringLiteral("Menu"), QStringLiteral("NomeDB"), QString(), v),
            QStringLiteral("0"));
        // The four-argument form returns the value itself. Here the file is missing, so it returns
        // the default "x".
        QCOMPARE(LeggiIni(FileIni { dir.path(QStringLiteral("manca.ini")), {} }, QStringLiteral("Base"),
                     QStringLiteral("DirImmagini"), QStringLiteral("x")),
            QStringLiteral("x"));
    }

    // Another program rewrites the file between two reads, in the same second and to the same size:
    // the second read sees the new value, however the file was replaced.
    void leggiIniFileRiscritto_data()
    {
        QTest::addColumn<bool>("rinomina");
        QTest::addColumn<bool>("stessaOra");
        QTest::newRow("file nuovo rinominato sopra") << true << false;
        QTest::newRow("file nuovo rinominato sopra, ora di modifica ripristinata") << true << true;
        QTest::newRow("riscritto sul posto") << false << false;
        QTest::newRow("riscritto sul posto, ora di modifica ripristinata") << false << true;
    }

    void leggiIniFileRiscritto()
    {
        QFETCH(bool, rinomina);
        QFETCH(bool, stessaOra);
        TempDir dir;
        const FileIni f { dir.scrivi(QStringLiteral("telvar.ini"), "[Stampa]\r\nCopie=1\r\n"), {} };
        // Each pass reads, replaces the file with "Copie=N" of the same length, then reads again,
        // so the file's size never changes.
        for (const char* valore : { "2", "3", "4" }) {
            const QString prima = LeggiIni(f, QStringLiteral("Stampa"), QStringLiteral("Copie"));
            struct stat st { };
            QCOMPARE(::stat(QFile::encodeName(f.terminale).constData(), &st), 0);
            const QByteArray dati = QByteArray("[Stampa]\r\nCopie=") + valore + "\r\n";
            if (rinomina) {
                dir.scrivi(QStringLiteral("nuovo.tmp"), dati);
                // rename puts a different file in place under the same name.
                QVERIFY(::rename(QFile::encodeName(dir.path(QStringLiteral("nuovo.tmp"))).constData(),
                            QFile::encodeName(f.terminale).constData())
                    == 0);
            } else {
                QFile w(f.terminale);
                // Opening WriteOnly truncates the file and rewrites it in place, under the same
                // name.
                QVERIFY(w.open(QIODevice::WriteOnly));
                QCOMPARE(w.write(dati), dati.size());
                w.close();
            }
            if (stessaOra) {
                // Restoring the old access and modification times, with the same size, leaves no
                // time or size difference for the second read to notice.
                const timespec ore[2] = { st.st_atim, st.st_mtim };
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(f.terminale).constData(), ore, 0), 0);
            }
            // The old and new values must differ, so a read served from stale data fails here.
            QVERIFY(prima != QLatin1String(valore));
            QCOMPARE(LeggiIni(f, QStringLiteral("Stampa"), QStringLiteral("Copie")), QLatin1String(valore));
        }
    }

    // Which file receives a key.
    void aggiornaIniScelta_data()
    {
        QTest::addColumn<QString>("comune"); // "" none, "T" = the terminal's file in other case, else a name
        QTest::addColumn<QString>("chiave");
        QTest::addColumn<int>("livello");
        QTest::addColumn<QString>("doveAtteso"); // "T" terminal's, "C" common
        // A key already in the terminal's file is written there, as is a new key at level 1. A key
        // only in the common file, or empty in the terminal's file but set in the common one, goes
        // to the common file, as does a new key at level 2 or 3.
        QTest::newRow("esiste nel terminale") << "comune.ini"
                                              << "InTutti" << 2 << "T";
        QTest::newRow("esiste solo nel comune") << "comune.ini"
                                                << "SoloComune" << 1 << "C";
        QTest::newRow("vuota nel terminale, nel comune") << "comune.ini"
                                                         << "VuotaT" << 1 << "C";
        QTest::newRow("nuova livello 1") << "comune.ini"
                                         << "Nuova" << 1 << "T";
        QTest::newRow("nuova livello 2") << "comune.ini"
                                         << "Nuova" << 2 << "C";
        QTest::newRow("nuova livello 3") << "comune.ini"
                                         << "Nuova" << 3 << "C";
        // With no common file, every key goes to the terminal's file. A common name that differs
        // from the terminal's only in case also sends the key to the terminal's file.
        QTest::newRow("nuova senza comune") << ""
                                            << "Nuova" << 2 << "T";
        QTest::newRow("comune = terminale altro caso") << "T"
                                                       << "Nuova" << 2 << "T";
    }
    void aggiornaIniScelta()
    {
        QFETCH(QString, comune);
        QFETCH(QString, chiave);
        QFETCH(int, livello);
        QFETCH(QString, doveAtteso);
        TempDir dir;
        const QByteArray datiT = "[S]\r\nInTutti=t\r\nVuotaT=\r\n";
        const QByteArray datiC = "[S]\r\nInTutti=c\r\nSoloComune=c\r\nVuotaT=c\r\n";
        FileIni f { dir.scrivi(QStringLiteral("Telvar.ini"), datiT), comune };
        if (comune == QLatin1String("T"))
            f.comune = dir.path(QStringLiteral("TELVAR.INI"));
        else if (!comune.isEmpty())
            dir.scrivi(comune, datiC);
        // The lowercase section "s" matches "[S]" in both files.
        QVERIFY(AggiornaIni(f, nullptr, QStringLiteral("s"), chiave, QStringLiteral("nuovo"), false, true, livello));
        // PercorsoComune gives the path of the common file, the one that received the key or must
        // stay untouched.
        const QString scritto = doveAtteso == QLatin1String("T") ? f.terminale : f.PercorsoComune();
        const QString intatto = doveAtteso == QLatin1String("T") ? f.PercorsoComune() : f.terminale;
        QCOMPARE(
            ProfiloIni(scritto).Valore(QStringLiteral("S"), chiave), std::optional<QString>(QStringLiteral("nuovo")));
        if (comune == QLatin1String("T"))
            QVERIFY(!QFile::exists(intatto));
        else if (!comune.isEmpty())
            QCOMPARE(Leggi(intatto), doveAtteso == QLatin1String("T") ? datiC : datiT);
    }

    void aggiornaIniCancellaEFallimenti()
    {
        TempDir dir;
        FileIni f { dir.scrivi(QStringLiteral("telvar.ini"), "[Opzioni Stampa]\r\nA=1\r\nB=2\r\n[Base]\r\nX=1\r\n"),
            QStringLiteral("comune.ini") };
        dir.scrivi(QStringLiteral("comune.ini"), "[Opzioni Stampa]\r\nC=3\r\n");
        MessaggiConsole msg(nullptr, {}, nullptr);

        // With these flags and an empty key, the whole [Opzioni Stampa] section goes from the
        // terminal's file. The copy of that section in the common file remains.
        QVERIFY(AggiornaIni(f, &msg, QStringLiteral("opzioni stampa"), {}, {}, true, true, 1, true, false));
        QCOMPARE(Leggi(f.terminale), QByteArray("[Base]\r\nX=1\r\n"));
        // Deleting a key that is in neither file still returns true, and the key "x" deletes "X"
        // regardless of case.
        QVERIFY(AggiornaIni(f, &msg, QStringLiteral("Base"), QStringLiteral("NonCe"), {}, true, true, 1, false, true));
        QVERIFY(AggiornaIni(f, &msg, QStringLiteral("Base"), QStringLiteral("x"), {}, true, true, 1, false, true));
        QCOMPARE(Leggi(f.terminale), QByteArray("[Base]\r\n"));
        // None of the three deletions shows a message.
        QVERIFY(msg.Mostrati().isEmpty());

        const QString intesta = QStringLiteral(
            "Aggiornamento del valore : 5\r\nnella sezione : Base\r\nparametro : Y\r\nNON RIUSCITO.\r\n");
        // With the seventh argument false, the missing key Y is not added. The call fails, and the
        // message ends "durante la ricerca".
        QVERIFY(
            !AggiornaIni(f, &msg, QStringLiteral("Base"), QStringLiteral("Y"), QStringLiteral("5"), true, false, 1));
        QCOMPARE(msg.Mostrati().last(), intesta + QStringLiteral("durante la ricerca"));
        // An explicit file inside a folder that does not exist gives the "(1)" update failure.
        QVERIFY(!AggiornaIni(f, &msg, QStringLiteral("Base"), QStringLiteral("Y"), QStringLiteral("5"), true, true, 1,
            false, false, dir.path(QStringLiteral("manca/telvar.ini"))));
        QCOMPARE(msg.Mostrati().last(), intesta + QStringLiteral("durante l' aggiornamento(1)"));
        // A folder named like an ini file cannot be written as a file, which gives the "(2)"
        // update failure.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cartella.ini")));
        QVERIFY(!AggiornaIni(f, &msg, QStringLiteral("Base"), QStringLiteral("Y"), QStringLiteral("5"), true, true, 1,
            false, false, dir.path(QStringLiteral("cartella.ini"))));
        QCOMPARE(msg.Mostrati().last(), intesta + QStringLiteral("durante l' aggiornamento(2)"));
        // Not asked to show: nothing shown.
        const auto n = msg.Mostrati().size();
        // With the fifth argument false, the failure returns false and adds nothing to the
        // messages.
        QVERIFY(
            !AggiornaIni(f, &msg, QStringLiteral("Base"), QStringLiteral("Y"), QStringLiteral("5"), false, false, 1));
        QCOMPARE(msg.Mostrati().size(), n);
    }

    // The form writes its folder back with failures not shown: a value the file cannot hold is
    // still not written folded, and its messages say why.
    void aggiornaIniNonRappresentabile()
    {
        TempDir dir;
        const QByteArray terminale("[Base]\r\nDirRiBa=/srv/citt\xE0\r\n");
        FileIni f { dir.scrivi(QStringLiteral("telvar.ini"), terminale), QString() };
        MessaggiConsole msg(nullptr, {}, nullptr);
        // "Ł" and "ź" are not in Windows-1252. The call returns false, the file keeps its old
        // bytes, and one message names the value, the key and the file.
        QVERIFY(!AggiornaIni(f, &msg, QStringLiteral("Base"), QStringLiteral("DirRiBa"), QStringLiteral("/srv/Łódź")));
        QCOMPARE(Leggi(f.terminale), terminale);
        QCOMPARE(msg.Mostrati(),
            QStringList({ QStringLiteral("Il valore \"/srv/Łódź\" di DirRiBa non è stato scritto in %1: la codifica "
                                         "del file (Windows-1252) non può contenerne i caratteri. Resta il valore "
                                         "precedente.")
                              .arg(f.terminale) }));
        // "ò" fits in Windows-1252 and is written as byte 0xF2 in place of the old value.
        QVERIFY(AggiornaIni(f, &msg, QStringLiteral("Base"), QStringLiteral("DirRiBa"), QStringLiteral("/srv/però")));
        QCOMPARE(Leggi(f.terminale), QByteArray("[Base]\r\nDirRiBa=/srv/per\xF2\r\n"));
    }

    void leggiPersonal()
    {
        MenuProva menu;
        // LeggPersonal reads the menu key "Personal.<form>.§<name>", built from the form and name
        // it is given.
        menu.valori.insert(QStringLiteral("Personal.Riba.§IndirRiba"), QStringLiteral("3"));
        // This stored value is not returned: LeggiPersonal gives back the default "N" instead.
        menu.valori.insert(QStringLiteral("Personal.Distinta.§StaCUPCIG"), QStringLiteral("§ç~$!^"));
        // A stored empty value is returned as empty, and the default "d" is not used.
        menu.valori.insert(QStringLiteral("Personal.Tutti.§Massimizzato"), QString());
        QCOMPARE(LeggiPersonal(menu, QStringLiteral("Riba"), QStringLiteral("IndirRiba"), QStringLiteral("x")),
            QStringLiteral("3"));
        QCOMPARE(LeggiPersonal(menu, QStringLiteral("Distinta"), QStringLiteral("StaCUPCIG"), QStringLiteral("N")),
            QStringLiteral("N"));
        QCOMPARE(LeggiPersonal(menu, QStringLiteral("Tutti"), QStringLiteral("Massimizzato"), QStringLiteral("d")),
            QString());
    }
};

QTEST_GUILESS_MAIN(TstIni)
#include "tst_ini.moc"
