#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The private CUPS server of the test script (scripts/services/cups.sh): its capture backend
// saves each job a queue receives as job-N.opts (arguments and options) and job-N.data (the
// document, written last), in TELVAR_CUPS_CAPTURE. Other tests print on the same queues at the
// same time, so a test notes the jobs there before it prints and picks its own among the new ones.

// Empty when the server runs; else why the test cannot print.
QString mancaCups();
QString cartellaCups();
// The jobs saved so far ("job-N" names).
QStringList lavoriCups();
// Waits (up to 30 s) for a job, not among prima, that scelta accepts; returns its path without the
// extension ("…/job-N"), empty when none came.
QString attendiLavoroCups(
    const QStringList& prima, const std::function<bool(const QByteArray& opts, const QByteArray& dati)>& scelta);
// The same for the job of that title.
QString attendiLavoroCups(const QStringList& prima, const QString& titolo);
// A job's options: its lines "name=value", and each CUPS option as "opt:name".
QHash<QString, QString> opzioniLavoroCups(const QString& lavoro);
QByteArray leggiFile(const QString& percorso);
