#pragma once
// Helpers shared by the fuzz targets: the seed corpus folder and a
// scratch folder that lives as long as the process.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace fuzzsupport {

// The folder named by TAMRIX_MAKE_CORPUS, made if needed; none when unset.
inline std::optional<QDir> corpusFolder()
{
    const char *folder = std::getenv("TAMRIX_MAKE_CORPUS");
    if (!folder || !*folder)
        return std::nullopt;
    QDir dir(QString::fromLocal8Bit(folder));
    dir.mkpath(QStringLiteral("."));
    return dir;
}

inline void writeSeed(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A scratch folder for the whole run.
inline QDir &scratch()
{
    static QTemporaryDir dir;
    static QDir path(dir.path());
    return path;
}

inline void writeFile(const QString &path, const std::uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
}

inline QByteArray bytesOf(const std::uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace fuzzsupport
