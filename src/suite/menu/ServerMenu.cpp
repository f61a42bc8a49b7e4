/*
 * Plays the menu's side of the link: it listens on the menu's socket, accepts a channel for each
 * connecting program, and answers requests from in-memory launch data, a values store and optional
 * callbacks. Each accepted channel becomes a Satellite entry, which is marked registered by
 * "Connetti" and removed when the channel disconnects. Servi dispatches on the lowercased op name.
 * For "inoltracomando", the reply is deferred while InviaComando forwards an "EseguiComando" to
 * the most recently connected registered program and relays its answer back. Avvia must run before
 * any program can connect.
 */
#include "ServerMenu.h"

#include "CanaleMenu.h"
#include "ErroreTelvar.h"
#include "Gen.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

ServerMenu::ServerMenu(QObject* parent)
    : QObject(parent)
{
}

ServerMenu::~ServerMenu()
{
    for (auto& s : m_satelliti)
        delete s.canale;
}

void ServerMenu::Avvia(const QString& idMenu)
{
    const QString percorso = PercorsoCanaleMenu(idMenu);
    // A successful connection means a live menu already owns the path. The probe socket is closed
    // before the error is thrown.
    if (SocketUnix* prova = SocketUnix::Connetti(percorso)) {
        delete prova;
        throw ErroreTelvar(5, QStringLiteral("Un menu con identificativo \"%1\" è già in esecuzione").arg(idMenu),
            QStringLiteral("MenuLink"));
    }
    // Nobody answers there: the file is what a menu that ended badly left behind.
    QFile::remove(percorso);
    m_server = new AscoltoUnix(this);
    QString errore;
    if (!m_server->Ascolta(percorso, &errore))
        throw ErroreTelvar(5, QStringLiteral("Canale del menu non aperto: %1").arg(errore), QStringLiteral("MenuLink"));
    m_idMenu = idMenu;
    connect(m_server, &AscoltoUnix::NuovoCollegamento, this, &ServerMenu::NuovoCollegamento);
}

void ServerMenu::NuovoCollegamento(SocketUnix* socket)
{
    auto* canale = new CanaleMenu(socket, this);
    // A channel whose peer belongs to another user is not connected, so it is discarded without
    // being listed.
    if (!canale->Connesso()) {
        canale->deleteLater();
        return;
    }
    // The entry starts unregistered, because the program's keys only arrive with its "Connetti"
    // request.
    m_satelliti.append({ canale, {}, {}, false });
    canale->ImpostaGestore([this, canale](const QString& op, const QVariantList& args) {
        // Counts each request taken from a channel. A "Letture" batch counts once, because its
        // inner reads call Servi directly.
        ++m_servite;
        return Servi(canale, op, args);
    });
    // A registered program is announced as gone before its entry is removed. The channel is freed
    // with deleteLater because the signal comes from the channel itself.
    connect(canale, &CanaleMenu::Disconnesso, this, [this, canale] {
        for (int i = 0; i < m_satelliti.size(); ++i) {
            if (m_satelliti[i].canale == canale) {
                if (m_satelliti[i].registrato)
                    emit Scollegato(m_satelliti[i].chiave);
                m_satelliti.removeAt(i);
                break;
            }
        }
        canale->deleteLater();
    });
}

ServerMenu::Satellite* ServerMenu::Trova(CanaleMenu* canale)
{
    // The returned pointer points into m_satelliti, so it is valid only until the list gains or
    // loses an entry.
    for (auto& s : m_satelliti)
        if (s.canale == canale)
            return &s;
    return nullptr;
}

void ServerMenu::Registra(const QString& riga)
{
    m_registro.append(riga);
    emit Registrato(riga);
}

QStringList ServerMenu::Collegati() const
{
    QStringList l;
    for (const auto& s : m_satelliti)
        if (s.registrato && s.canale)
            l.append(s.chiave);
    return l;
}

QVariant ServerMenu::Servi(CanaleMenu* canale, const QString& op, const QVariantList& args)
{
    const auto testo = [&args](int i) { return args.value(i).toString(); };
    const QString o = op.toLower();
    if (o == QLatin1String("connetti")) {
        Satellite* s = Trova(canale);
        s->chiave = testo(1);
        s->chiaveSec = testo(2);
        s->registrato = true;
        Registra(QStringLiteral("Connetti %1 %2 %3").arg(testo(0), testo(1), testo(2)));
        emit Collegato(s->chiave, s->chiaveSec);
        return true;
    }
    if (o == QLatin1String("disconnetti")) {
        Satellite* s = Trova(canale);
        Registra(QStringLiteral("Disconnetti %1").arg(s->chiave));
        if (s->registrato) {
            s->registrato = false;
            emit Scollegato(s->chiave);
        }
        return true;
    }
    if (o == QLatin1String("leggivalore")) {
        const QString nome = testo(0);
        // The whole name, with its SQL and column list, goes to queryMenu when that callback is
        // set. Without it, the caller's default is echoed back.
        if (nome.startsWith(QLatin1String("GetParamDbMenu"), Qt::CaseInsensitive))
            return queryMenu ? queryMenu(nome) : QVariant(testo(1));
        // Stored values take priority. "MenuProcId" falls back to this process's id, and any other
        // name returns the default the caller sent.
        if (const auto v = m_valori.Valore(nome))
            return *v;
        if (nome.compare(QLatin1String("MenuProcId"), Qt::CaseInsensitive) == 0)
            return QString::number(QCoreApplication::applicationPid());
        return testo(1);
    }
    // When offreLetture is false, "letture" falls through to the final 438 error, which is what
    // makes MenuLinkSocket stop asking for batches.
    if (o == QLatin1String("letture") && offreLetture) {
        // Many reads in one request: each answered as its single request, {true, result} or
        // {false, error number, text}. Only reads: nothing here changes the menu.
        static const QStringList letture { QStringLiteral("leggivalore"), QStringLiteral("datilancio"),
            QStringLiteral("percorsoini"), QStringLiteral("datalavoro"), QStringLiteral("terminale") };
        QVariantList risposte;
        for (const QVariant& v : args.value(0).toList()) {
            const QVariantList lettura = v.toList();
            const QString sub = lettura.value(0).toString();
            // An op outside the read list gets error 438 in its own slot instead of failing the
            // batch, so the answer positions still match the requests.
            if (!letture.contains(sub.toLower())) {
                risposte.append(QVariant(
                    QVariantList { false, 438, QStringLiteral("Operazione non disponibile in Letture: %1").arg(sub) }));
                continue;
            }
            try {
                // Recursing on the same channel answers each read exactly as its single request
                // would. An error is captured in its slot and does not stop the rest of the batch.
                risposte.append(QVariant(QVariantList { true, Servi(canale, sub, lettura.value(1).toList()) }));
            } catch (const ErroreTelvar& e) {
                risposte.append(QVariant(QVariantList { false, qint64(e.Numero()), e.Descrizione() }));
            }
        }
        return risposte;
    }
    if (o == QLatin1String("scrivivalore")) {
        m_valori.Imposta(testo(0), testo(1));
        // Each write is saved to the store immediately, one value at a time.
        m_valori.Salva();
        Registra(QStringLiteral("ScriviValore %1").arg(testo(0)));
        return true;
    }
    if (o == QLatin1String("datilancio"))
        return QVariantList { datiLancio.osParam, datiLancio.osChiLancia, datiLancio.osKeySecLancia,
            datiLancio.osParamLancia, datiLancio.osTipoForm };
    if (o == QLatin1String("percorsoini"))
        return percorsoIni;
    if (o == QLatin1String("datalavoro"))
        return dataLavoro.toString(Qt::ISODate);
    if (o == QLatin1String("terminale"))
        return terminale;
    if (o == QLatin1String("mostramenu")) {
        Registra(QStringLiteral("MostraMenu %1").arg(testo(0)));
        emit MenuRichiesto();
        return true;
    }
    if (o == QLatin1String("lanciaprogramma")) {
        Registra(QStringLiteral("LanciaProgramma %1 %2 %3").arg(testo(0), testo(1), testo(2)));
        return true;
    }
    if (o == QLatin1String("aggiungipassaa")) {
        passaA.append(QStringLiteral("%1|%2|%3").arg(testo(0), testo(1), testo(2)));
        Registra(QStringLiteral("AggiungiPassaA %1|%2|%3").arg(testo(0), testo(1), testo(2)));
        return true;
    }
    if (o == QLatin1String("attivachiave") || o == QLatin1String("rilasciachiave")) {
        Registra(QStringLiteral("%1 %2").arg(op, testo(0)));
        return true;
    }
    if (o == QLatin1String("inviacomando")) {
        const QString comando = testo(0);
        if (comando.compare(QLatin1String("MsgBox"), Qt::CaseInsensitive) == 0) {
            Registra(QStringLiteral("MsgBox %1").arg(testo(2)));
            emit Messaggio(testo(2));
            return QString();
        }
        if (comando.compare(QLatin1String("TastiCtrl"), Qt::CaseInsensitive) == 0) {
            // "1": the menu used the key; "D..."/"N...": text for the active box. Default: not used.
            return m_valori.Valore(QStringLiteral("TastiCtrl.") + testo(2)).value_or(QStringLiteral("0"));
        }
        Registra(QStringLiteral("InviaComando %1").arg(comando));
        return QString();
    }
    if (o == QLatin1String("inoltracomando")) {
        // From "telvar-menu send": command, parameter, secondary key, program key and, optionally,
        // the launch parameters of a new launch of the same program (read by "attiva").
        if (args.size() > 4 && !args.at(4).isNull()) {
            // The form name (the F parameter) of the current launch is carried over when the new
            // parameter text names none.
            const QString forma = Gen::EstraiParametro(datiLancio.osParam, QLatin1Char('F'));
            datiLancio.osParam = testo(4);
            if (Gen::EstraiParametro(datiLancio.osParam, QLatin1Char('F')).isEmpty() && !forma.isEmpty())
                datiLancio.osParam += QLatin1Char(' ') + Gen::ComponiParametro(QLatin1Char('F'), forma);
        }
        // Rinvia marks the request to be answered later, so returning {} sends nothing now. The
        // callback answers by id, and the QPointer skips the reply if the requesting program has
        // gone in the meantime.
        const qint64 id = canale->Rinvia();
        QPointer<CanaleMenu> richiedente(canale);
        InviaComando(testo(0), args.value(1), testo(2), testo(3), [richiedente, id](bool ok, const QVariant& r) {
            if (!richiedente)
                return;
            if (ok)
                richiedente->Rispondi(id, r);
            else
                richiedente->RispondiErrore(id, 5, r.toString());
        });
        return {};
    }
    throw ErroreTelvar(438, QStringLiteral("Operazione non disponibile: %1").arg(op), QStringLiteral("MenuLink"));
}

void ServerMenu::InviaComando(const QString& comando, const QVariant& param, const QString& keySec,
    const QString& chiave, std::function<void(bool, const QVariant&)> fatto)
{
    CanaleMenu* destinatario = nullptr;
    // Searching from the end picks the most recently connected registered program. An empty chiave
    // matches any program, and keys are compared case-insensitively.
    for (auto it = m_satelliti.crbegin(); it != m_satelliti.crend(); ++it) {
        if (it->registrato && it->canale && it->canale->Connesso()
            && (chiave.isEmpty() || it->chiave.compare(chiave, Qt::CaseInsensitive) == 0)) {
            destinatario = it->canale;
            break;
        }
    }
    if (!destinatario) {
        fatto(false,
            QStringLiteral("Nessun programma collegato al menu%1")
                .arg(chiave.isEmpty() ? QString() : QStringLiteral(" con chiave ") + chiave));
        return;
    }
    // A program that ends while answering still answers first; if it goes, say so.
    auto risposto = std::make_shared<bool>(false);
    auto esito = std::make_shared<std::function<void(bool, const QVariant&)>>(std::move(fatto));
    QPointer<CanaleMenu> c(destinatario);
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(destinatario, &CanaleMenu::Disconnesso, this, [risposto, esito, conn] {
        QObject::disconnect(*conn);
        if (!*risposto) {
            *risposto = true;
            (*esito)(false, QStringLiteral("Il programma si è scollegato senza rispondere"));
        }
    });
    // If sending throws, the signal is detached and the failure is reported to fatto before this
    // function returns.
    try {
        destinatario->ChiamaAsincrona(QStringLiteral("EseguiComando"), { m_idMenu, keySec, comando, param },
            [risposto, esito, conn](bool ok, const QVariant& r) {
                QObject::disconnect(*conn);
                if (*risposto)
                    return;
                *risposto = true;
                (*esito)(ok, r);
            });
    } catch (const ErroreTelvar& e) {
        QObject::disconnect(*conn);
        (*esito)(false, e.Descrizione());
    }
}

QVariant ServerMenu::InviaComandoEAttendi(
    const QString& comando, const QVariant& param, const QString& keySec, const QString& chiave, int attesaMs)
{
    // The state is shared with the callback because fatto can run after a timeout has ended this
    // call. The QPointer turns null once the local loop is destroyed, so a late reply never
    // touches it.
    struct Stato {
        bool finito = false, riuscito = false;
        QVariant risposta;
        QPointer<QEventLoop> ciclo;
    };
    auto stato = std::make_shared<Stato>();
    QEventLoop ciclo;
    stato->ciclo = &ciclo;
    InviaComando(comando, param, keySec, chiave, [stato](bool ok, const QVariant& r) {
        stato->finito = true;
        stato->riuscito = ok;
        stato->risposta = r;
        if (stato->ciclo)
            stato->ciclo->quit();
    });
    // fatto may already have run synchronously, when no program matched or sending failed. In that
    // case the loop is never entered.
    if (!stato->finito) {
        // The timer's context is the loop, so the quit is dropped if the loop is destroyed first.
        QTimer::singleShot(attesaMs, &ciclo, &QEventLoop::quit);
        ciclo.exec();
    }
    const bool finito = stato->finito, riuscito = stato->riuscito;
    const QVariant risposta = stato->risposta;
    if (!finito)
        throw ErroreTelvar(5, QStringLiteral("Nessuna risposta a \"%1\"").arg(comando), QStringLiteral("MenuLink"));
    if (!riuscito)
        throw ErroreTelvar(5, risposta.toString(), QStringLiteral("MenuLink"));
    return risposta;
}
