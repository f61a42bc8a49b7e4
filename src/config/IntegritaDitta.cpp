/*
 * Runs the checks due before a run that writes and numbers, and offers a repair when the company
 * file turns out to be damaged. ControllaDatabaseDitta calls the database's integrity check, then
 * the count comparison, and turns any exception into false. Only an error numbered
 * ErrDb::NonUnDatabase goes on to OffriRecupero. Every other error gets the standard error window
 * with prefisso.
 */
#include "IntegritaDitta.h"

#include "Database.h"
#include "ErroreTelvar.h"
#include "Gen.h"
#include "Messaggi.h"

bool ControllaDatabaseDitta(Database& db, const QString& connessione, Messaggi& msg, const QString& tabella,
    const QString& condizione, const QString& prefisso)
{
    // Any exception from either check, of any type, ends in the catch below, so the caller only
    // ever sees true or false.
    try {
        db.ControllaIntegrita(connessione);
        db.ConfrontaConteggio(connessione, tabella, condizione);
        return true;
    } catch (...) {
        // catch (...) gives no exception object, so the number and description are read back
        // through ErroreTelvar::Corrente.
        const ErroreTelvar e = ErroreTelvar::Corrente();
        if (e.Numero() != ErrDb::NonUnDatabase) {
            msg.MsgErrfrm({}, {}, prefisso);
            return false;
        }
        OffriRecupero(db, connessione, msg, prefisso, e);
        return false;
    }
}

void OffriRecupero(
    Database& db, const QString& connessione, Messaggi& msg, const QString& prefisso, const ErroreTelvar& e)
{
    // The repair is never the default: a run without an operator only reports.
    const QString file = db.FileDatabase(connessione);
    const int scelta = msg.msgCom(Gen::TestoErrore(prefisso, e.Numero(), e.Descrizione(), {})
            + QStringLiteral("\nIl file non è stato scritto e nessuna scadenza è stata numerata.")
            + QStringLiteral("\nVuoi tentare di recuperarlo"),
        QStringLiteral("&Recupera"), QStringLiteral("&Annulla"), {}, {}, 80, true, 600, {}, 2);
    // Choice 1 is the first button, Recupera. An empty file path leaves nothing to repair, so the
    // method returns without a second message.
    if (scelta != 1 || file.isEmpty())
        return;
    // Zero from RiparaDatabase is success. Any other value is shown to the operator as the error
    // number.
    const int esito = Gen::RiparaDatabase(file);
    if (esito == 0)
        msg.msgCom(QStringLiteral("Database recuperato: ripetere l'elaborazione."));
    else
        msg.msgCom(QStringLiteral("Recupero del database non riuscito (errore %1).").arg(esito)
            + QStringLiteral("\nIl file danneggiato è rimasto com'era."));
}
