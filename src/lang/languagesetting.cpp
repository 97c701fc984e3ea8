#include "lang/languagesetting.h"

#include "lang/languagefile.h"
#include "model/ansicodec.h"
#include "service/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace tamrix::lang {
namespace {

// Settings files are a few hundred bytes; anything beyond this is not one.
constexpr qint64 kMaxSettingsSize = 1024 * 1024;

} // namespace

namespace {

// One line of the settings file as the reader sees it: its bytes and where
// it ends (its line break, CR, LF or CR LF, not included).
struct SettingsFileLine {
    qsizetype start = 0;
    qsizetype end = 0;
};

// Splits the bytes as readTextLines does: CR, LF and CR LF end a line, and a
// final line break starts no further line.
QList<SettingsFileLine> settingsFileLines(const QByteArray &bytes)
{
    QList<SettingsFileLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.append({start, i});
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append({start, bytes.size()});
    return lines;
}

} // namespace

QByteArray withLanguagePath(const QByteArray &settings, const QString &languagePath)
{
    const QByteArray key(kLanguageKey);
    const QByteArray value = toAnsi(languagePath);
    const QList<SettingsFileLine> lines = settingsFileLines(settings);
    const qsizetype count = lines.size();
    auto keyOf = [&](qsizetype n) {
        return fromAnsi(QByteArrayView(settings).sliced(lines[n].start, lines[n].end - lines[n].start)).trimmed();
    };

    // Walk the lines as the reader does, so that only the values it takes
    // for the language path are replaced: a comment that reads like the key
    // is a value, and a later key wins, so every one is replaced.
    QList<qsizetype> pathLines;
    qsizetype i = 0;
    qsizetype lastKey = 0;
    bool lastKeyComplete = true;
    while (i + 1 < count) {
        const QString line = keyOf(i);
        const qsizetype wanted = settingsValueLineCount(line);
        const qsizetype values = std::min<qsizetype>(wanted, count - 1 - i);
        if (line == QLatin1String(kLanguageKey))
            pathLines.append(i + 1);
        lastKey = i;
        lastKeyComplete = values == wanted;
        i += 1 + values;
    }
    if (!pathLines.isEmpty()) {
        QByteArray result = settings;
        for (qsizetype n = pathLines.size() - 1; n >= 0; --n) {
            const SettingsFileLine &l = lines[pathLines[n]];
            result.replace(l.start, l.end - l.start, value);
        }
        return result;
    }
    // The key on the last line is not read: it gets its value after it.
    if (i == count - 1 && keyOf(i) == QLatin1String(kLanguageKey)) {
        QByteArray result = settings;
        if (lines[i].end == settings.size())
            result += "\r\n";
        return result + value + "\r\n";
    }
    // A new entry where the reader is between keys: at the end, or before a
    // key on the last line (which is not read, and would take the new lines
    // for its values), or before a last key whose values the end of the
    // file cut short (likewise).
    const QByteArray entry = key + "\r\n" + value + "\r\n\r\n";
    qsizetype at = settings.size();
    if (i == count - 1 && settingsValueLineCount(keyOf(i)) > 0)
        at = lines[i].start;
    else if (i == count && count > 0 && !lastKeyComplete)
        at = lines[lastKey].start;
    QByteArray result = settings;
    if (at == settings.size() && count > 0 && lines.last().end == settings.size())
        result += "\r\n";
    return result.insert(at == settings.size() ? result.size() : at, entry);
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
