// Fuzz target for the print-text description that tamrixctl compose reads:
// any bytes are refused with a DescriptionError (or PrintTextError) or
// become a print text whose file reads back.
#include "fuzzsupport.h"

#include "model/printtextfile.h"
#include "model/printtextdescription.h"

#include <QGuiApplication>

#include <cstdlib>

using namespace tamrix;

namespace {

void writeCorpus(const QDir &dir)
{
    fuzzsupport::writeSeed(dir, QStringLiteral("full.json"), R"({
  "reserved": 7,
  "parameters": {"copies": 2, "lead": 5, "printLength": 30, "gap": 10, "trail": 3, "orientation": 1},
  "objects": [
    {"kind": 1000, "left": 3, "top": 2, "text": "Tamrix \u00e4\u00f6", "font": {"face": "Arial", "size": 20, "style": 2}},
    {"kind": 3000, "left": 200, "top": 10, "format": 1, "changeMode": 1, "offset": -5,
     "font": {"face": "Arial", "size": 14, "color": "0x000000FF"}},
    {"kind": 2000, "left": -2, "top": 40, "picture": ["#.#.", ".#.#"], "topMargin": 1}
  ]
})");
    fuzzsupport::writeSeed(dir, QStringLiteral("total.json"), R"({"parameters": {"total": 400, "copies": 3}})");
    fuzzsupport::writeSeed(dir, QStringLiteral("bad.json"), R"({"objects": [{"kind": 2000, "picture": ["##", "#"]}]})");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Text objects are drawn with the fonts of a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_compose_description";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    PrintText text;
    try {
        // Picture paths are taken relative to an empty folder.
        text = readPrintTextDescription(fuzzsupport::bytesOf(data, size), QStringLiteral("fuzz.json"),
                                        fuzzsupport::scratch());
    } catch (const DescriptionError &e) {
        if (e.message.isEmpty())
            std::abort(); // a refusal says why
        return 0;
    } catch (const PrintTextError &) {
        return 0;
    }
    QByteArray bytes;
    try {
        bytes = printTextFileBytes(text);
    } catch (const PrintTextFileError &) {
        return 0; // a print text the file format cannot hold is refused when saved
    }
    try {
        const PrintText back = toPrintText(parseStoredPrintText(bytes));
        if (back.objectCount() != text.objectCount() || back.parameters() != text.parameters())
            std::abort();
    } catch (const PrintTextFileError &) {
        std::abort(); // what was written reads back
    }
    return 0;
}
