#pragma once
// The printer's side of the serial frame: reading request frames out of a
// byte stream and building reply frames.
//
// Wire order: 0x02, control, command, [length, only in length mode 11],
// data, CRC low, CRC high, 0x03. The CRC-16 covers control, command, the
// length byte if present and the data. Control byte bits 7..6 are the length
// mode (00 none, 01 one byte, 10 four bytes, 11 explicit length 0..23),
// bit 4 marks a frame from the PC, bit 5 one from the printer, bit 0 is the
// unit address 1.
#include <QByteArray>
#include <cstdint>
#include <optional>

namespace tamrix::sim {

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr int kMaxData = 23;

inline constexpr std::uint8_t kFromPc = 0x10;
inline constexpr std::uint8_t kFromPrinter = 0x20;
inline constexpr std::uint8_t kAddress = 0x01;

enum class LengthMode : std::uint8_t {
    None = 0,
    One = 1,
    Four = 2,
    Explicit = 3
};

inline constexpr std::uint8_t replyControl(LengthMode mode)
{
    return static_cast<std::uint8_t>((static_cast<unsigned>(mode) << 6) | kFromPrinter | kAddress);
}

struct Frame {
    std::uint8_t control = 0;
    std::uint8_t command = 0;
    QByteArray data;
};

// Wire bytes of a frame. The control byte's length mode decides whether a
// length byte is sent; for the modes 00, 01 and 10 `data` is padded with
// zeros or cut to 0, 1 or 4 bytes. Explicit-length data is cut to 23 bytes.
QByteArray encodeFrame(std::uint8_t control, std::uint8_t command, QByteArray data);

// The CRC of a frame as sent (control, command, [length], data).
std::uint16_t frameCrc(std::uint8_t control, std::uint8_t command, const QByteArray &data);

// Collects request frames from a byte stream. Bytes before a start byte are
// skipped; a candidate frame whose length byte, CRC or end byte is wrong is
// dropped one byte at a time so that a frame following it is still found.
// A partial frame left lying longer than the stale time (for example by a
// host that gave up in the middle of a request) is discarded when new bytes
// arrive.
class FrameReader {
public:
    static constexpr qint64 kStaleMs = 150;

    void push(const QByteArray &bytes, qint64 nowMs);
    // The next complete frame (any control byte), or nothing.
    std::optional<Frame> next();
    void clear() { m_buf.clear(); }

    quint64 skippedBytes() const { return m_skipped; }
    quint64 badFrames() const { return m_badFrames; }
    int pending() const { return static_cast<int>(m_buf.size()); }

private:
    QByteArray m_buf;
    qint64 m_lastPushMs = 0;
    quint64 m_skipped = 0;
    quint64 m_badFrames = 0;
};

} // namespace tamrix::sim
