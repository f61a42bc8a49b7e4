#pragma once
#include <QString>
#include <memory>

class QIODevice;
class QTemporaryFile;

// An output file written under a temporary name in its own folder and given its final name
// only on Pubblica: until then an earlier file of that name stays as it was. Each file kind of
// the run (fixed-width CBI, XML) writes into Dispositivo(); the run decides when to publish.
// Failures throw ErroreTelvar (75) naming the file.
class FileProvvisorio {
public:
    explicit FileProvvisorio(QString finale);
    ~FileProvvisorio(); // removes the temporary file unless published or kept
    FileProvvisorio(const FileProvvisorio&) = delete;
    FileProvvisorio& operator=(const FileProvvisorio&) = delete;

    void Apri();
    QIODevice* Dispositivo() const;
    void Scrivi(const QByteArray& dati);
    // Flushes and syncs the whole content to the disk under the temporary name.
    void Sincronizza();
    // Renames the temporary file over the final name and syncs the folder.
    void Pubblica();
    // Removes the temporary file (nothing of the run stays).
    void Annulla();
    // Closes and leaves the temporary file where it is (its numbering is committed: the next run
    // gives it its name).
    void Trattieni();

    const QString& Finale() const { return m_finale; }
    const QString& Temporaneo() const { return m_temp; }

    // Renames da over a, syncing the folder: the step Pubblica and a recovery share.
    static void Rinomina(const QString& da, const QString& a);

private:
    QString m_finale;
    QString m_temp;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_scritti = 0; // bytes handed to the file
    qint64 m_avviati = 0; // bytes whose write-back to the disk has been started
};
