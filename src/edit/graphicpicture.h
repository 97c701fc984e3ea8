#pragma once
// Pictures of graphic objects: black and white only, one pixel per printer
// dot. Reading picture files, the conversion to black and white, the
// stretched copy that scaling makes from the kept source picture, and the
// rule that keeps width and height in proportion.
//
// Pictures made here are Format_Grayscale8 with 0 for black and 255 for
// white, as the print-text file reader makes them.
#include "model/printtext.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace tamrix::graphic {

// Largest side a print-text file can hold (its sizes are 16-bit words).
inline constexpr int kMaxPictureSide = 65535;
// Most dots of a picture taken: what one print text holds.
inline constexpr qint64 kMaxPictureDots = kMaxGraphicDots;
// Range of the height and width edits.
inline constexpr int kMinEditSize = 1;
inline constexpr int kMaxEditSize = 1000;

// A white picture of w x h (null for a size below 1).
QImage whitePicture(int width, int height);

// Black and white from colours: pure black and pure white stay; any other
// pixel becomes white when red, green and blue are all >= 128, black
// otherwise. Transparent parts count as drawn on white.
QImage toBlackAndWhite(const QImage &image);

// Black and white from a black-and-white picture that may carry other
// colours (a focus mark, a stray grey): white stays white, every other
// colour becomes black.
QImage toTwoColours(const QImage &image);

// `source` stretched to width x height, black and white only: enlarging
// repeats source pixels; shrinking makes a target pixel black when any of the
// source pixels it covers is black, so that thin black lines are kept.
// Stretching to the source's own size gives the source back unchanged.
QImage stretched(const QImage &source, int width, int height);

// --- picture files ------------------------------------------------------------

// Extensions the file dialog offers: those Qt reads here (bmp, dib, jpg,
// jpeg, jpe, jfif, png, ico, gif ...), lower case, bmp first.
QStringList readableExtensions();
bool isReadableExtension(const QString &extension);

struct LoadedPicture {
    QImage picture; // black and white; null when the file was refused
    QString error;  // why it was refused: names the file and the reason

    bool ok() const { return !picture.isNull(); }
};

// Reads a picture file by its extension and converts it to black and white.
// Refused: a type Qt cannot read here, a file that is no picture of its
// type, and a picture wider or higher than a print-text file can hold or of
// more dots than a print text holds (told by the file's header, before the
// picture is decoded).
LoadedPicture loadPictureFile(const QString &path);

// --- proportional sizes ------------------------------------------------------------

// width / height while "Proportional" is ticked and both are above 0;
// 1.0 otherwise.
double proportionRatio(bool proportional, int width, int height);

struct SizePair {
    int width = 1;
    int height = 1;

    friend bool operator==(const SizePair &, const SizePair &) = default;
};

// A new height (already in 1 ... 1000). With "Proportional" the width is
// height x ratio cut towards zero, at least 1; when it would pass 1000 the
// width becomes 1000 and the height 1000 / ratio cut towards zero. Without
// it the width stays `width`.
SizePair heightChanged(int height, bool proportional, double ratio, int width);

// A new width, mirroring heightChanged: height = width / ratio.
SizePair widthChanged(int width, bool proportional, double ratio, int height);

} // namespace tamrix::graphic
