#include "output.h"

#include "command.h"

#include "base/atomicfile.h"

#include <QJsonDocument>
#include <cstdio>

namespace tamrixctl {

void printJson(const QJsonObject &object)
{
    out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

void printJson(const QJsonArray &array)
{
    out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
}

bool writeOutput(const QString &path, const QByteArray &bytes)
{
    if (isStdout(path)) {
        const auto written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        if (written != static_cast<size_t>(bytes.size()) || std::fflush(stdout) != 0) {
            verbError(QStringLiteral("cannot write to standard output"));
            return false;
        }
        return true;
    }
    tamrix::AtomicFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        verbError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace tamrixctl
