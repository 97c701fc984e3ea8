#pragma once
// The printer search: cycles through the serial ports of the wanted kinds,
// opens each at 19200 baud and asks for the printer's state and version;
// the first port that answers with a controller version text stays open as
// the link's current port. With the network wanted, the printers behind
// serial device servers follow the cable ports in each round, in the order
// they are configured.
//
// The search works only while it is active (the main window's search
// timer); finding the printer makes it inactive again and raises found().
// The status poll (statuspoll.h) activates it when the printer is lost.
// run() is the loop of the search thread; attempt() is one visit of a port.
#include "base/settingsfile.h"
#include "link/linkclock.h"
#include "link/printercommands.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tamrix::link {

class PrinterSearch : public QObject {
    Q_OBJECT
public:
    explicit PrinterSearch(PrinterCommands &commands, LinkClock *clock = nullptr, QObject *parent = nullptr);

    // The wanted kinds of ports: cable ports (classes 1 and 2, "RS232 + USB")
    // and Bluetooth ports (class 3). Cable ports only by default.
    void setWantedKinds(bool cablePorts, bool bluetoothPorts);
    // The network printers and whether they are visited ("LAN + WAN"); none
    // by default.
    void setNetworkPrinters(const QList<NetworkPrinter> &printers, bool wanted);
    QList<NetworkPrinter> networkPrinters() const;

    // The text that names a found printer: "COM<n>" for a port of the
    // catalogue, "NAME (ADDRESS)" for a network printer, else the device.
    QString foundHint(int portNumber) const;

    // The switch of the search (the search timer's enabled flag).
    void setActive(bool active);
    bool isActive() const { return m_active.load(); }

    // The port tried last; the next attempt continues after it.
    int lastTriedPort() const { return m_lastTried.load(); }
    // The network printer tried last (its index), -1 while the cable ports
    // are visited.
    int lastTriedNetworkPrinter() const { return m_lastNetwork.load(); }

    // One attempt: close the current port, take the next wanted port, open
    // and configure it, read the state and the version. True when the port
    // answered with a controller version text; the search is then inactive,
    // the port stays open and found() has been raised.
    bool attempt();

    // The thread loop: attempts while active and sleeps while inactive
    // (until setActive(true) or requestStop() wakes it), until
    // requestStop(); closes the port on its way out.
    void run();
    void requestStop();

signals:
    // A port is about to be opened (for diagnosis).
    void tryingPort(int portNumber);
    // A network printer is about to be connected to (for diagnosis).
    void tryingNetworkPrinter(const QString &address);
    // That port could not be opened; `errorNumber` is the system's reason
    // (EACCES when the user may not use serial ports, 0 when unknown).
    void openFailed(int portNumber, int errorNumber);
    // The printer answered on `portNumber`; the search has already made
    // itself inactive. Raised on the searching thread: the user interface
    // connects with Qt::BlockingQueuedConnection to turn the link indicator
    // green and show portHint(portNumber).
    void found(int portNumber);

private:
    PrinterCommands &m_commands;
    LinkClock *m_clock;
    std::atomic<bool> m_cable{true};
    std::atomic<bool> m_bluetooth{false};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_lastTried{0};
    std::atomic<int> m_lastNetwork{-1};
    std::atomic<bool> m_network{false};
    mutable std::mutex m_networkMutex;
    QList<NetworkPrinter> m_networkPrinters;
    std::mutex m_wakeMutex; // with m_wake: the inactive loop waits for a switch
    std::condition_variable m_wake;
};

// The search thread: runs PrinterSearch::run() from start until it is
// destroyed (or stop() is called), which also closes the port.
class PrinterSearchThread : public QThread {
    Q_OBJECT
public:
    explicit PrinterSearchThread(PrinterSearch &search, QObject *parent = nullptr);
    ~PrinterSearchThread() override;
    // Asks the loop to end and waits for it.
    void stop();

protected:
    void run() override;

private:
    PrinterSearch &m_search;
};

} // namespace tamrix::link
