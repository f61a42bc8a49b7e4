/*
 * Builds a fresh connection state from the start-up parameters and opens the company database
 * through a ConnessioneDb. Only when that open succeeds are the company defaults computed and
 * esito set to 0. Every early return keeps esito at -1, but the connection state stays attached to
 * the result.
 */
#include "AvvioDatabase.h"

EsitoAvvioDb AvviaDatabaseDitta(const ParametriAvvioDb& p, MenuLink& menu, Messaggi& messaggi,
    FinestraConnessione* finestra, std::function<void()> chiusura)
{
    EsitoAvvioDb r;
    r.connessione = std::make_shared<StatoConnessione>();
    StatoConnessione& c = *r.connessione;
    c.ogDatabase = std::make_shared<Database>();
    c.osNomeDb = p.nomeDb;
    c.osConnectDb = p.connectDb;
    c.fileIni.terminale = p.fileIniTerminale;
    c.osParametroI = p.parametroI;
    c.percorsi = p.percorsi;
    // The connection's own failures first drop both direct connections held in the state, then run
    // the caller's closing callback when one was given.
    ConnessioneDb conn(c, menu, messaggi, finestra, [&c, chiusura] {
        c.ogDaoDitta.reset();
        c.ogDaoMenu.reset();
        if (chiusura)
            chiusura();
    });
    // 7
    if (conn.ApriDatabaseAvvio(QStringLiteral("telvar.ini"), p.percorsi.fileInstallazione) != 0)
        return r;
    // ApriDb reports failures it handled itself as an empty string or an "Err: n" string instead
    // of throwing. Both count as failure here, without a further message.
    if (Gen::Vuoto(c.osConnessione) || c.osConnessione.left(4).compare(QLatin1String("Err:"), Qt::CaseInsensitive) == 0)
        return r;
    // 8
    r.ditta = std::make_shared<DatiDitta>(
        ImpostaDefaultDitta(menu, *c.ogDatabase, c.osConnessione, c.fileIni, c.osSepDec, &conn));
    r.esito = 0;
    return r;
}
