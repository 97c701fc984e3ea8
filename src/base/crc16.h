#pragma once
// CRC-16 with polynomial 0x1021, initial value 0xFFFF, no reflection and no
// final XOR (known as CRC-16/CCITT-FALSE; check value 0x29B1 over "123456789").
// The one routine for print-text files, serial frames and slot checksums.
#include <cstddef>
#include <cstdint>
#include <span>

class QByteArray;

namespace tamrix {

inline constexpr std::uint16_t kCrcInit = 0xFFFF;

// Continues a running CRC over `data`; start with kCrcInit.
std::uint16_t crc16Update(std::uint16_t crc, std::span<const std::uint8_t> data);
std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte);

inline std::uint16_t crc16(std::span<const std::uint8_t> data)
{
    return crc16Update(kCrcInit, data);
}
std::uint16_t crc16(const QByteArray &data);

} // namespace tamrix
