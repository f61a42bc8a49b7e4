/*
 * Keeps the values file as its list of lines plus two maps keyed by lower-case name: one to the
 * value and one to the line index. Because of this, Salva writes back every line it did not
 * change. Carica fills all three and finds where the [Valori] section ends. Imposta rewrites a
 * known name's line, or inserts a new line at that end and shifts the indices after it. Salva
 * writes the lines through a temporary file, to the path that Carica set.
 */
#include "ValoriMenu.h"

#include "ErroreTelvar.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

void ValoriMenu::Carica(const QString& percorso)
{
    m_percorso = percorso;
    // Every call starts from empty state. A missing file keeps the path set, so a later Salva
    // creates the file.
    m_righe.clear();
    m_indice.clear();
    m_valori.clear();
    m_fineSezione = -1;
    QFile f(percorso);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreTelvar(75, QStringLiteral("File dei valori non leggibile: %1 (%2)").arg(percorso, f.errorString()));
    const QString testo = QString::fromUtf8(f.readAll());
    m_righe = testo.split(QLatin1Char('\n'));
    // Without this, a file ending in "\n" would leave a last empty line, and the file would grow
    // by one line on each save.
    if (!m_righe.isEmpty() && m_righe.last().isEmpty())
        m_righe.removeLast();
    bool inValori = false;
    for (int i = 0; i < m_righe.size(); ++i) {
        QString riga = m_righe[i];
        if (riga.endsWith(QLatin1Char('\r')))
            riga.chop(1);
        const QString t = riga.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            // Each [Valori] header sets the end again, so when the section is repeated, new names
            // go into the last one.
            inValori = t.compare(QStringLiteral("[Valori]"), Qt::CaseInsensitive) == 0;
            if (inValori)
                m_fineSezione = i + 1;
            continue;
        }
        if (!inValori)
            continue;
        // Example: the lines "[Valori]", "A=1", "", "[Altro]" give m_fineSezione 2, so new values
        // go after A=1 and ahead of the blank line.
        if (!t.isEmpty())
            m_fineSezione = i + 1;
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        const int uguale = riga.indexOf(QLatin1Char('='));
        // A line with no "=", or with "=" as its first character, has no name and is skipped. A
        // name repeated later overrides the earlier value and line.
        if (uguale <= 0)
            continue;
        const QString nome = riga.left(uguale).trimmed().toLower();
        m_valori.insert(nome, riga.mid(uguale + 1).trimmed());
        m_indice.insert(nome, i);
    }
}

std::optional<QString> ValoriMenu::Valore(const QString& nome) const
{
    const auto it = m_valori.constFind(nome.toLower());
    if (it == m_valori.constEnd())
        return std::nullopt;
    return *it;
}

void ValoriMenu::Imposta(const QString& nome, const QString& valore)
{
    // A name that the file could not read back as written is refused, not stored wrongly.
    const QString n = nome.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('=')) || n.contains(QLatin1Char('\n')) || n.contains(QLatin1Char('\r'))
        || n.startsWith(QLatin1Char('[')) || n.startsWith(QLatin1Char(';')))
        throw ErroreTelvar(5, QStringLiteral("Nome di valore non valido: \"%1\"").arg(nome));
    QString pulito = valore;
    // A line break in the value would split its line in the file, so it becomes a space.
    pulito.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    const QString chiave = nome.toLower();
    const QString riga = nome.trimmed() + QLatin1Char('=') + pulito;
    m_valori.insert(chiave, pulito);
    const auto it = m_indice.constFind(chiave);
    if (it != m_indice.constEnd()) {
        // A known name keeps its line position; the line takes the name as it is written now.
        m_righe[*it] = riga;
        return;
    }
    if (m_fineSezione < 0) {
        m_righe.append(QStringLiteral("[Valori]"));
        m_fineSezione = m_righe.size();
    }
    m_righe.insert(m_fineSezione, riga);
    // Example: inserting at 2 moves a name indexed at 3 to 4, while names before 2 keep their
    // lines.
    for (auto& pos : m_indice)
        if (pos >= m_fineSezione)
            ++pos;
    m_indice.insert(chiave, m_fineSezione);
    ++m_fineSezione;
}

void ValoriMenu::Salva() const
{
    if (m_percorso.isEmpty())
        return;
    QSaveFile f(m_percorso);
    if (!f.open(QIODevice::WriteOnly))
        throw ErroreTelvar(
            75, QStringLiteral("File dei valori non scrivibile: %1 (%2)").arg(m_percorso, f.errorString()));
    // A file that holds a password (the e-mail's, the SQL login's) is readable by its owner only.
    const bool segreto = std::any_of(m_valori.keyBegin(), m_valori.keyEnd(),
        [this](const QString& nome) { return nome.contains(QLatin1String("pwd")) && !m_valori.value(nome).isEmpty(); });
    // Names are stored lower-case, so "SmtpPwd" matches too. The mode is set on the temporary file
    // before it replaces the old one.
    if (segreto && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ErroreTelvar(
            75, QStringLiteral("File dei valori non scrivibile: %1 (%2)").arg(m_percorso, f.errorString()));
    for (const QString& r : m_righe) {
        QString riga = r;
        if (riga.endsWith(QLatin1Char('\r')))
            riga.chop(1);
        // Lines are written with "\n" endings, so a file read with "\r\n" endings is saved with
        // "\n".
        f.write(riga.toUtf8());
        f.write("\n");
    }
    if (!f.commit())
        throw ErroreTelvar(
            75, QStringLiteral("File dei valori non scrivibile: %1 (%2)").arg(m_percorso, f.errorString()));
}
