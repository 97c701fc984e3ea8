#pragma once
// The catalogue of serial ports: port numbers 1..256 mapped to devices, each
// with a device name whose words classify it ("Serial" on-board serial port,
// "VCP" USB virtual COM port, "BthModem" Bluetooth serial port, anything
// else an unknown device).
//
// Numbers are stable for a device:
//     1 ..  32  /dev/ttyS0 .. ttyS31       ttySn   -> n + 1   "Serial port ttySn"
//    33 ..  96  /dev/ttyUSB0 .. ttyUSB63   ttyUSBn -> n + 33  "USB VCP ttyUSBn (product)"
//    97 .. 128  /dev/ttyACM0 .. ttyACM31   ttyACMn -> n + 97  "USB VCP ttyACMn (product)"
//   129 .. 160  /dev/rfcomm0 .. rfcomm31   rfcommn -> n + 129 "Bluetooth BthModem rfcommn"
//   161 .. 192  extra ports, in the order they are configured
//   193 .. 256  simulated printers: 193 + (pid mod 64), the next free
//               number when two collide
// On-board ports (ttyS) are listed only when the kernel reports a UART
// behind them.
//
// Extra ports come from two places, the setting first:
//  - the setting "extra" in section [ports] of the user's settings file
//    "Tamrix/ports.ini" (on Linux ~/.config/Tamrix/ports.ini, below
//    $XDG_CONFIG_HOME when that is set), e.g.
//        [ports]
//        extra="/dev/ttyS4=Serial port ttyS4 (card);/dev/ttyXRUSB0"
//  - the environment variable TAMRIX_SERIAL_PORTS, in the same form.
// Ports are separated by ';'; each is written PATH or PATH=DEVICE NAME.
// Without a name a port is named "VCP PATH", so that it counts as a USB port.
//
// Simulated printers register themselves: a running simulator keeps a file
// "<pid>.port" in the registry folder (TAMRIX_PORT_REGISTRY if set, else
// "tamrix-ports" in the user's runtime folder); line 1 is the device path of
// its pseudo-terminal, line 2 its device name. Files of processes that no
// longer run are ignored and removed.
#include <QList>
#include <QString>
#include <QStringList>

namespace tamrix::link {

struct PortEntry {
    int number = 0;     // 1..256
    QString devicePath; // e.g. /dev/ttyUSB0
    QString deviceName; // e.g. "USB VCP ttyUSB0 (FT232R USB UART)"
};

// Port class of a device name: 1 "Serial", 2 "VCP", 3 "BthModem" (tested
// in this order), 99 any other name.
int classifyDeviceName(const QString &deviceName);

// Text of a port class for listings: "RS232", "USB", "Bluetooth", "?".
QString portClassName(int portClass);

class PortCatalogue {
public:
    PortCatalogue() = default;
    // A catalogue of the given ports (entries with a number outside 1..256
    // or a number already taken are dropped).
    explicit PortCatalogue(const QList<PortEntry> &entries);

    // Scans the system: real devices, extra ports (the setting, then
    // TAMRIX_SERIAL_PORTS) and registered simulators.
    static PortCatalogue scan();

    const PortEntry *find(int number) const;
    const PortEntry *findPath(const QString &devicePath) const;
    // Sorted by number.
    const QList<PortEntry> &entries() const { return m_entries; }

    // The folder in which simulated printers register their ports.
    static QString registryFolder();
    // The extra ports of the setting and of TAMRIX_SERIAL_PORTS, in this order.
    static QStringList extraPorts();
    // Splits a list of extra ports written as above.
    static QStringList splitPortList(const QString &text);

private:
    bool add(const PortEntry &entry);

    QList<PortEntry> m_entries;
};

} // namespace tamrix::link
