/*
 * Writes and deletes the per-process file that announces a simulated printer port. The folder
 * comes from an environment override or else the runtime location. add() first removes any earlier
 * file of this object and then writes a new one named after the process id. remove() deletes only
 * the path recorded by a successful add().
 */
#include "portregistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace tamrix::sim {

QString portRegistryFolder()
{
    const QString env = qEnvironmentVariable("TAMRIX_PORT_REGISTRY");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tamrix-ports");
}

bool PortRegistration::add(const QString &devicePath, const QString &deviceName, QString *error)
{
    // Dropping the previous file first keeps at most one file per object, so a failed add also
    // leaves none behind.
    remove();
    const QString folder = portRegistryFolder();
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("no runtime folder for the port registry"));
    QDir dir(folder);
    if (!dir.exists()) {
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create %1").arg(folder));
        // Owner-only permissions are applied only when this call creates the folder; an existing
        // folder keeps its mode.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString file = dir.filePath(QStringLiteral("%1.port").arg(QCoreApplication::applicationPid()));
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a reader never
    // sees a half-written file.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(file, out.errorString()));
    out.write((devicePath + QLatin1Char('\n') + deviceName + QLatin1Char('\n')).toUtf8());
    if (!out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(file, out.errorString()));
    // The path is recorded only after a successful commit, so remove() never deletes a file this
    // object did not write.
    m_file = file;
    return true;
}

void PortRegistration::remove()
{
    if (!m_file.isEmpty())
        QFile::remove(m_file);
    m_file.clear();
}

} // namespace tamrix::sim
