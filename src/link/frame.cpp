/*
 * Builds request frames and turns them into the bytes sent on the wire. `Frame::request` sets the
 * request control byte and the command, and appends the data bytes one at a time. `buildWire` then
 * checks the frame and writes start, header, optional length byte, data, CRC and end into a
 * `WireBuffer`. It also writes back into the frame the fields it sends, so the frame matches the
 * wire form.
 */
#include "link/frame.h"

#include "base/crc16.h"

namespace tamrix::link {

Frame Frame::request(std::uint8_t command, std::initializer_list<std::uint8_t> bytes)
{
    Frame f;
    f.control = kRequestControl;
    f.command = command;
    for (std::uint8_t b : bytes)
        f.append(b);
    return f;
}

void Frame::append(std::uint8_t byte)
{
    // The array has room for `kMaxData` bytes; later bytes are dropped.
    if (length < kMaxData)
        data[length] = byte;
    // The length stops at 255 rather than wrapping, so an overfull frame can never come back under
    // `kMaxData`.
    if (length < 0xFF)
        ++length;
}

int fixedLength(std::uint8_t control)
{
    switch (control & kLengthModeMask) {
    case kLengthNone:
        return 0;
    case kLengthOne:
        return 1;
    case kLengthFour:
        return 4;
    default:
        return -1;
    }
}

int buildWire(Frame &request, WireBuffer &out)
{
    // Every bit of `kRequestControl` must be set; other bits may be set as well.
    if ((request.control & kRequestControl) != kRequestControl)
        return kSendBadControl;
    if (request.length > kMaxData)
        return kSendBadLength;

    request.start = kStx;
    int n = 0;
    out[n++] = kStx;
    out[n++] = request.control;
    out[n++] = request.command;
    const int fixed = fixedLength(request.control);
    // In explicit mode the length byte is sent. In a fixed mode the mode's count replaces the
    // frame's length and decides how many data bytes follow.
    if (fixed < 0)
        out[n++] = request.length;
    else
        request.length = static_cast<std::uint8_t>(fixed);
    for (int i = 0; i < request.length; ++i)
        out[n++] = request.data[i];
    // The CRC covers everything between the start byte and the CRC itself.
    const std::uint16_t crc = crc16(std::span<const std::uint8_t>(out.data() + 1, static_cast<std::size_t>(n - 1)));
    request.crcLow = static_cast<std::uint8_t>(crc & 0xFF);
    request.crcHigh = static_cast<std::uint8_t>(crc >> 8);
    request.end = kEtx;
    out[n++] = request.crcLow;
    out[n++] = request.crcHigh;
    out[n++] = kEtx;
    // For example, explicit mode with 3 data bytes gives 1 + 1 + 1 + 1 + 3 + 2 + 1 = 10 wire
    // bytes.
    return n;
}

} // namespace tamrix::link
