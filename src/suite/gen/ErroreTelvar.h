#pragma once
#include <QString>
#include <exception>
#include <string>

// The "current error" of the suite: a number, a description and a source.
// Every procedure that can fail throws it; handlers catch it and report it.
class ErroreTelvar : public std::exception {
public:
    ErroreTelvar(long numero, QString descrizione, QString sorgente = {});

    long Numero() const { return m_numero; }
    const QString& Descrizione() const { return m_descrizione; }
    const QString& Sorgente() const { return m_sorgente; }
    const char* what() const noexcept override { return m_what.c_str(); }

    // Inside a catch block: the exception being handled, as an ErroreTelvar
    // (a std::exception becomes number 0 with its what(); anything else "Errore sconosciuto").
    // Outside a catch block: number 0 with an empty description.
    static ErroreTelvar Corrente();

private:
    long m_numero;
    QString m_descrizione;
    QString m_sorgente;
    std::string m_what;
};
