#pragma once
// Test fixtures of the printer link: a fake printer end on a pseudo-terminal
// that answers each request frame with scripted bytes, and a clock whose
// sleeps only count.
#include "link/linkclock.h"
#include "link/portcatalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace linktest {

// Wire bytes of a reply: start, control, command, the length byte (explicit
// length mode only), data, CRC low and high, end.
QByteArray replyFrame(std::uint8_t command, const QByteArray &data, std::uint8_t control = 0xE1);

// The printer end of a pseudo-terminal. The peer thread collects request
// frames (STX … ETX as the link sends them) and writes the handler's answer.
class FakePeer {
public:
    using Handler = std::function<QByteArray(const QByteArray &request)>;

    explicit FakePeer(Handler handler = {});
    ~FakePeer();
    FakePeer(const FakePeer &) = delete;
    FakePeer &operator=(const FakePeer &) = delete;

    QString devicePath() const { return m_slavePath; }
    void setHandler(Handler handler);
    // The requests received so far, as wire bytes.
    QList<QByteArray> requests() const;
    // All bytes received, frames or not.
    int bytesReceived() const { return m_received.load(); }
    void clear();

private:
    void loop();

    int m_master = -1;
    int m_slaveKeep = -1; // keeps the terminal alive while the link has it closed
    QString m_slavePath;
    mutable std::mutex m_mutex;
    Handler m_handler;
    QList<QByteArray> m_requests;
    std::atomic<int> m_received{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A catalogue of one port (number 1, a USB port) on the given device.
tamrix::link::PortCatalogue singlePort(const QString &devicePath, int number = 1);

class FakeClock final : public tamrix::link::LinkClock {
public:
    std::int64_t elapsedMs() const override { return m_now.load(); }
    void sleepMs(int ms) override
    {
        m_now += ms;
        m_sleeps += 1;
    }
    std::atomic<std::int64_t> m_now{0};
    std::atomic<int> m_sleeps{0};
};

} // namespace linktest
