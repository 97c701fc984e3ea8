#include "base/settingsfile.h"

#include "base/ansicodec.h"
#include "base/atomicfile.h"
#include "base/textlines.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace tamrix {

namespace {

bool flagValue(const QString &line, bool whenNoNumber)
{
    bool ok = false;
    const int value = line.trimmed().toInt(&ok);
    return ok ? value != 0 : whenNoNumber;
}

// A value is one line: line breaks would start a new key.
QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

QList<NetworkPrinter> parseNetworkPrinters(const QString &text)
{
    QList<NetworkPrinter> printers;
    for (const QString &entry : text.split(QLatin1Char(';'))) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        NetworkPrinter p;
        p.address = (eq < 0 ? entry : entry.left(eq)).trimmed();
        p.name = eq < 0 ? QString() : entry.mid(eq + 1).trimmed();
        if (!p.address.isEmpty())
            printers.append(p);
    }
    return printers;
}

QString networkPrintersText(const QList<NetworkPrinter> &printers)
{
    QStringList entries;
    for (const NetworkPrinter &p : printers) {
        QString address = p.address.trimmed();
        address.remove(QLatin1Char(';'));
        address.remove(QLatin1Char('='));
        if (address.isEmpty())
            continue;
        QString name = p.name.trimmed();
        name.replace(QLatin1Char(';'), QLatin1Char(','));
        entries << (name.isEmpty() ? address : address + QLatin1Char('=') + name);
    }
    return oneLine(entries.join(QLatin1Char(';')));
}

QString inputCommentKey(int input)
{
    return QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X%1_Kommentar->Text]").arg(input);
}

int settingsValueLineCount(const QString &keyLine)
{
    const QString key = keyLine.trimmed();
    if (key == QLatin1String(kCommunicationKey))
        return 3;
    for (const char *single : {kLanguageKey, kVerifyDownloadKey, kUpdateServerKey, kUpdateUserKey,
                               kUpdatePasswordKey, kUpdateKeyKey, kFirmwareFolderKey, kNetworkPrintersKey})
        if (key == QLatin1String(single))
            return 1;
    for (int n = 0; n < Settings::kInputs; ++n)
        if (key == inputCommentKey(n + 2))
            return 1;
    return 0;
}

void applySettingsLines(const QStringList &lines, Settings &settings)
{
    // Value lines are never taken for keys: a comment that reads like a key
    // line stays a comment. A key on the last line has no value and is not
    // read; a key whose value lines run past the end reads those there are.
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i + 1 < count;) {
        const QString key = lines.at(i).trimmed();
        const qsizetype values = std::min<qsizetype>(settingsValueLineCount(key), count - 1 - i);
        auto value = [&](qsizetype n) { return lines.at(i + 1 + n); };
        if (key == QLatin1String(kLanguageKey)) {
            settings.languageFile = value(0);
        } else if (key == QLatin1String(kVerifyDownloadKey)) {
            settings.verifyAfterDownload = flagValue(value(0), false);
        } else if (key == QLatin1String(kCommunicationKey)) {
            settings.serialUsb = flagValue(value(0), true);
            if (values > 1)
                settings.bluetooth = flagValue(value(1), false);
            if (values > 2)
                settings.network = flagValue(value(2), false);
        } else if (key == QLatin1String(kUpdateServerKey)) {
            settings.updateServer = value(0).trimmed();
        } else if (key == QLatin1String(kUpdateUserKey)) {
            settings.updateUser = value(0);
        } else if (key == QLatin1String(kUpdatePasswordKey)) {
            settings.updatePassword = value(0);
        } else if (key == QLatin1String(kUpdateKeyKey)) {
            settings.updateKey = value(0).trimmed();
        } else if (key == QLatin1String(kFirmwareFolderKey)) {
            settings.firmwareFolder = value(0);
        } else if (key == QLatin1String(kNetworkPrintersKey)) {
            settings.networkPrinters = parseNetworkPrinters(value(0));
        } else {
            for (int n = 0; n < Settings::kInputs; ++n) {
                if (key == inputCommentKey(n + 2)) {
                    settings.inputComments[static_cast<size_t>(n)] = value(0);
                    break;
                }
            }
        }
        i += 1 + values;
    }
}

QStringList settingsLines(const Settings &settings)
{
    QStringList lines{QString::fromLatin1(kLanguageKey), oneLine(settings.languageFile), QString()};
    for (int n = 0; n < Settings::kInputs; ++n)
        lines << inputCommentKey(n + 2) << oneLine(settings.inputComments[static_cast<size_t>(n)]) << QString();
    lines << QString::fromLatin1(kCommunicationKey) << QString::number(settings.serialUsb ? 1 : 0)
          << QString::number(settings.bluetooth ? 1 : 0) << QString::number(settings.network ? 1 : 0) << QString();
    lines << QString::fromLatin1(kUpdateServerKey) << oneLine(settings.updateServer) << QString()
          << QString::fromLatin1(kUpdateUserKey) << oneLine(settings.updateUser) << QString()
          << QString::fromLatin1(kUpdatePasswordKey) << oneLine(settings.updatePassword) << QString()
          << QString::fromLatin1(kUpdateKeyKey) << oneLine(settings.updateKey) << QString();
    if (settings.verifyAfterDownload)
        lines << QString::fromLatin1(kVerifyDownloadKey) << QStringLiteral("1") << QString();
    if (!settings.firmwareFolder.isEmpty())
        lines << QString::fromLatin1(kFirmwareFolderKey) << oneLine(settings.firmwareFolder) << QString();
    if (const QString printers = networkPrintersText(settings.networkPrinters); !printers.isEmpty())
        lines << QString::fromLatin1(kNetworkPrintersKey) << printers << QString();
    return lines;
}

bool readSettingsFile(const QString &path, Settings &settings)
{
    if (!QFileInfo(path).isFile())
        return false;
    QStringList lines;
    if (!readTextLinesFile(path, lines))
        return false;
    applySettingsLines(lines, settings);
    return true;
}

bool writeSettingsFile(const QString &path, const Settings &settings)
{
    // The file may hold the update account's password: for its owner only.
    return writeTextLinesFile(path, settingsLines(settings), nullptr, FileReaders::OwnerOnly);
}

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
        if (!info.isFile() || info.size() > kMaxTextLinesFileSize || !file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read %1").arg(settingsPath);
            return false;
        }
        content = file.readAll();
    }
    return writeFileAtomically(settingsPath, withLanguagePath(content, languagePath), error, FileReaders::OwnerOnly);
}

} // namespace tamrix
