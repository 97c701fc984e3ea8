// Fuzz target for the language-file loader: any bytes are examined within
// their lines, and a valid file applies without fault.
#include "lang/languagefile.h"
#include "lang/languagekeys.h"
#include "lang/textregistry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace tamrix;
using namespace tamrix::lang;

namespace {

void writeSeed(const QDir &dir, const char *name, const QByteArray &bytes)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void writeCorpus(const QString &folder)
{
    QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    writeSeed(dir, "template.lng", languageFileBytes(QStringLiteral("Deutsch"), QString()));
    QByteArray small = "//\r\n\r\n\r\n\r\n00000000\r\nTamrix\r\nEnglish\r\n\r\n\r\n"
                       "[PopupMenu_Hilfe]\r\na\r\nb\r\nc\r\nd\r\n[Form_Main->SpeedButton_Hilfe->Caption]\r\nHelp\r\n"
                       "[Form_Main->Frame_Service->Edit_Sprache->Text]\r\n1\r\n2\r\n// end\r\n";
    sealLanguageBytes(small, nullptr);
    writeSeed(dir, "small.lng", small);
}

void examine(const QByteArray &bytes)
{
    const LanguageFileCheck c = examineLanguageBytes(bytes);
    const qsizetype lines = splitLanguageLines(bytes).size();
    const LanguageCounters &n = c.counters;
    if (n.unrecognised > n.examined || n.examined + n.comments + n.empty > lines)
        std::abort();
    for (const LanguageAssignment &a : c.assignments)
        if (a.values.size() != a.key->valueLines() || a.line + a.key->valueLines() >= lines)
            std::abort();
    applyLanguage(c, TextRegistry::instance());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const char *folder = std::getenv("TAMRIX_MAKE_CORPUS"); folder && *folder)
        writeCorpus(QString::fromLocal8Bit(folder));
    defineBuiltInTexts(TextRegistry::instance());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    examine(bytes);
    // Again sealed, so that the key lines behind the header are reached.
    if (sealLanguageBytes(bytes, nullptr))
        examine(bytes);
    return 0;
}
