#pragma once
#include <QList>
#include <QString>
#include <QStringList>

struct ContestoStampa;
class OpzSta;

// The printers of the machine, from the CUPS server (CUPS_SERVER or the local one).
// Names are the queue names; the "port" of a printer is its device URI.
namespace Stampanti {

struct InfoStampante {
    QString nome;
    QString porta; // device URI
    QString driver; // make and model
    bool predefinita = false;
};

// A tray or a paper of a printer: the number stored in the options (1-based position for
// trays, the paper code for papers), the printer's own name and its description.
struct Voce {
    int numero = 0;
    QString nome;
    QString descrizione;
};

// Printers of other terminal sessions are left out.
QList<InfoStampante> Elenco(const ContestoStampa& ctx);
void ElencoStampanti(const ContestoStampa& ctx, QStringList& nomi, QStringList& porte);
// The port of a printer (empty when unknown); driver out.
QString PortaStampante(const ContestoStampa& ctx, const QString& nome, QString& driver);
// The system's default printer: its name when listed (else empty and the name in nonElencata), and port.
bool StampantePredefinita(const ContestoStampa& ctx, QString& nome, QString& nonElencata, QString& porta);
// The queue a printer job of these options goes to: the options' printer when the server lists
// it (else its name in nonDisponibile), else the program's current printer, else the server's
// default queue; empty when there is none.
QString StampanteDelLavoro(const ContestoStampa& ctx, const OpzSta& opz, QString* nonDisponibile = nullptr);
// The text after "Stampante attuale:": the destination and, for the printer, where the jobs
// really go (the queue, the automatic PDF, or the PDF file kept when there is no printer).
QString DescrStampanteAttuale(const ContestoStampa& ctx, const OpzSta& opz);
// Points the program's current printer back at the default, only when it was switched.
void RipristinaStampantePredefinita(ContestoStampa& ctx);
// The reason why no printer can be used, or empty ("nessun server CUPS...").
QString DiagnosiServer();

QList<Voce> Cassetti(const QString& stampante);
QList<Voce> FormatiCarta(const QString& stampante);
// The printer's name of tray n (1-based), empty when there is none.
QString NomeCassetto(const QString& stampante, int numero);
// The papers of a printer and the one it uses when none is asked (its PPD or IPP default);
// false when the printer cannot be asked (unknown queue, no description and no IPP answer).
bool InfoCarta(const QString& stampante, QList<Voce>& formati, QString& attuale);

// Terminal-session names.
QString SuffissoSessione(const ContestoStampa& ctx, int sessione);
QString NomeStampanteSessione(const ContestoStampa& ctx, const QString& nome);
QString NomeStampanteModello(const ContestoStampa& ctx, const QString& nome);
bool StampanteAltraSessione(const ContestoStampa& ctx, const QString& nome, int sessione);

// Lookup of a printer by name into the options (reload: re-read the form's section first).
bool CercaStampante(ContestoStampa& ctx, QString& nome, OpzSta& opz, bool ricarica);
// Makes the options' printer the program's current printer (never the user's system default).
bool ImpostaStampante(ContestoStampa& ctx, OpzSta& opz, bool mostraMessaggio);

} // namespace Stampanti
