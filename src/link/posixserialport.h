#pragma once
// Serial port on POSIX terminals (termios): real devices such as
// /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, /dev/rfcomm* and pseudo-terminals.
#include "link/serialport.h"

namespace tamrix::link {

class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort &) = delete;
    PosixSerialPort &operator=(const PosixSerialPort &) = delete;

    bool open(const QString &devicePath) override;
    bool isOpen() const override { return m_fd >= 0; }
    int configure(int baudRate) override;
    bool purge() override;
    bool clearErrors() override;
    int writeSome(const std::uint8_t *data, int size, int timeoutMs) override;
    bool flush() override;
    bool readByte(std::uint8_t &byte, int timeoutMs) override;
    int readSome(std::uint8_t *data, int size, int timeoutMs) override;
    int close() override;
    QString errorString() const override { return m_error; }
    int errorNumber() const override { return m_errno; }

private:
    void setError(const QString &what);

    int m_fd = -1;
    bool m_exclusiveIoctl = false; // TIOCEXCL was set and must be undone before closing
    QString m_error;
    int m_errno = 0;
};

} // namespace tamrix::link
