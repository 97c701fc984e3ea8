#include "lang/languagesetting.h"

#include "lang/languagefile.h"
#include "model/ansicodec.h"
#include "service/settingsfile.h"

#include <QFile>
#include <QFileInfo>

namespace tamrix::lang {
namespace {

// Settings files are a few hundred bytes; anything beyond this is not one.
constexpr qint64 kMaxSettingsSize = 1024 * 1024;

} // namespace

QByteArray withLanguagePath(const QByteArray &settings, const QString &languagePath)
{
    const QByteArray key(kLanguageKey);
    const QByteArray value = toAnsi(languagePath);
    qsizetype start = 0;
    while (start < settings.size()) {
        qsizetype lf = settings.indexOf('\n', start);
        const qsizetype lineEnd = lf < 0 ? settings.size() : lf;
        qsizetype stop = lineEnd;
        if (stop > start && settings.at(stop - 1) == '\r')
            --stop;
        if (QByteArrayView(settings).sliced(start, stop - start) == key) {
            if (lf < 0) // the key is the last line: its value follows it
                return settings + "\r\n" + value + "\r\n";
            const qsizetype valueStart = lf + 1;
            qsizetype valueStop = settings.indexOf('\n', valueStart);
            if (valueStop < 0)
                valueStop = settings.size();
            else if (valueStop > valueStart && settings.at(valueStop - 1) == '\r')
                --valueStop;
            QByteArray result = settings;
            result.replace(valueStart, valueStop - valueStart, value);
            return result;
        }
        if (lf < 0)
            break;
        start = lf + 1;
    }
    QByteArray result = settings;
    if (!result.isEmpty() && !result.endsWith('\n'))
        result += "\r\n";
    return result + key + "\r\n" + value + "\r\n\r\n";
}

bool storeLanguagePath(const QString &settingsPath, const QString &languagePath, QString *error)
{
    QByteArray content;
    const QFileInfo info(settingsPath);
    if (info.exists()) {
        QFile file(settingsPath);
        if (!info.isFile() || info.size() > kMaxSettingsSize || !file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read %1").arg(settingsPath);
            return false;
        }
        content = file.readAll();
    }
    return writeFileReplacing(settingsPath, withLanguagePath(content, languagePath), error);
}

} // namespace tamrix::lang
