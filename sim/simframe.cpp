/*
 * Builds and parses the serial frames laid out in simframe.h. encodeFrame fits the data to the
 * control byte's length mode. frameCrc then computes the CRC over the same bytes the wire carries,
 * and the frame is assembled around it. FrameReader collects incoming bytes with push and hands
 * out checked frames with next, which searches again from the next start byte after any bad
 * candidate. Both calls share the buffer and the skip and error counters.
 */
#include "simframe.h"

#include "base/crc16.h"

namespace tamrix::sim {

namespace {

// Gives the data length fixed by the mode, or -1 for the explicit mode, whose length comes from
// its own byte on the wire.
int fixedLength(LengthMode mode)
{
    switch (mode) {
    case LengthMode::None: return 0;
    case LengthMode::One: return 1;
    case LengthMode::Four: return 4;
    case LengthMode::Explicit: break;
    }
    return -1;
}

LengthMode modeOf(std::uint8_t control)
{
    // Reads the top two bits of the control byte: 0xE3 >> 6 gives 3, the explicit mode.
    return static_cast<LengthMode>(control >> 6);
}

} // namespace

std::uint16_t frameCrc(std::uint8_t control, std::uint8_t command, const QByteArray &data)
{
    std::uint16_t crc = crc16Update(kCrcInit, control);
    crc = crc16Update(crc, command);
    // The length byte is covered only when it is sent, so sender and reader get the same CRC as
    // long as both pass the data actually carried.
    if (modeOf(control) == LengthMode::Explicit)
        crc = crc16Update(crc, static_cast<std::uint8_t>(data.size()));
    for (char c : data)
        crc = crc16Update(crc, static_cast<std::uint8_t>(c));
    return crc;
}

QByteArray encodeFrame(std::uint8_t control, std::uint8_t command, QByteArray data)
{
    const LengthMode mode = modeOf(control);
    const int fixed = fixedLength(mode);
    // Fixed modes pad or cut the data: mode 01 given three data bytes sends only the first.
    if (fixed >= 0) {
        if (data.size() > fixed)
            data.truncate(fixed);
        while (data.size() < fixed)
            data.append('\0');
    } else if (data.size() > kMaxData) {
        data.truncate(kMaxData);
    }
    const std::uint16_t crc = frameCrc(control, command, data);
    QByteArray out;
    // Seven bytes surround the data: start, control, command, length, two CRC bytes and end.
    out.reserve(data.size() + 7);
    out.append(char(kStx));
    out.append(char(control));
    out.append(char(command));
    if (mode == LengthMode::Explicit)
        out.append(char(data.size()));
    out.append(data);
    // The CRC goes low byte first.
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    out.append(char(kEtx));
    return out;
}

void FrameReader::push(const QByteArray &bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return;
    // A gap longer than kStaleMs since the last push abandons the buffered partial frame, and its
    // bytes count as skipped.
    if (!m_buf.isEmpty() && nowMs - m_lastPushMs > kStaleMs) {
        m_skipped += static_cast<quint64>(m_buf.size());
        m_buf.clear();
    }
    m_lastPushMs = nowMs;
    m_buf.append(bytes);
}

std::optional<Frame> FrameReader::next()
{
    for (;;) {
        const qsizetype start = m_buf.indexOf(char(kStx));
        if (start < 0) {
            m_skipped += static_cast<quint64>(m_buf.size());
            m_buf.clear();
            return std::nullopt;
        }
        // Everything before the start byte is dropped so that the candidate frame begins at index
        // 0.
        if (start > 0) {
            m_skipped += static_cast<quint64>(start);
            m_buf.remove(0, start);
        }
        // Start, control and command are needed before the length can be known, so this waits for
        // more bytes.
        if (m_buf.size() < 3)
            return std::nullopt;
        const auto control = static_cast<std::uint8_t>(m_buf[1]);
        const auto command = static_cast<std::uint8_t>(m_buf[2]);
        const LengthMode mode = modeOf(control);
        int header = 3;
        int length = fixedLength(mode);
        if (length < 0) {
            if (m_buf.size() < 4)
                return std::nullopt;
            length = static_cast<std::uint8_t>(m_buf[3]);
            header = 4;
            // A length over 23 cannot belong to a valid frame. Only the start byte is dropped
            // before searching again, so a real frame inside these bytes is still found.
            if (length > kMaxData) {
                ++m_badFrames;
                m_buf.remove(0, 1);
                continue;
            }
        }
        // Header, data, two CRC bytes and the end byte: an explicit frame with 5 data bytes needs
        // 4 + 5 + 3 = 12 bytes.
        const int total = header + length + 3;
        if (m_buf.size() < total)
            return std::nullopt;
        const QByteArray data = m_buf.mid(header, length);
        const std::uint16_t crc = frameCrc(control, command, data);
        const auto lo = static_cast<std::uint8_t>(m_buf[header + length]);
        const auto hi = static_cast<std::uint8_t>(m_buf[header + length + 1]);
        const auto end = static_cast<std::uint8_t>(m_buf[header + length + 2]);
        // Any mismatch counts as a bad frame, and all of the candidate's bytes except its start
        // byte stay in the buffer.
        if (lo != (crc & 0xFF) || hi != (crc >> 8) || end != kEtx) {
            ++m_badFrames;
            m_buf.remove(0, 1);
            continue;
        }
        // Only a fully checked frame is removed from the buffer.
        m_buf.remove(0, total);
        return Frame{control, command, data};
    }
}

} // namespace tamrix::sim
