#pragma once
// The serial link to the printer: the one current port of the process, the
// frame transaction with its result codes, and the link quality.
//
// The link opens ports by their number in the port catalogue
// (portcatalogue.h). Only the printer search opens and configures the port;
// everybody else talks to the printer through transact. A mutex keeps
// transactions, opening and closing apart.
#include "link/frame.h"
#include "link/linkclock.h"
#include "link/portcatalogue.h"
#include "link/serialport.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tamrix::link {

class SerialLink : public QObject {
    Q_OBJECT
public:
    using CatalogueSource = std::function<PortCatalogue()>;
    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;

    // Defaults: the system's catalogue, the platform's serial port, the real clock.
    explicit SerialLink(CatalogueSource catalogue = {}, PortFactory factory = {}, LinkClock *clock = nullptr,
                        QObject *parent = nullptr);
    ~SerialLink() override;

    // The link of the process.
    static SerialLink &process();

    // Opens port `number` (1..256) of the catalogue; closes the current one
    // first. False without trying (and without touching the current port)
    // for a number outside 1..256 or one the catalogue does not hold.
    bool openPort(int number);
    // Opens a device by its path (a port given by the user), or a serial
    // device server by its network address ("tcp://HOST:PORT",
    // "rfc2217://HOST:PORT", networkport.h). The open port number is its
    // catalogue number, or 0 for a device outside the catalogue.
    bool openDevice(const QString &devicePath);
    // Why the last openPort or openDevice failed ("/dev/ttyUSB0 is in use").
    QString lastOpenError() const;
    // The system's error number of that failure (EACCES: no permission), or 0.
    int lastOpenErrorNumber() const;
    // Configures the current port; 0 or a configuration error code (-1..-5).
    int configurePort(int baudRate);
    // Purges and closes the current port; 0, or -1 if closing failed.
    int closePort();
    bool isOpen() const;
    // 1..256 (0 for a device outside the catalogue), -1 while closed.
    int openPortNumber() const { return m_openNumber.load(); }
    QString openDevicePath() const;

    // catalogue lookups. classifyPort gives 0 for an absent port or a number
    // outside 1..256, else the class of its device name.
    int classifyPort(int number) const;
    QString portDeviceName(int number) const;
    // The next port after `previous` (wrapping from 256 to 1) whose class is
    // wanted: 1 and 2 for cable ports, 3 for Bluetooth ports. 0 if none, or
    // at once when neither kind is wanted.
    int nextPort(int previous, bool cablePorts, bool bluetoothPorts) const;
    PortCatalogue catalogue() const;

    // One request and its reply: 0 success, 1 failed, 2 no port open.
    int transact(Frame &request, Frame &reply);

    // 0..30: 30 after every success, one less after every failure, 0 when
    // no port is open.
    int linkQuality() const { return m_quality.load(); }
    // The label text of a link quality: quality × 100 / 30 followed by "%".
    static QString linkQualityText(int quality);

    // Details of the last transaction, for diagnosis: its internal code
    // (0, 200, 55, 66, 100) and the send or receive error code.
    int lastInternalCode() const { return m_lastInternal.load(); }
    int lastSendCode() const { return m_lastSend.load(); }
    int lastReceiveCode() const { return m_lastReceive.load(); }

    LinkClock &clock() const { return *m_clock; }

signals:
    // The link-quality label text, set each time a frame is about to be sent
    // (so it shows the value before the outcome). Emitted on the thread that
    // sends, while the link is locked: connect with a queued connection, and
    // never call the link from a directly connected slot.
    void linkQualityTextChanged(const QString &text);

private:
    int send(Frame &request);
    int writeAll(const std::uint8_t *data, int size);
    int receive(Frame &reply, int sentBytes);
    bool openLocked(const QString &devicePath, int number);
    void closeLocked();

    CatalogueSource m_catalogue;
    PortFactory m_factory;
    LinkClock *m_clock;

    mutable std::mutex m_mutex;
    std::unique_ptr<SerialPort> m_port;
    QString m_openPath;
    QString m_openError;
    int m_openErrno = 0;
    std::atomic<int> m_openNumber{-1};
    std::atomic<int> m_quality{0};
    std::atomic<int> m_lastInternal{0};
    std::atomic<int> m_lastSend{0};
    std::atomic<int> m_lastReceive{0};
    std::int64_t m_byteNs = 0; // time of one byte at the configured speed; 0 unknown
};

} // namespace tamrix::link
