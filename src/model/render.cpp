/*
 * Turns a print text into the printer's byte forms. Each drawn object is reduced to black and
 * white dots and pasted in list order onto a white 500 x 50 image. That image is then flattened
 * into raster bytes, bottom row first. rasterToImage and insertRaster run the same path backwards
 * for a raster read back from the printer. For the single date object, renderDateGlyphs draws the
 * date sample into the 490-wide strip and builds the date record and the glyph table from the
 * font's per-character advances. Each rendering may also leave a BMP copy in an inspection folder.
 */
#include "model/render.h"

#include "model/objectdraw.h"
#include "model/renderfont.h"

#include <QDir>
#include <QPainter>
#include <QtEndian>
#include <algorithm>

namespace tamrix {

namespace {

// The only two colours of every dot image here; imageToRaster compares pixels with kBlack exactly,
// so any other value would come out as no dot.
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

bool isDrawnKind(std::uint16_t kind)
{
    // Only text, graphic and date objects reach the raster; renderRaster skips objects of any
    // other kind.
    return kind == kKindText || kind == kKindGraphic || kind == kKindDate;
}

// The picture as printed dots: an RGB32 image of black and white only.
QImage toDots(const QImage &picture)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return out;
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Grayscale8) {
        // Both hold one byte per pixel: index 0 or grey 0 is black.
        for (int y = 0; y < picture.height(); ++y) {
            const uchar *in = picture.constScanLine(y);
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = in[x] == 0 ? kBlack : kWhite;
        }
        return out;
    }
    // Any other format is converted first so each pixel reads as ARGB. A dot needs alpha 128 or
    // more and red, green and blue all exactly 0, so dark grey counts as white.
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            line[x] = (qAlpha(in[x]) >= 128 && (in[x] & 0xFFFFFFu) == 0) ? kBlack : kWhite;
    }
    return out;
}

// Copies the dots of `picture` into `target` with its top-left corner at
// (left, top): white and every other non-black colour included, so that a
// later picture erases what lies under it. Parts outside `target` are cut.
void copyPicture(QImage &target, const QImage &picture, int left, int top)
{
    if (picture.isNull())
        return;
    const QImage src = toDots(picture);
    // Clipping example: left -10 with a 30-dot-wide picture on a 500-dot target gives x0 0 and x1
    // 20, so picture columns 10 to 29 land on target columns 0 to 19.
    const int x0 = qMax(0, left);
    const int y0 = qMax(0, top);
    const int x1 = qMin(target.width(), left + src.width());
    const int y1 = qMin(target.height(), top + src.height());
    if (x0 >= x1 || y0 >= y1)
        return; // wholly outside
    for (int y = y0; y < y1; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y - top));
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        std::copy(in + (x0 - left), in + (x1 - left), out + x0);
    }
}

// Without a folder nothing is written and the call counts as a success; otherwise the answer is
// whether saving the image there as BMP under the given name succeeded.
bool writeInspection(const QImage &image, const QString &folder, const char *name)
{
    if (folder.isEmpty())
        return true;
    return image.save(QDir(folder).filePath(QString::fromLatin1(name)), "BMP");
}

// Stores the low 16 bits of value little-endian at offset; the caller keeps offset + 2 inside the
// record, so the 24-byte date record takes offsets up to 22.
void putWord(QByteArray &record, int offset, int value)
{
    qToLittleEndian<quint16>(static_cast<quint16>(value), record.data() + offset);
}

} // namespace

bool isDotPixel(const QImage &picture, int x, int y)
{
    if (!picture.valid(x, y))
        return false;
    if (picture.format() == QImage::Format_Indexed8)
        return picture.pixelIndex(x, y) == 0;
    if (picture.format() == QImage::Format_Grayscale8)
        return picture.constScanLine(y)[x] == 0;
    const QRgb p = picture.pixel(x, y);
    return qAlpha(p) >= 128 && (p & 0xFFFFFFu) == 0;
}

QImage toBlackAndWhite(const QImage &picture)
{
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(kWhite);
    if (picture.isNull())
        return flat;
    {
        // Painting onto the white fill lays any transparency over white before the threshold below
        // is applied.
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    for (int y = 0; y < flat.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(flat.scanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            const QRgb p = line[x];
            // A pixel becomes white only when all three channels are 128 or more: (200, 200, 100)
            // turns black, (128, 128, 128) white.
            const bool light = qRed(p) >= 128 && qGreen(p) >= 128 && qBlue(p) >= 128;
            line[x] = light ? kWhite : kBlack;
        }
    }
    return flat;
}

QImage dotPicture(const QImage &picture)
{
    return toDots(picture);
}

QByteArray imageToRaster(const QImage &image)
{
    const QImage src = toDots(image);
    // Height is not checked: the byte count is simply width times height.
    QByteArray out(static_cast<qsizetype>(src.width()) * src.height(), char(raster::kNoDot));
    auto *p = reinterpret_cast<std::uint8_t *>(out.data());
    // Rows are walked from the bottom up, so byte 0 is the bottom-left pixel; a 500 x 50 image
    // gives 25 000 bytes, with byte 500 starting the second row from the bottom.
    for (int y = src.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x)
            *p++ = line[x] == kBlack ? raster::kDot : raster::kNoDot;
    }
    return out;
}

QImage rasterToImage(const QByteArray &bytes, int width)
{
    // The buffer must hold exactly width x 50 bytes, else a null image comes back; with the
    // default width that is 25 000.
    if (width <= 0 || bytes.size() != static_cast<qsizetype>(width) * raster::kHeight)
        return {};
    QImage image(width, raster::kHeight, QImage::Format_RGB32);
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    // Reads the bytes in the order imageToRaster writes them, filling rows from the bottom; any
    // non-zero byte becomes a dot.
    for (int y = raster::kHeight - 1; y >= 0; --y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = *p++ ? kBlack : kWhite;
    }
    return image;
}

PrintObject *insertRaster(PrintText &text, const QByteArray &bytes)
{
    // The size is checked before anything is inserted, so a wrong buffer leaves the print text
    // unchanged.
    if (bytes.size() != raster::kSize)
        throw PrintTextError("a printer raster has 25000 bytes");
    PrintObject *o = text.insertRaster(rasterToImage(bytes));
    o->left = 0;
    o->top = 0;
    return o;
}

int renderRaster(const PrintText &text, QByteArray &out, QImage *imageOut, const QString &inspectionFolder)
{
    QImage image(raster::kWidth, raster::kHeight, QImage::Format_RGB32);
    // Whatever no picture covers stays white, that is, no dot.
    image.fill(kWhite);
    for (const auto &object : text.objects())
        if (isDrawnKind(object->kind))
            copyPicture(image, object->picture, object->left, object->top);
    // out and imageOut are filled before the inspection file is tried, so they hold the rendering
    // even when -1 comes back.
    out = imageToRaster(image);
    if (imageOut)
        *imageOut = image;
    if (!writeInspection(image, inspectionFolder, raster::kRasterInspectionFile))
        return raster::kError;
    return raster::kSize;
}

DateGlyphTable glyphTableFromWidths(const std::array<int, 11> &widths)
{
    DateGlyphTable table{};
    // Example: widths starting 8 and 5 give entries 3602, 3658 and 3693; entry k is the start of
    // character k in sevenths of a dot.
    table[0] = raster::kFirstGlyph;
    for (size_t k = 0; k < widths.size(); ++k)
        table[k + 1] = static_cast<std::uint16_t>(table[k] + raster::kGlyphUnit * widths[k]);
    return table;
}

int renderDateGlyphs(const PrintText &text, QByteArray &strip, DateGlyphTable &glyphTable,
                     QByteArray &dateRecord, QImage *imageOut, const QString &inspectionFolder)
{
    const QString sample = QString::fromLatin1(kDateSample);
    QImage image(raster::kStripWidth, raster::kHeight, QImage::Format_RGB32);
    image.fill(kWhite);
    int count = 0;
    QFont font;
    // Every date object is visited so that more than one can be reported; each overwrites the
    // font, the record and the strip image, so after the loop they belong to the last date object.
    for (const auto &object : text.objects()) {
        if (!object->isDate())
            continue;
        ++count;
        font = printerFont(object->font);
        const TextExtent extent = textExtent(font, sample);
        // Bytes 3 to 9 stay zero; format, change mode and offset take one byte each.
        dateRecord = QByteArray(raster::kDateRecordSize, '\0');
        dateRecord[0] = static_cast<char>(object->dateFormat);
        dateRecord[1] = static_cast<char>(object->changeMode);
        dateRecord[2] = static_cast<char>(object->dateOffset);
        // Left is stored in the glyph table's unit of 1/7 dot: Left 20 is written as 140.
        putWord(dateRecord, 10, object->left * raster::kGlyphUnit);
        putWord(dateRecord, 12, object->top);
        putWord(dateRecord, 14, object->topMargin);
        putWord(dateRecord, 16, object->font.size);
        putWord(dateRecord, 18, object->bottomMargin);
        putWord(dateRecord, 20, extent.height);
        putWord(dateRecord, 22, extent.width);
        image.fill(kWhite);
        QPainter painter(&image);
        // The strip is cleared for each object and the sample drawn at x 0 and at Top minus the
        // top margin, so the digits stand at the height the date has in the print area.
        drawPrinterText(painter, font, QPoint(0, object->top - object->topMargin), sample);
    }
    // These checks come before any output is set, so with zero or several date objects strip,
    // glyphTable and imageOut stay untouched; with several, dateRecord already holds the last
    // object's record.
    if (count == 0)
        return raster::kNoDateObject;
    if (count > 1)
        return raster::kSeveralDateObjects;

    if (imageOut)
        *imageOut = image;
    const bool written = writeInspection(image, inspectionFolder, raster::kStripInspectionFile);
    // strip is filled even when the inspection file fails, and only then is the failure answered.
    strip = imageToRaster(image);
    if (!written)
        return raster::kError;

    const QList<int> widths = characterWidths(font, sample);
    // One width per character of the sample is needed for the eleven steps of the glyph table.
    if (widths.size() != 11)
        return raster::kError;
    std::array<int, 11> w{};
    int sum = 0;
    for (size_t k = 0; k < w.size(); ++k) {
        w[k] = widths[static_cast<qsizetype>(k)];
        sum += w[k];
    }
    // The table is stored before the width comparison, so glyphTable is filled also when -2 comes
    // back.
    glyphTable = glyphTableFromWidths(w);
    if (raster::kGlyphUnit * sum != raster::kGlyphUnit * textExtent(font, sample).width)
        return raster::kGlyphWidthsDiffer;
    return raster::kStripSize;
}

} // namespace tamrix
