// Fuzz target for the reader of Tamrix.ini: any lines are read without
// failing, and what was read is written and read back unchanged (no value,
// whatever it holds, turns into a key).
#include "service/settingsfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

using namespace tamrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Settings first;
    applySettingsLines(text.split(QLatin1Char('\n')), first);

    Settings again;
    applySettingsLines(settingsLines(first), again);
    Settings expected = first;
    // Values are kept on one line.
    for (QString &c : expected.inputComments)
        c.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    expected.languageFile.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!(again == expected))
        std::abort();
    return 0;
}
