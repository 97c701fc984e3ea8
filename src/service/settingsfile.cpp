/*
 * Reads and writes the settings file, a list of text lines in which each known key line is
 * followed by a fixed number of value lines. settingsValueLineCount gives that number: three for
 * the communication flags, one for every other known key, and zero for anything else.
 * applySettingsLines walks the lines by this count, so a value line is never taken for a key.
 * settingsLines writes each key with its values and then an empty line, and on reading that empty
 * line is an unknown key with no values, so it is stepped over. File errors arrive as LayFileError
 * and are turned into false.
 */
#include "service/settingsfile.h"

#include "model/groupfile.h"

#include <QFileInfo>

#include <algorithm>

namespace tamrix {

namespace {

// Any integer other than 0 is true, and " 2 " is read as 2. A line that is no number gives
// whenNoNumber, so an unreadable RS232 flag leaves the serial interface on.
bool flagValue(const QString &line, bool whenNoNumber)
{
    bool ok = false;
    const int value = line.trimmed().toInt(&ok);
    return ok ? value != 0 : whenNoNumber;
}

// A value is one line: line breaks would start a new key.
QString oneLine(QString value)
{
    // "\r\n" is replaced first, so a Windows line break becomes one space and not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

QString inputCommentKey(int input)
{
    // Inputs are numbered from 2 to match X2 ..., and the brackets are part of the key.
    return QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X%1_Kommentar->Text]").arg(input);
}

int settingsValueLineCount(const QString &keyLine)
{
    // The key is compared trimmed, so blanks around a key line do not hide it.
    const QString key = keyLine.trimmed();
    if (key == QLatin1String(kCommunicationKey))
        return 3;
    for (const char *single : {kLanguageKey, kVerifyDownloadKey, kUpdateServerKey, kUpdateUserKey,
                               kUpdatePasswordKey, kUpdateKeyKey})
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
    // The loop stops while a key still has at least one line after it, so every branch below can
    // read value(0).
    for (qsizetype i = 0; i + 1 < count;) {
        const QString key = lines.at(i).trimmed();
        // Example: with 10 lines and the communication key at index 8, count - 1 - i is 1, so
        // values is 1. Only serialUsb is read, and bluetooth and network keep their values.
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
            // The server and the key are trimmed, but the user and the password are taken as
            // written, so blanks inside or around them are kept.
            settings.updateServer = value(0).trimmed();
        } else if (key == QLatin1String(kUpdateUserKey)) {
            settings.updateUser = value(0);
        } else if (key == QLatin1String(kUpdatePasswordKey)) {
            settings.updatePassword = value(0);
        } else if (key == QLatin1String(kUpdateKeyKey)) {
            settings.updateKey = value(0).trimmed();
        } else {
            for (int n = 0; n < Settings::kInputs; ++n) {
                if (key == inputCommentKey(n + 2)) {
                    settings.inputComments[static_cast<size_t>(n)] = value(0);
                    break;
                }
            }
        }
        // An unknown line has 0 values and moves the walk on by one line.
        i += 1 + values;
    }
}

QStringList settingsLines(const Settings &settings)
{
    // The language key comes first, then the input comments, the flags and the update entries.
    // verifyAfterDownload is written only when it is set, and reading a file without it leaves the
    // field unchanged.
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
    return lines;
}

bool readSettingsFile(const QString &path, Settings &settings)
{
    // A missing path or a directory gives false and leaves settings untouched.
    if (!QFileInfo(path).isFile())
        return false;
    try {
        // readTextLines throws before applySettingsLines runs, so a failed read leaves settings
        // unchanged.
        applySettingsLines(readTextLines(path), settings);
        return true;
    } catch (const LayFileError &) {
        return false;
    }
}

bool writeSettingsFile(const QString &path, const Settings &settings)
{
    try {
        writeTextLines(path, settingsLines(settings));
        return true;
    } catch (const LayFileError &) {
        return false;
    }
}

} // namespace tamrix
