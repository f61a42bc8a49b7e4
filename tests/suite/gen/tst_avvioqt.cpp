// What the programs do around their Qt application: Qt's own texts in Italian, and a private
// runtime folder when the session has none (no warning, nothing left behind).
#include "AvvioQt.h"
#include "Screenshot.h"
#include "TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <memory>

namespace {
// Returns the action texts as a user reads them. Separators are skipped, & mnemonic markers are
// removed and the shortcut after the tab is cut off, so "&Copia\tCtrl+C" becomes "Copia".
QStringList testi(const QList<QAction*>& azioni)
{
    QStringList r;
    for (const QAction* a : azioni)
        if (!a->isSeparator())
            r << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    return r;
}
} // namespace

class TstAvvioQt : public QObject {
    Q_OBJECT
private slots:
    // Every later check expects Italian texts, so the class stops here when the Qt translations
    // cannot be loaded. The message names the package that supplies qt_it.qm.
    void initTestCase() { QVERIFY2(AvvioQt::CaricaTraduzioniQt(), "qt_it.qm (package qt6-translations-l10n)"); }

    // The text fields' context menu.
    void menuDeiCampi()
    {
        QLineEdit campo(QStringLiteral("testo"));
        // createStandardContextMenu hands the menu to the caller, and unique_ptr deletes it at the
        // end.
        std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
        const QStringList voci = testi(menu->actions());
        for (const char* v : { "Annulla", "Rifai", "Taglia", "Copia", "Incolla", "Elimina", "Seleziona tutto" })
            QVERIFY2(voci.contains(QString::fromUtf8(v)), qPrintable(voci.join(QLatin1String(", "))));
    }

    // The file dialog of "Cambia" and of the save panel (Qt's own, not the desktop's).
    void finestraFile()
    {
        TempDir dir;
        QFileDialog d(nullptr, QStringLiteral("Nome file"), dir.path());
        // Forces Qt's widget dialog, whose labels come from Qt's translations rather than from the
        // desktop.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.show();
        // The children's visibility only counts once the window is shown, so hidden labels and
        // buttons are left out.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QStringList scritte;
        for (const QLabel* l : d.findChildren<QLabel*>())
            if (l->isVisible())
                scritte << l->text().remove(QLatin1Char('&'));
        for (const QAbstractButton* b : d.findChildren<QAbstractButton*>())
            if (b->isVisible())
                scritte << b->text().remove(QLatin1Char('&'));
        for (const char* t : { "Cerca in:", "Nome del file:", "Salva", "Annulla" })
            QVERIFY2(scritte.contains(QString::fromUtf8(t)), qPrintable(scritte.join(QLatin1String(" | "))));
        // The English texts must be absent too, so the test cannot pass with both languages
        // showing.
        QVERIFY(!scritte.contains(QStringLiteral("Look in:")) && !scritte.contains(QStringLiteral("Cancel")));
        salvaSchermata(&d, QStringLiteral("QFileDialog-italiano"));
    }

    // Started without XDG_RUNTIME_DIR (cron, su, ssh): no warning of Qt's, no folder left behind.
    void senzaCartellaRuntime_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<QStringList>("argomenti");
        QTest::newRow("telvar-cbi") << QStringLiteral(TELVAR_CBI)
                                    << QStringList { QStringLiteral("check"), QStringLiteral("/manca/file.seq") };
        QTest::newRow("telvar-menu send") << QStringLiteral(TELVAR_MENU)
                                          << QStringList { QStringLiteral("send"), QStringLiteral("--id"),
                                                 QStringLiteral("nessuno"), QStringLiteral("esiste") };
        QTest::newRow("telvar-effetti") << QStringLiteral(TELVAR_EFFETTI)
                                        << QStringList { QStringLiteral("--non-interattivo"),
                                               QStringLiteral("/M:nessuno"), QStringLiteral("/P:46"),
                                               QStringLiteral("/F:FrmStaRiBa") };
    }
    // Each row starts a program without XDG_RUNTIME_DIR, with TMPDIR and the working directory set
    // to a fresh folder and the offscreen platform. Its stderr must not mention the variable or a
    // "runtime-" folder, yet must be non-empty, since the arguments name things that do not exist.
    // The folder must end up empty, hidden and system entries included.
    void senzaCartellaRuntime()
    {
        QFETCH(QString, programma);
        QFETCH(QStringList, argomenti);
        TempDir tmp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        // With the working directory also pointing at tmp, anything the program writes relative to
        // it is caught by the emptiness check.
        p.setWorkingDirectory(tmp.path());
        p.start(programma, argomenti);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(!err.contains(QStringLiteral("XDG_RUNTIME_DIR")) && !err.contains(QStringLiteral("runtime-")),
            qPrintable(err));
        QVERIFY2(!err.isEmpty(), "the program ran and said why it stopped");
        const QStringList resto
            = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        QVERIFY2(resto.isEmpty(), qPrintable(resto.join(QLatin1String(", "))));
    }
};

// QTEST_MAIN rather than the GUI-less variant, because the menu and the file dialog need a
// QApplication.
QTEST_MAIN(TstAvvioQt)
#include "tst_avvioqt.moc"
