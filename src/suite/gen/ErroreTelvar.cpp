/*
 * Holds a numbered error with description and source, and turns whatever exception is being
 * handled into one.
 */
#include "ErroreTelvar.h"

ErroreTelvar::ErroreTelvar(long numero, QString descrizione, QString sorgente)
    : m_numero(numero)
    , m_descrizione(std::move(descrizione))
    , m_sorgente(std::move(sorgente))
{
    // Built once here, so what() returns a pointer that stays valid for the object's life.
    m_what = (QStringLiteral("Errore(%1): ").arg(m_numero) + m_descrizione).toStdString();
}

ErroreTelvar ErroreTelvar::Corrente()
{
    const std::exception_ptr corrente = std::current_exception();
    if (!corrente)
        return ErroreTelvar(0, {});
    try {
        // Rethrowing is the only way to learn the dynamic type of the stored exception; the catch
        // clauses then pick the conversion.
        std::rethrow_exception(corrente);
    } catch (const ErroreTelvar& e) {
        return e;
    } catch (const std::exception& e) {
        return ErroreTelvar(0, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return ErroreTelvar(0, QStringLiteral("Errore sconosciuto"));
    }
}
