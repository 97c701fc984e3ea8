/*
 * Turns picture files and images into one-byte-per-pixel black-and-white pictures and rescales
 * them. mapPixels is the shared converter: it asks a rule, pixel by pixel, whether the result is
 * black, after laying transparent parts on white; toBlackAndWhite and toTwoColours differ only in
 * their rule. loadPictureFile picks a reader by extension, checks the size the header announces,
 * decodes, checks the decoded size and then converts. stretched works from a two-colour copy of
 * the source, and the two size functions keep the partner side inside the edit range while
 * "Proportional" is ticked.
 */
#include "edit/graphicpicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tamrix::graphic {

namespace {

constexpr uchar kBlackValue = 0;
constexpr uchar kWhiteValue = 255;

// Qt's reader for an extension, or empty for one it does not know here.
QByteArray formatOf(const QString &extension)
{
    const QString e = extension.toLower();
    if (e == QLatin1String("dib"))
        return "bmp";
    if (e == QLatin1String("jpe") || e == QLatin1String("jfif"))
        return "jpeg";
    const QByteArray f = e.toLatin1();
    return QImageReader::supportedImageFormats().contains(f) ? f : QByteArray();
}

// The picture as plain RGB, transparent parts laid on white.
QImage onWhite(const QImage &image)
{
    // Without alpha, a plain conversion is enough. With alpha, the picture is painted over white,
    // so fully transparent pixels end up white and count as white for the rules.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

template <typename Rule>
QImage mapPixels(const QImage &image, Rule rule)
{
    if (image.isNull())
        return QImage();
    // Grayscale8 input is read byte by byte and passed to the rule as a grey RGB value, without
    // converting the whole picture first.
    if (image.format() == QImage::Format_Grayscale8) {
        QImage out(image.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < image.height(); ++y) {
            const uchar *s = image.constScanLine(y);
            uchar *d = out.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                d[x] = rule(qRgb(s[x], s[x], s[x])) ? kBlackValue : kWhiteValue;
        }
        return out;
    }
    const QImage rgb = onWhite(image);
    QImage out(rgb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *d = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            d[x] = rule(s[x]) ? kBlackValue : kWhiteValue;
    }
    return out;
}

} // namespace

QImage whitePicture(int width, int height)
{
    if (width < 1 || height < 1)
        return QImage();
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(kWhiteValue);
    return image;
}

QImage toBlackAndWhite(const QImage &image)
{
    // Answers true for black.
    return mapPixels(image, [](QRgb p) {
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        if (r == 0 && g == 0 && b == 0)
            return true;
        if (r == 255 && g == 255 && b == 255)
            return false;
        // Mixed colours turn white only when all three channels are at least 128: (200, 130, 128)
        // becomes white, while (200, 127, 200) becomes black.
        return !(r >= 128 && g >= 128 && b >= 128);
    });
}

QImage toTwoColours(const QImage &image)
{
    // Only the low 24 bits are compared, so alpha is ignored and only exact (255, 255, 255) stays
    // white.
    return mapPixels(image, [](QRgb p) { return (p & 0x00FFFFFF) != 0x00FFFFFF; });
}

QImage stretched(const QImage &source, int width, int height)
{
    if (source.isNull() || width < 1 || height < 1)
        return QImage();
    // A Grayscale8 source is used as it is. In the loops below, only bytes equal to kBlackValue
    // count as black.
    const QImage src = source.format() == QImage::Format_Grayscale8 ? source : toTwoColours(source);
    // The copy gives the caller its own picture even when nothing is stretched.
    if (width == src.width() && height == src.height())
        return src.copy();
    const qint64 sw = src.width();
    const qint64 sh = src.height();
    // Source span [first, last] of target index i of n along a side of s:
    // one source pixel when enlarging, all pixels it covers when shrinking.
    auto span = [](qint64 i, qint64 n, qint64 s) {
        // The sums use qint64 because i * s can pass the int range for sides up to 65535.
        // Shrinking 5 to 2 gives the spans [0, 1] and [2, 4]. Enlarging 2 to 5 gives target 2 the
        // span [0, 0] and target 3 the span [1, 1].
        const int first = static_cast<int>(i * s / n);
        const int last = std::max(first, static_cast<int>((i + 1) * s / n) - 1);
        return std::pair{first, last};
    };
    QImage out(width, height, QImage::Format_Grayscale8);
    // For each target row, the covered source rows are merged first, column by column, into one
    // row of black flags. The column spans are then searched in that merged row only.
    std::vector<uchar> rowHasBlack(static_cast<size_t>(sw));
    for (int y = 0; y < height; ++y) {
        // A target pixel is black when any source pixel it covers is black,
        // so that thin black lines survive shrinking.
        const auto [y0, y1] = span(y, height, sh);
        std::fill(rowHasBlack.begin(), rowHasBlack.end(), uchar(0));
        for (int sy = y0; sy <= y1; ++sy) {
            const uchar *s = src.constScanLine(sy);
            for (qint64 x = 0; x < sw; ++x)
                if (s[x] == kBlackValue)
                    rowHasBlack[static_cast<size_t>(x)] = 1;
        }
        uchar *d = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const auto [x0, x1] = span(x, width, sw);
            bool black = false;
            for (int sx = x0; sx <= x1 && !black; ++sx)
                black = rowHasBlack[static_cast<size_t>(sx)] != 0;
            d[x] = black ? kBlackValue : kWhiteValue;
        }
    }
    return out;
}

QStringList readableExtensions()
{
    QStringList list;
    auto add = [&list](const QString &e) {
        if (!list.contains(e) && !formatOf(e).isEmpty())
            list.append(e);
    };
    // These extensions are tried first and in this order, so bmp leads the list. Duplicates and
    // extensions Qt cannot read here are dropped. Qt's own format names follow, lower-cased.
    for (const char *e : {"bmp", "dib", "jpg", "jpeg", "jpe", "jfif", "png", "ico", "gif"})
        add(QString::fromLatin1(e));
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        add(QString::fromLatin1(f).toLower());
    return list;
}

bool isReadableExtension(const QString &extension)
{
    return !formatOf(extension).isEmpty();
}

LoadedPicture loadPictureFile(const QString &path)
{
    LoadedPicture result;
    const QFileInfo info(path);
    const QByteArray format = formatOf(info.suffix());
    if (format.isEmpty()) {
        result.error = QStringLiteral("%1: pictures of type \"%2\" cannot be read").arg(path, info.suffix());
        return result;
    }
    QImageReader reader(path, format);
    // With auto-transform off, Qt does not rotate or flip the picture by its orientation data, so
    // the pixels keep the order stored in the file.
    reader.setAutoTransform(false);
    // The size the file's header announces is checked before the picture is
    // decoded, and the decoded one again.
    auto tooLarge = [&path](QSize size) {
        // Sides are checked before the dot count, and the count is taken in qint64, because 65535
        // x 65535 passes the int range.
        if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
            return QStringLiteral("%1: picture of %2 x %3 dots is larger than %4 dots a side")
                .arg(path)
                .arg(size.width())
                .arg(size.height())
                .arg(kMaxPictureSide);
        if (qint64(size.width()) * size.height() > kMaxPictureDots)
            return QStringLiteral("%1: picture of %2 x %3 dots is larger than the %4 dots a print text holds")
                .arg(path)
                .arg(size.width())
                .arg(size.height())
                .arg(kMaxPictureDots);
        return QString();
    };
    // A reader that cannot tell the size from the header reports an invalid size, which passes
    // this check; the check of the decoded picture below still applies.
    if (const QString why = tooLarge(reader.size()); !why.isEmpty()) {
        result.error = why;
        return result;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        result.error = QStringLiteral("%1: %2").arg(path, reader.errorString());
        return result;
    }
    if (const QString why = tooLarge(image.size()); !why.isEmpty()) {
        result.error = why;
        return result;
    }
    result.picture = toBlackAndWhite(image);
    return result;
}

double proportionRatio(bool proportional, int width, int height)
{
    if (proportional && width > 0 && height > 0)
        return double(width) / double(height);
    return 1.0;
}

SizePair heightChanged(int height, bool proportional, double ratio, int width)
{
    SizePair s{width, height};
    if (!proportional)
        return s;
    // Example: height 300 with ratio 4.0 gives 1200, so the width becomes 1000 and the height
    // trunc(1000 / 4) = 250. Height 500 with ratio 0.001 gives 0.5, which is cut to 0 and raised
    // to a width of 1.
    const double w = std::trunc(height * ratio);
    if (w < 1) {
        s.width = 1;
    } else if (w > kMaxEditSize) {
        s.width = kMaxEditSize;
        s.height = static_cast<int>(std::trunc(kMaxEditSize / ratio));
    } else {
        s.width = static_cast<int>(w);
    }
    return s;
}

SizePair widthChanged(int width, bool proportional, double ratio, int height)
{
    SizePair s{width, height};
    if (!proportional)
        return s;
    // Example: width 300 with ratio 0.25 gives a height of 1200, so the height becomes 1000 and
    // the width trunc(1000 x 0.25) = 250.
    const double h = std::trunc(width / ratio);
    if (h < 1) {
        s.height = 1;
    } else if (h > kMaxEditSize) {
        s.height = kMaxEditSize;
        s.width = static_cast<int>(std::trunc(kMaxEditSize * ratio));
    } else {
        s.height = static_cast<int>(h);
    }
    return s;
}

} // namespace tamrix::graphic
