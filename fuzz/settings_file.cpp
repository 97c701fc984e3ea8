// Fuzz target for the settings file Tamrix.ini (the file layer under it has
// its own target, text_lines): any bytes read into settings
// that are written and read back unchanged; setting the language path in
// them changes that path alone, as the reader sees it, and setting it again
// changes nothing.
#include "fuzzsupport.h"

#include "base/ansicodec.h"
#include "model/groupfile.h"
#include "base/settingsfile.h"

#include <cstdlib>

using namespace tamrix;

namespace {

const QString kFuzzLanguagePath = QString::fromUtf8("C:\\Tamrix\\LANGUAGE\\Français.lng");

void writeCorpus(const QDir &dir)
{
    Settings settings;
    settings.languageFile = QStringLiteral("C:\\Tamrix\\LANGUAGE\\English.lng");
    settings.inputComments[0] = QStringLiteral("[Kommunikation]");
    settings.inputComments[1] = QStringLiteral("[Form_Sprachen->PfadFileName]");
    settings.bluetooth = true;
    settings.verifyAfterDownload = true;
    fuzzsupport::writeSeed(dir, QStringLiteral("full.ini"),
                           settingsLines(settings).join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    fuzzsupport::writeSeed(dir, QStringLiteral("short.ini"), "[Kommunikation]\r\nx\r\n2\r\n0\r\n");
    fuzzsupport::writeSeed(dir, QStringLiteral("cut.ini"), "a\r[Form_Sprachen->PfadFileName]\n\n[Kommunikation]\r\n1");
    fuzzsupport::writeSeed(dir, QStringLiteral("lastkey.ini"),
                           " [FormServiceMainUnit50->Edit_Drava20_X3_Kommentar->Text] \r\n[Form_Sprachen->PfadFileName]");
}

// The settings that the reader makes of the bytes, starting from the defaults.
Settings settingsOfBytes(QByteArrayView bytes)
{
    Settings settings;
    applySettingsLines(textLinesOfBytes(bytes), settings);
    return settings;
}

// The bytes the writer makes of the settings.
QByteArray bytesOfSettings(const Settings &settings)
{
    return toAnsi(QString(settingsLines(settings).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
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
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const Settings read = settingsOfBytes(bytes);

    // What was read is written and reads back the same.
    if (!(settingsOfBytes(bytesOfSettings(read)) == read))
        std::abort();

    // The language path: only it changes, and it is the one the reader takes.
    const QByteArray withPath = withLanguagePath(bytes, kFuzzLanguagePath);
    Settings changed = settingsOfBytes(withPath);
    if (changed.languageFile != kFuzzLanguagePath)
        std::abort();
    changed.languageFile = read.languageFile;
    if (!(changed == read))
        std::abort();
    if (withLanguagePath(withPath, kFuzzLanguagePath) != withPath)
        std::abort();
    return 0;
}
