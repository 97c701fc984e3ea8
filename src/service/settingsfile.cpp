#include "service/settingsfile.h"

#include "model/groupfile.h"

#include <QFileInfo>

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

QString inputCommentKey(int input)
{
    return QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X%1_Kommentar->Text]").arg(input);
}

void applySettingsLines(const QStringList &lines, Settings &settings)
{
    // Value lines are never taken for keys: a comment that reads like a key
    // line stays a comment.
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i + 1 < count; ++i) {
        const QString key = lines.at(i).trimmed();
        if (key == QLatin1String(kLanguageKey)) {
            settings.languageFile = lines.at(++i);
        } else if (key == QLatin1String(kVerifyDownloadKey)) {
            settings.verifyAfterDownload = flagValue(lines.at(++i), false);
        } else if (key == QLatin1String(kCommunicationKey)) {
            settings.serialUsb = flagValue(lines.at(++i), true);
            if (i + 1 < count)
                settings.bluetooth = flagValue(lines.at(++i), false);
            if (i + 1 < count)
                settings.network = flagValue(lines.at(++i), false);
        } else if (key == QLatin1String(kUpdateServerKey)) {
            settings.updateServer = lines.at(++i).trimmed();
        } else if (key == QLatin1String(kUpdateUserKey)) {
            settings.updateUser = lines.at(++i);
        } else if (key == QLatin1String(kUpdatePasswordKey)) {
            settings.updatePassword = lines.at(++i);
        } else if (key == QLatin1String(kUpdateKeyKey)) {
            settings.updateKey = lines.at(++i).trimmed();
        } else {
            for (int n = 0; n < Settings::kInputs; ++n) {
                if (key == inputCommentKey(n + 2)) {
                    settings.inputComments[static_cast<size_t>(n)] = lines.at(++i);
                    break;
                }
            }
        }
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
    return lines;
}

bool readSettingsFile(const QString &path, Settings &settings)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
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
