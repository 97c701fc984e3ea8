#pragma once
// Runs a PrinterSimulator on a pseudo-terminal, on a thread of its own.
//
// The server opens a pseudo-terminal pair and keeps its own descriptor of
// the slave side open for its whole life: a master reads EIO while no slave
// is open, and a host that opens and closes the port repeatedly (as the
// printer search does) must find the device each time. Host programs open
// devicePath() like any serial port.
#include <QString>
#include <atomic>
#include <thread>

namespace tamrix::sim {

class PrinterSimulator;

class PtyServer {
public:
    explicit PtyServer(PrinterSimulator &simulator);
    ~PtyServer();
    PtyServer(const PtyServer &) = delete;
    PtyServer &operator=(const PtyServer &) = delete;

    // Opens the pseudo-terminal and starts serving. False with a reason in
    // `error` if the terminal cannot be opened.
    bool start(QString *error = nullptr);
    void stop();
    bool running() const { return m_thread.joinable(); }

    // Slave device path (e.g. /dev/pts/5); empty before start().
    QString devicePath() const { return m_path; }

    // Paces reading and writing at the wire speed of a serial line at this
    // baud rate (10 bits per byte); 0 answers at once. May change while
    // serving.
    void setBaud(int baud) { m_baud = baud; }

    quint64 bytesReceived() const { return m_bytesIn; }
    quint64 bytesSent() const { return m_bytesOut; }

private:
    void run();
    // Waits `ns` nanoseconds or until stop(); false when stopping.
    bool pause(qint64 ns);
    void writePaced(const QByteArray &bytes);

    PrinterSimulator &m_sim;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    QString m_path;
    std::atomic<int> m_baud{0};
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_bytesIn{0};
    std::atomic<quint64> m_bytesOut{0};
    std::thread m_thread;
};

} // namespace tamrix::sim
