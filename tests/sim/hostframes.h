#pragma once
// Host-side frames for the simulator tests, built and checked here by hand
// (only the CRC routine is shared) so that the tests do not lean on the
// simulator's own frame code.
#include "base/crc16.h"

#include <QByteArray>
#include <cstdint>
#include <initializer_list>

namespace simtest {

// A request as the PC sends it: control 0xD1, explicit length.
inline QByteArray request(std::uint8_t command, const QByteArray &data = {})
{
    QByteArray body;
    body.append(char(0xD1));
    body.append(char(command));
    body.append(char(data.size()));
    body.append(data);
    const std::uint16_t crc = tamrix::crc16(body);
    QByteArray wire(1, char(0x02));
    wire.append(body);
    wire.append(char(crc & 0xFF));
    wire.append(char(crc >> 8));
    wire.append(char(0x03));
    return wire;
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

struct Reply {
    bool valid = false; // start, CRC and end correct and frame complete
    std::uint8_t control = 0;
    std::uint8_t command = 0;
    QByteArray data;
    int consumed = 0; // wire bytes the frame took
};

// Decodes one reply frame at the start of `wire` the way the PC reads it.
inline Reply decodeReply(const QByteArray &wire)
{
    Reply r;
    if (wire.size() < 6 || static_cast<std::uint8_t>(wire[0]) != 0x02)
        return r;
    r.control = static_cast<std::uint8_t>(wire[1]);
    r.command = static_cast<std::uint8_t>(wire[2]);
    std::uint16_t crc = tamrix::crc16Update(tamrix::kCrcInit, r.control);
    crc = tamrix::crc16Update(crc, r.command);
    int pos = 3;
    int len = 0;
    switch (r.control >> 6) {
    case 0: len = 0; break;
    case 1: len = 1; break;
    case 2: len = 4; break;
    default:
        len = static_cast<std::uint8_t>(wire[3]);
        crc = tamrix::crc16Update(crc, static_cast<std::uint8_t>(len));
        pos = 4;
        if (len > 23)
            return r;
    }
    if (wire.size() < pos + len + 3)
        return r;
    r.data = wire.mid(pos, len);
    for (char c : r.data)
        crc = tamrix::crc16Update(crc, static_cast<std::uint8_t>(c));
    const auto lo = static_cast<std::uint8_t>(wire[pos + len]);
    const auto hi = static_cast<std::uint8_t>(wire[pos + len + 1]);
    const auto end = static_cast<std::uint8_t>(wire[pos + len + 2]);
    r.consumed = pos + len + 3;
    r.valid = lo == (crc & 0xFF) && hi == (crc >> 8) && end == 0x03 && (r.control & 0x21) == 0x21;
    return r;
}

} // namespace simtest
