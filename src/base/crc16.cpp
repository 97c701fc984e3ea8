/*
 * Computes the CRC-16 described in the header with a 256-entry table built at compile time, one
 * byte per step.
 */
#include "base/crc16.h"

#include <QByteArray>
#include <array>

namespace tamrix {
namespace {

constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // Each entry is the CRC of byte i placed in the high byte, after eight shift-and-XOR
        // rounds.
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kTable = makeTable();

} // namespace

std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte)
{
    // The high byte XORed with the input picks the entry, and the low byte moves up.
    return static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
}

std::uint16_t crc16Update(std::uint16_t crc, std::span<const std::uint8_t> data)
{
    for (std::uint8_t b : data)
        crc = crc16Update(crc, b);
    return crc;
}

std::uint16_t crc16(const QByteArray &data)
{
    // The bytes are read as unsigned; empty data gives kCrcInit.
    return crc16(std::span(reinterpret_cast<const std::uint8_t *>(data.constData()),
                           static_cast<std::size_t>(data.size())));
}

} // namespace tamrix
