#pragma once
// Re-ordering of printer pictures into the nozzle layout of the print head,
// and back.
//
// A picture is W columns x 50 rows, one byte per dot (255 = printed, 0 = not),
// row 0 at the bottom: the first W bytes are row 0, the last W bytes row 49.
// The print head has two nozzle rows nine columns apart. Its data are W + 9
// columns of seven bytes, column c at bytes 7c .. 7c + 6, every bit inverted
// (a 0 bit prints).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tamrix {

inline constexpr int kPrintRows = 50;
inline constexpr int kRasterColumns = 500;     // printer raster
inline constexpr int kGlyphStripColumns = 490; // date digit strip
inline constexpr int kNozzleRowDistance = 9;   // columns between the two nozzle rows
inline constexpr int kNozzleBytesPerColumn = 7;

inline constexpr std::size_t kRasterSize = std::size_t(kRasterColumns) * kPrintRows;         // 25 000
inline constexpr std::size_t kGlyphStripSize = std::size_t(kGlyphStripColumns) * kPrintRows; // 24 500

constexpr std::size_t encodedSize(int columns)
{
    return std::size_t(columns + kNozzleRowDistance) * kNozzleBytesPerColumn;
}
inline constexpr std::size_t kEncodedRasterSize = encodedSize(kRasterColumns);         // 3563
inline constexpr std::size_t kEncodedGlyphStripSize = encodedSize(kGlyphStripColumns); // 3493

using NozzleMask = std::array<std::uint8_t, kNozzleBytesPerColumn>;

// Where a picture row lands in a nozzle column: byte index and bit.
struct NozzleBit {
    int byte;
    std::uint8_t bit;
};
// Row 0..49 of the (already flipped, for 180 degrees) picture.
NozzleBit nozzleBitOfRow(int row);

// Encodes a picture of `columns` x 50 bytes into encodedSize(columns) bytes.
// `rotated` selects 180 degrees: the picture is printed upside down and the
// roles of the two nozzle rows are exchanged. Returns an empty vector when
// `picture` does not hold columns x 50 bytes.
std::vector<std::uint8_t> encodeNozzles(std::span<const std::uint8_t> picture, int columns, bool rotated);

// The exact inverse of encodeNozzles: returns columns x 50 bytes of 0/255.
// Returns an empty vector when `encoded` is shorter than encodedSize(columns);
// bytes beyond that are ignored.
std::vector<std::uint8_t> decodeNozzles(std::span<const std::uint8_t> encoded, int columns, bool rotated);

// The seven-byte nozzle mask of a date object (one column, not inverted):
// the rows the date occupies. `top` is the date object's Top, `textHeight`
// the height of the digit string in its font, the margins those of the object.
NozzleMask dateNozzleMask(int top, int textHeight, int topMargin, int bottomMargin, bool rotated);

} // namespace tamrix
