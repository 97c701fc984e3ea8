// Fuzz target for the text-line files: the line reader behind the group
// file, Top.ini and Tamrix.ini, and what each of them makes of the lines.
// The last state read from any file is written and read back unchanged.
#include "fuzzsupport.h"

#include "app/topini.h"
#include "model/group.h"
#include "model/groupfile.h"
#include "base/settingsfile.h"

#include <cstdlib>

using namespace tamrix;

namespace {

void writeCorpus(const QDir &dir)
{
    TopIniState state;
    state.current = 3;
    state.groupPath = QStringLiteral("C:/Daten/Gruppe.tmg");
    state.textPaths[0] = QStringLiteral("Eier_01.tmx");
    state.textPaths[7] = QString::fromUtf8("Größe_08.tmx");
    fuzzsupport::writeSeed(dir, QStringLiteral("top.ini"), topIniLines(state).join(QStringLiteral("\r\n")).toLatin1());

    Settings settings;
    settings.languageFile = QStringLiteral("Sprachen/English.lng");
    settings.inputComments[2] = QStringLiteral("Lichtschranke");
    settings.bluetooth = true;
    fuzzsupport::writeSeed(dir, QStringLiteral("tamrix.ini"),
                           settingsLines(settings).join(QStringLiteral("\r\n")).toLatin1() + "\r\n");

    fuzzsupport::writeSeed(dir, QStringLiteral("group.tmg"),
                           groupFileLines(QStringLiteral("G.tmg")).join(QStringLiteral("\n")).toLatin1());
    fuzzsupport::writeSeed(dir, QStringLiteral("breaks.txt"), QByteArray("a\r\rb\n\r\nc\r", 10));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::scratch().filePath(QStringLiteral("lines.tmg"));
    fuzzsupport::writeFile(path, data, size);

    QStringList lines;
    try {
        lines = readTextLines(path);
    } catch (const PrintTextFileError &) {
        std::abort(); // the file exists and is readable
    }
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            std::abort();

    if (const auto state = parseTopIni(lines)) {
        if (state->current < 1 || state->current > 8)
            std::abort();
        const auto again = parseTopIni(topIniLines(*state));
        if (!again || again->current != state->current || again->groupPath != state->groupPath
            || again->textPaths != state->textPaths)
            std::abort();
    }

    Settings settings;
    applySettingsLines(lines, settings);
    (void)settingsLines(settings);

    // As a group file: its print texts are missing, so a group that loads
    // is empty.
    Group group;
    try {
        const int r = loadGroup(group, path);
        if (r != 0 && r != kGroupTooShort)
            std::abort();
    } catch (const PrintTextFileError &) {
    }
    return 0;
}
