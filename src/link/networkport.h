#pragma once
// A printer behind a serial device server: the RS-232 bytes travel over a TCP
// connection, either as they are ("tcp://HOST:PORT") or inside the telnet
// protocol with the COM-PORT-OPTION of RFC 2217 ("rfc2217://HOST:PORT"),
// which also carries the baud rate and the line settings to the server.
//
// To the link such a port is one more serial port: opening connects,
// configuring sets the line (RFC 2217) and every frame runs with the same
// byte time-outs. A connection the server drops, or one that breaks, fails
// the next write or read as an unplugged cable does.
#include "link/serialport.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

namespace tamrix::link {

struct NetworkAddress {
    enum class Mode {
        Raw,
        Rfc2217
    };
    Mode mode = Mode::Raw;
    QString host; // a name, an IPv4 address or an IPv6 address (brackets removed)
    std::uint16_t port = 0;

    // The address written back: "tcp://HOST:PORT" or "rfc2217://HOST:PORT".
    QString text() const;
};

// True for a port written as a network address (its scheme decides; the rest
// may still be malformed).
bool isNetworkAddress(const QString &port);

// Parses "tcp://HOST:PORT" or "rfc2217://HOST:PORT" (HOST may be "[v6]").
// Nothing on failure, with the reason in `error`.
std::optional<NetworkAddress> parseNetworkAddress(const QString &text, QString *error = nullptr);

// The telnet side of RFC 2217, without the socket: what the client sends to
// set the line, how data bytes are escaped, and the decoder of what the
// server sends (data bytes apart from negotiations and answers).
namespace rfc2217 {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPortOption = 44;
inline constexpr std::uint8_t kSetBaudRate = 1;
inline constexpr std::uint8_t kSetDataSize = 2;
inline constexpr std::uint8_t kSetParity = 3;
inline constexpr std::uint8_t kSetStopSize = 4;
inline constexpr std::uint8_t kSetControl = 5;
inline constexpr std::uint8_t kServerOffset = 100; // a server's answer to command n is n + 100

// What the client offers right after connecting: binary both ways, no
// go-ahead, and the COM port option.
QByteArray greeting();
// The subnegotiations that set `baudRate` with 8 data bits, no parity, one
// stop bit and no flow control.
QByteArray lineSettings(int baudRate);
// Data bytes with every 0xFF doubled.
QByteArray escape(const std::uint8_t *data, int size);

class Decoder {
public:
    // Feeds received bytes: data bytes are appended to `data`, answers owed
    // to the server's negotiation to `reply`.
    void feed(const std::uint8_t *bytes, int size, std::deque<std::uint8_t> &data, QByteArray &reply);

    // The server agreed to (true) or refused (false) the COM port option;
    // nothing while it has not said.
    std::optional<bool> comPortAccepted() const { return m_comPort; }
    // The baud rate the server last confirmed, 0 before any.
    int confirmedBaudRate() const { return m_baud; }

private:
    enum class State {
        Data,
        Iac,
        Option,
        Sub,
        SubIac
    };
    void negotiate(std::uint8_t verb, std::uint8_t option, QByteArray &reply);
    void subnegotiation();

    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    QByteArray m_sub;
    std::optional<bool> m_comPort;
    int m_baud = 0;
};

} // namespace rfc2217

class NetworkSerialPort final : public SerialPort {
public:
    NetworkSerialPort() = default;
    ~NetworkSerialPort() override;
    NetworkSerialPort(const NetworkSerialPort &) = delete;
    NetworkSerialPort &operator=(const NetworkSerialPort &) = delete;

    // How long connecting and the server's answer to the line settings may
    // take.
    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kSettingsTimeoutMs = 2000;

    // `devicePath` is a network address as above.
    bool open(const QString &devicePath) override;
    bool isOpen() const override { return m_fd >= 0; }
    // RFC 2217: sends the line settings and waits for the server to confirm
    // the baud rate (-4 when it refuses the option or does not answer). A raw
    // connection has no line to set: 0.
    int configure(int baudRate) override;
    // Drops the received bytes not yet read (a server's buffers are its own).
    bool purge() override;
    bool clearErrors() override { return m_fd >= 0; }
    int writeSome(const std::uint8_t *data, int size, int timeoutMs) override;
    bool flush() override;
    bool readByte(std::uint8_t &byte, int timeoutMs) override;
    int close() override;
    QString errorString() const override { return m_error; }
    int errorNumber() const override { return m_errno; }

private:
    void setError(int errorNumber, const QString &what);
    // Sends the pending bytes until the deadline; false on an error.
    bool sendPending(int timeoutMs);
    // Waits up to `timeoutMs` for bytes and decodes them: 1 got some, 0 none
    // in time, -1 the connection ended or failed.
    int receive(int timeoutMs);

    int m_fd = -1;
    NetworkAddress m_address;
    rfc2217::Decoder m_decoder;
    std::deque<std::uint8_t> m_in;
    QByteArray m_pending; // encoded bytes not yet taken by the socket
    QString m_error;
    int m_errno = 0;
};

} // namespace tamrix::link
