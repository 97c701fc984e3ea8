// Fuzz target for the picture files that compose and the graphic editor
// take: any bytes under any of the picture types become a black-and-white
// picture a print text can hold, or are refused with the file's name.
#include "fuzzsupport.h"

#include "edit/graphicpicture.h"
#include "model/printtextdescription.h"
#include "model/printtextfile.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstdlib>

using namespace tamrix;

namespace {

const char *const kTypes[] = {"png", "bmp", "jpg", "gif", "ico"};

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void writeCorpus(const QDir &dir)
{
    QImage picture(24, 9, QImage::Format_RGB32);
    picture.fill(qRgb(250, 250, 250));
    for (int x = 0; x < 24; ++x)
        picture.setPixel(x, x % 9, qRgb(20, 200, 90));
    for (int i = 0; i < int(std::size(kTypes)); ++i)
        fuzzsupport::writeSeed(dir, QString::fromLatin1(kTypes[i]), QByteArray(1, char(i)) + encoded(picture, kTypes[i]));
    // A header that announces a picture far beyond what a print text holds.
    QByteArray bmp = encoded(QImage(1, 1, QImage::Format_RGB32), "bmp");
    bmp[18] = '\x40';
    bmp[19] = '\x1f'; // 8000 wide
    bmp[22] = '\x40';
    bmp[23] = '\x1f'; // 8000 high
    fuzzsupport::writeSeed(dir, QStringLiteral("poster"), QByteArray(1, 1) + bmp);
}

void checkPicture(const QImage &picture)
{
    if (qint64(picture.width()) * picture.height() > kMaxGraphicDots)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_compose_picture";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    // The first byte chooses the picture type, the rest is the file.
    if (size == 0)
        return 0;
    const QString type = QString::fromLatin1(kTypes[data[0] % std::size(kTypes)]);
    const QString file = QStringLiteral("picture.") + type;
    const QDir &folder = fuzzsupport::scratch();
    fuzzsupport::writeFile(folder.filePath(file), data + 1, size - 1);

    // The graphic editor.
    const graphic::LoadedPicture loaded = graphic::loadPictureFile(folder.filePath(file));
    if (loaded.ok()) {
        checkPicture(loaded.picture);
        if (loaded.picture.format() != QImage::Format_Grayscale8)
            std::abort();
    } else if (!loaded.error.contains(file)) {
        std::abort();
    }

    // compose.
    const QByteArray description =
        R"({"objects": [{"kind": 2000, "left": 1, "top": 2, "picture": ")" + file.toLatin1() + R"("}]})";
    try {
        const PrintText text = readPrintTextDescription(description, QStringLiteral("picture.json"), folder);
        if (text.objectCount() != 1)
            std::abort();
        checkPicture(text.object(0)->picture);
        // What compose takes, it can write, and the file reads back.
        const PrintText back = toPrintText(parseStoredPrintText(printTextFileBytes(text)));
        if (back.object(0)->picture.size() != text.object(0)->picture.size())
            std::abort();
    } catch (const DescriptionError &e) {
        if (!e.message.contains(file))
            std::abort();
    } catch (const PrintTextError &) {
    }
    return 0;
}
