/*
 * Connects a print context to the run's initialisation files and menu link. CollegaIni sets the
 * context's file readers, and CreaContestoStampa builds a new context around those readers. The
 * print-in-progress window factory set by RegistraFinestraInCorso is copied into each context when
 * it is created, so it must be registered before the contexts that should use it.
 */
#include "CollegaIni.h"

#include "ContestoStampa.h"
#include "Gen.h"
#include "IniFile.h"
#include "MenuLink.h"

namespace {
std::function<std::shared_ptr<FinestraStampaInCorso>()>& creaFinestra()
{
    // Function-local static, built on first use, so registering the factory does not depend on the
    // order in which globals are initialised.
    static std::function<std::shared_ptr<FinestraStampaInCorso>()> f;
    return f;
}
} // namespace

void RegistraFinestraInCorso(std::function<std::shared_ptr<FinestraStampaInCorso>()> crea)
{
    creaFinestra() = std::move(crea);
}

void CollegaIni(ContestoStampa& ctx, const FileIni& file, MenuLink* menu)
{
    // The FileIni is captured by value, so the reader keeps working after the caller's object is
    // gone.
    ctx.LeggiIni = [file](const QString& sezione, const QString& chiave, const QString& predefinito, QString& valore) {
        return LeggiIni(file, sezione, chiave, predefinito, valore).toInt();
    };
    ctx.fileIni = file.terminale;
    ctx.fileIniComune = file.PercorsoComune();
    // Without a menu, the context's menu and LeggiPersonal stay as they were.
    if (menu) {
        ctx.menu = menu;
        ctx.LeggiPersonal = [menu](const QString& gruppo, const QString& chiave, const QString& predefinito) {
            return LeggiPersonal(*menu, gruppo, chiave, predefinito);
        };
    }
}

std::unique_ptr<ContestoStampa> CreaContestoStampa(
    MenuLink* menu, Messaggi* messaggi, const FileIni& file, const QString& dirImmagini, const QString& chiaveProgramma)
{
    auto ctx = std::make_unique<ContestoStampa>();
    ctx->menu = menu;
    ctx->messaggi = messaggi;
    CollegaIni(*ctx, file, menu);
    ctx->dirImmagini = dirImmagini;
    ctx->prefissoLavoro = Gen::PrefissoLavoro();
    ctx->chiaveProgramma = chiaveProgramma;
    ctx->CreaFinestraInCorso = creaFinestra();
    return ctx;
}
