#pragma once
// The print text as the printer prints it: the 500 x 50 printer raster and,
// for the date object, the 490 x 50 strip of date digits with its glyph table
// and date record.
#include "model/printtext.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

namespace tamrix {

namespace raster {
inline constexpr int kWidth = 500;
inline constexpr int kHeight = 50;
inline constexpr int kSize = kWidth * kHeight; // 25 000 bytes
inline constexpr int kStripWidth = 490;
inline constexpr int kStripSize = kStripWidth * kHeight; // 24 500 bytes
inline constexpr std::uint8_t kDot = 255;                // a printed dot
inline constexpr std::uint8_t kNoDot = 0;
inline constexpr int kGlyphEntries = 12;           // 11 glyph starts and the end
inline constexpr std::uint16_t kFirstGlyph = 3602; // entry 0 of the glyph table
inline constexpr int kGlyphUnit = 7;               // table unit: 1/7 dot
inline constexpr int kDateRecordSize = 24;

// Files written into the temporary folder on every rendering, for
// inspection.
inline constexpr const char *kRasterInspectionFile = "DruckerHpData.bmp";
inline constexpr const char *kStripInspectionFile = "DruckerCharData.bmp";

// Answers of renderDateGlyphs besides the dot count.
inline constexpr int kNoDateObject = 0;
inline constexpr int kError = -1;
inline constexpr int kGlyphWidthsDiffer = -2;
inline constexpr int kSeveralDateObjects = -3;
} // namespace raster

using DateGlyphTable = std::array<std::uint16_t, raster::kGlyphEntries>;

// Whether a pixel of a picture is a printed dot: index 0 (the black entry)
// of an 8-bit palette picture, 0 of a grey picture, and opaque black
// (alpha 128 or more) of any other picture. Every other colour, yellow and
// grey included, counts as white. The print-text file writes its picture
// bytes by the same rule.
bool isDotPixel(const QImage &picture, int x, int y);

// The picture reduced to printed dots: an RGB32 image of the same size
// holding only black and white.
QImage dotPicture(const QImage &picture);

// A picture file's picture made black and white, pixel by pixel: pure black
// and pure white stay, any other colour becomes white when red, green and
// blue are all 128 or more, else black. Transparent parts are taken as
// lying on white. No dithering.
QImage toBlackAndWhite(const QImage &picture);

// Turns an image of `width` x 50 into raster bytes: rows from the bottom row
// up, each row left to right, 255 for a dot and 0 otherwise.
QByteArray imageToRaster(const QImage &image);
// The inverse: raster bytes (width x 50, bottom row first; any non-zero byte
// is a dot) to a black and white RGB32 image. An empty image for a buffer
// whose size is not a multiple of 50.
QImage rasterToImage(const QByteArray &raster, int width = raster::kWidth);

// Appends a graphic object at (0, 0), 500 x 50 dots, made from a printer
// raster of 25 000 bytes (a print text that comes back from the printer).
// Throws PrintTextError when the print text is full or the buffer is not
// 25 000 bytes long.
PrintObject *insertRaster(PrintText &text, const QByteArray &raster);

// Draws the print text into the printer raster: every object of the list in
// list order (kinds 1000, 2000, 3000), its whole picture with the white
// background, at its position, clipped to 500 x 50; later objects overwrite
// earlier ones. `raster` becomes 25 000 bytes. When `image` is given it
// receives the 500 x 50 picture; when `inspectionFolder` is not empty the
// picture is also written there as "DruckerHpData.bmp". Answers 25 000 (the
// dots written), or -1 when the inspection file cannot be written.
int renderRaster(const PrintText &text, QByteArray &raster, QImage *image = nullptr,
                 const QString &inspectionFolder = {});

// Draws "0123456789." in the font of the print text's date object into the
// 490 x 50 date strip, at the height the date stands in the print area, and
// fills the glyph table and the 24-byte date record:
//   0 format, 1 change mode, 2 offset, 3..9 0, 10 Left x 7, 12 Top,
//   14 top margin, 16 size in points, 18 bottom margin, 20 sample height,
//   22 sample width (16-bit values little-endian).
// Answers 0 without a date object, -3 with more than one, -2 when the single
// glyph widths do not add up to the sample's width, -1 when the inspection
// file "DruckerCharData.bmp" cannot be written into `inspectionFolder` (not
// written when that is empty), else 24 500.
int renderDateGlyphs(const PrintText &text, QByteArray &strip, DateGlyphTable &glyphTable,
                     QByteArray &dateRecord, QImage *image = nullptr,
                     const QString &inspectionFolder = {});

// Glyph table from the widths of the eleven characters of "0123456789.":
// entry 0 is 3602, entry k + 1 is entry k + 7 x width k.
DateGlyphTable glyphTableFromWidths(const std::array<int, 11> &widths);

} // namespace tamrix
