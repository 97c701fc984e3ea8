#pragma once
// The serial device under the printer link. The link speaks to the printer
// only through this interface; each platform supplies one implementation
// (posixserialport.cpp for Linux; a Windows one can follow), and tests may
// supply their own.
#include <QString>

#include <cstdint>
#include <memory>

namespace tamrix::link {

class SerialPort {
public:
    virtual ~SerialPort();

    // Opens the device for reading and writing, exclusively (a second
    // opener is refused), and purges both directions. False on failure;
    // errorString() then says why.
    virtual bool open(const QString &devicePath) = 0;
    virtual bool isOpen() const = 0;

    // Configures the open port: buffers, time-outs, baud rate with 8 data
    // bits, no parity, one stop bit, raw bytes, no flow control, DTR and RTS
    // off, and clears the error state. 0, or -1 buffers, -2 time-outs,
    // -3 reading the settings, -4 setting them, -5 clearing the error state.
    virtual int configure(int baudRate) = 0;

    // Aborts and clears pending input and output.
    virtual bool purge() = 0;
    // Clears the port's error state.
    virtual bool clearErrors() = 0;

    // One write attempt of at most `size` bytes that waits up to `timeoutMs`
    // for the device to take them. Returns the number of bytes written
    // (0 when the time ran out), or -1 on an error.
    virtual int writeSome(const std::uint8_t *data, int size, int timeoutMs) = 0;
    // Waits until the written bytes have left the port's buffers.
    virtual bool flush() = 0;

    // Reads exactly one byte within `timeoutMs`. False when none came.
    virtual bool readByte(std::uint8_t &byte, int timeoutMs) = 0;
    // Reads what has come, 1..`size` bytes, waiting up to `timeoutMs` for
    // the first. The number read; 0 when none came. The default takes one
    // byte through readByte.
    virtual int readSome(std::uint8_t *data, int size, int timeoutMs);

    // Purges and closes. 0, or -1 when closing failed (the port counts as
    // closed afterwards in any case).
    virtual int close() = 0;

    virtual QString errorString() const = 0;
    // The system's error number of the last failure (EACCES, EBUSY ...), or
    // 0 where there is none.
    virtual int errorNumber() const { return 0; }
};

// The serial port of this platform.
std::unique_ptr<SerialPort> createSystemSerialPort();

} // namespace tamrix::link
