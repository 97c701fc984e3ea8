/*
 * Turns the last-state record into the fifteen lines of Top.ini and back. The read and write
 * wrappers turn file errors into an empty optional or false, so callers never see the exception.
 */
#include "app/topini.h"

#include "model/groupfile.h"

#include <QFileInfo>

namespace tamrix {

QStringList topIniLines(const TopIniState &state)
{
    QStringList lines{QString::fromLatin1(kTopIniVersion), QStringLiteral("-"), QString::number(state.current),
                      QStringLiteral("-"), state.groupPath, QStringLiteral("-")};
    for (const QString &path : state.textPaths)
        lines << path;
    lines << QStringLiteral("-");
    return lines;
}

std::optional<TopIniState> parseTopIni(const QStringList &lines)
{
    if (lines.size() <= 14 || lines.at(0) != QLatin1String(kTopIniVersion))
        return std::nullopt;
    TopIniState state;
    bool ok = false;
    const int n = lines.at(2).trimmed().toInt(&ok);
    // The number is trimmed first, so " 3" gives 3. Both "9" and "x" give 1.
    state.current = ok && n >= 1 && n <= 8 ? n : 1;
    state.groupPath = lines.at(4);
    for (int i = 0; i < 8; ++i)
        state.textPaths[static_cast<size_t>(i)] = lines.at(6 + i);
    return state;
}

std::optional<TopIniState> readTopIni(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        return parseTopIni(readTextLines(path));
    } catch (const PrintTextFileError &) {
        return std::nullopt;
    }
}

bool writeTopIni(const QString &path, const TopIniState &state)
{
    try {
        writeTextLines(path, topIniLines(state));
        return true;
    } catch (const PrintTextFileError &) {
        return false;
    }
}

} // namespace tamrix
