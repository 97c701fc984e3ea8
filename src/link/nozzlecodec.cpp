#include "link/nozzlecodec.h"

namespace tamrix {

namespace {

// Rows 0..25 fill the four "low" bits of bytes 0..6 (rows 24 and 25 only
// byte 6), rows 26..49 the four "high" bits of bytes 0..5.
constexpr std::uint8_t kLowBits[4] = {0x10, 0x80, 0x01, 0x08};
constexpr std::uint8_t kHighBits[4] = {0x20, 0x40, 0x02, 0x04};

// Row r of the picture as the head sees it (after the 180 degree flip):
// even rows go to the leading nozzle row at 0 degrees, odd rows to the
// trailing one; at 180 degrees the roles are exchanged.
bool rowLeads(int row, bool rotated)
{
    return ((row % 2) == 0) != rotated;
}

} // namespace

NozzleBit nozzleBitOfRow(int row)
{
    if (row < 26)
        return {row / 4, kLowBits[row % 4]};
    const int s = row - 26;
    return {s / 4, kHighBits[s % 4]};
}

std::vector<std::uint8_t> encodeNozzles(std::span<const std::uint8_t> picture, int columns, bool rotated)
{
    if (columns <= 0 || picture.size() != std::size_t(columns) * kPrintRows)
        return {};
    std::vector<std::uint8_t> out(encodedSize(columns), 0);
    for (int row = 0; row < kPrintRows; ++row) {
        const int sourceRow = rotated ? kPrintRows - 1 - row : row;
        const std::uint8_t *src = picture.data() + std::size_t(sourceRow) * columns;
        const NozzleBit nb = nozzleBitOfRow(row);
        const int shift = rowLeads(row, rotated) ? 0 : kNozzleRowDistance;
        for (int x = 0; x < columns; ++x) {
            if (src[x] == 255)
                out[std::size_t(x + shift) * kNozzleBytesPerColumn + nb.byte] |= nb.bit;
        }
    }
    for (std::uint8_t &b : out)
        b = static_cast<std::uint8_t>(~b);
    return out;
}

std::vector<std::uint8_t> decodeNozzles(std::span<const std::uint8_t> encoded, int columns, bool rotated)
{
    if (columns <= 0 || encoded.size() < encodedSize(columns))
        return {};
    std::vector<std::uint8_t> picture(std::size_t(columns) * kPrintRows, 0);
    for (int row = 0; row < kPrintRows; ++row) {
        const int sourceRow = rotated ? kPrintRows - 1 - row : row;
        std::uint8_t *dst = picture.data() + std::size_t(sourceRow) * columns;
        const NozzleBit nb = nozzleBitOfRow(row);
        const int shift = rowLeads(row, rotated) ? 0 : kNozzleRowDistance;
        for (int x = 0; x < columns; ++x) {
            // A cleared bit is a printed dot.
            if ((encoded[std::size_t(x + shift) * kNozzleBytesPerColumn + nb.byte] & nb.bit) == 0)
                dst[x] = 255;
        }
    }
    return picture;
}

NozzleMask dateNozzleMask(int top, int textHeight, int topMargin, int bottomMargin, bool rotated)
{
    NozzleMask mask{};
    int e = kPrintRows - 1 - top;
    if (e > kPrintRows - 1)
        e = kPrintRows - 1;
    int f = e - (textHeight - topMargin - bottomMargin) + 1;
    if (f < 0)
        f = 0;
    for (int r = f; r <= e; ++r) {
        if (r < 0 || r >= kPrintRows)
            continue;
        const NozzleBit nb = nozzleBitOfRow(rotated ? kPrintRows - 1 - r : r);
        mask[std::size_t(nb.byte)] |= nb.bit;
    }
    return mask;
}

} // namespace tamrix
