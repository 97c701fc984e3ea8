// Fuzz target for drawing decoded print texts: whatever a print-text file
// that reads holds (objects anywhere, of any size the reader allows, any
// parameters) is drawn into the printer's raster and date strip and into the
// preview's strip within their bounds: the raster holds dots and no dots
// only, the date strip is made or refused with its reason, and the preview
// strip is as wide as its layout says and gives every part asked for.
#include "fuzzsupport.h"

#include "base/crc16.h"
#include "model/objectdraw.h"
#include "model/printtextfile.h"
#include "model/render.h"
#include "preview/previewstrip.h"

#include <QGuiApplication>
#include <QtEndian>

#include <cstdlib>

using namespace tamrix;

namespace {

void writeCorpus(const QDir &dir)
{
    PrintText text;
    text.insertObject(kKindText, 3, 2, QStringLiteral("Ei 7"));
    PrintObject *date = text.insertObject(kKindDate, 120, 10);
    date->dateOffset = 3;
    QImage picture(30, 12, QImage::Format_Grayscale8);
    picture.fill(255);
    for (int x = 0; x < 30; x += 3)
        picture.scanLine(x % 12)[x] = 0;
    text.insertObject(kKindGraphic, 470, 40)->setPicture(picture);
    PrintParameters p;
    p.copies = 3;
    p.lead = 4;
    p.gap = 2;
    p.printLength = 42;
    p.orientation = 1;
    text.setParameters(p);
    fuzzsupport::writeSeed(dir, QStringLiteral("all.tmx"), printTextFileBytes(text));

    // Objects beside a short copy, on both sides.
    PrintText beside;
    beside.insertObject(kKindDate, -30, 0);
    beside.insertObject(kKindGraphic, 300, 20)->setPicture(picture);
    PrintParameters shortCopy;
    shortCopy.printLength = 10;
    beside.setParameters(shortCopy);
    fuzzsupport::writeSeed(dir, QStringLiteral("beside.tmx"), printTextFileBytes(beside));
    fuzzsupport::writeSeed(dir, QStringLiteral("empty.tmx"), printTextFileBytes(PrintText()));
}

void draw(PrintText &text)
{
    redrawAfterLoad(text);
    QByteArray raster;
    QImage image;
    // Without an inspection folder drawing cannot fail.
    if (renderRaster(text, raster, &image) != raster::kSize || raster.size() != raster::kSize
        || image.size() != QSize(raster::kWidth, raster::kHeight))
        std::abort();
    for (const char b : raster)
        if (std::uint8_t(b) != raster::kDot && std::uint8_t(b) != raster::kNoDot)
            std::abort();

    QByteArray strip;
    DateGlyphTable table{};
    QByteArray record;
    const int answer = renderDateGlyphs(text, strip, table, record);
    if (answer == raster::kStripSize) {
        if (strip.size() != raster::kStripSize || record.size() != raster::kDateRecordSize)
            std::abort();
    } else if (answer != raster::kNoDateObject && answer != raster::kSeveralDateObjects
               && answer != raster::kGlyphWidthsDiffer) {
        std::abort();
    }

    const preview::PreviewStrip preview(text);
    if (preview.width() != preview.layout().width() || preview.width() <= 0)
        std::abort();
    // The start, a part across the first copy's end and the end.
    const int length = preview.layout().lead + preview.layout().length;
    for (const QRect &area : {QRect(0, 0, 64, preview::kStripHeight), QRect(length - 16, 0, 32, preview::kStripHeight),
                              QRect(preview.width() - 40, 0, 80, preview::kStripHeight)}) {
        const QImage part = preview.region(area);
        if (part.size() != area.intersected(preview.rect()).size())
            std::abort();
    }
}

void readAndDraw(const QByteArray &bytes)
{
    PrintText text;
    try {
        text = toPrintText(parseStoredPrintText(bytes));
        checkDrawable(text, QStringLiteral("fuzz.tmx"));
    } catch (const PrintTextFileError &) {
        return; // refused as the file is read: never drawn
    }
    draw(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Text and date objects are drawn with the fonts of a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_print_render";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    // The checksum is made to match, so that the records behind it are
    // reached whatever the first two bytes are.
    QByteArray bytes = fuzzsupport::bytesOf(data, size);
    if (bytes.size() >= 2) {
        const auto *rest = reinterpret_cast<const std::uint8_t *>(bytes.constData()) + 2;
        qToLittleEndian<std::uint16_t>(crc16({rest, static_cast<size_t>(bytes.size() - 2)}),
                                       reinterpret_cast<uchar *>(bytes.data()));
    }
    readAndDraw(bytes);
    return 0;
}
