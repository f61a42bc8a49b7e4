#include "AvvioQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace AvvioQt {

namespace {
    // Kept for the exit handler, which may run after Qt is gone.
    char g_runtime[512] = {};

    void RimuoviCartellaRuntime()
    {
        if (!g_runtime[0])
            return;
        // Only empty folders go: another program of the user may still be using it.
        char telvar[sizeof g_runtime + 16];
        std::snprintf(telvar, sizeof telvar, "%s/telvar", g_runtime);
        ::rmdir(telvar);
        ::rmdir(g_runtime);
    }
} // namespace

void PreparaCartellaRuntime()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    QByteArray base = qgetenv("TMPDIR");
    if (!base.startsWith('/'))
        base = "/tmp";
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    const QByteArray dir = base + "/telvar-runtime-" + QByteArray::number(::getuid());
    if (size_t(dir.size()) >= sizeof g_runtime)
        return;
    // Ours, a real folder, closed to others: anything else is left alone and Qt chooses.
    const bool creata = ::mkdir(dir.constData(), 0700) == 0;
    struct stat st { };
    if ((!creata && errno != EEXIST) || ::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::getuid() || (st.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", dir);
    std::snprintf(g_runtime, sizeof g_runtime, "%s", dir.constData());
    static bool registrata = false;
    if (!registrata) {
        registrata = true;
        std::atexit(RimuoviCartellaRuntime);
    }
}

bool CaricaTraduzioniQt()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The program speaks Italian whatever the system's language.
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    auto* qt = new QTranslator(app);
    if (!qt->load(
            italiano, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace AvvioQt
