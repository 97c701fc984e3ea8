#pragma once
// The frame buffer of one request or reply, and the wire form of a request.
#include "link/protocol.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace tamrix::link {

// One frame in memory, 30 bytes in the order of the fields (the wire order
// differs: the command travels before the length byte).
struct Frame {
    std::uint8_t start = 0;
    std::uint8_t control = 0;
    std::uint8_t length = 0; // number of data bytes, 0..23
    std::uint8_t command = 0;
    std::array<std::uint8_t, kMaxData> data{};
    std::uint8_t crcLow = 0;
    std::uint8_t crcHigh = 0;
    std::uint8_t end = 0;

    // A request with control byte 0xD1 and an explicit length.
    static Frame request(std::uint8_t command, std::initializer_list<std::uint8_t> bytes = {});

    // Appends one data byte (ignored beyond 23 bytes; the length still
    // counts up so that the sender refuses the frame).
    void append(std::uint8_t byte);

    // True for a reply whose length mode is explicit and whose length is at
    // least `minLength`: the newer reply format of several commands.
    bool isNewerFormat(int minLength) const
    {
        return (control & kLengthModeMask) == kLengthExplicit && length >= minLength;
    }
};
static_assert(sizeof(Frame) == kMaxFrameBytes);

using WireBuffer = std::array<std::uint8_t, kMaxFrameBytes>;

// Checks a request and builds its wire bytes: start, control, command, the
// length byte (explicit length mode only), data, CRC low, CRC high, end.
// Fills the frame's start, CRC and (for the fixed length modes) length
// fields as sent. Returns the number of wire bytes or a send error code
// (-1 control byte lacks a bit of 0xD1, -2 length above 23).
int buildWire(Frame &request, WireBuffer &out);

// Data byte count of a fixed length mode (0, 1 or 4); -1 for the explicit mode.
int fixedLength(std::uint8_t control);

} // namespace tamrix::link
