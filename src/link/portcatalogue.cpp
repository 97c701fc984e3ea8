/*
 * Builds the table of numbered serial ports by scanning /dev for kernel tty devices, then adding
 * the configured extra ports, then the simulators found in the registry folder. Each source draws
 * from its own number range. add() keeps the list sorted by number and refuses numbers that are
 * out of range or already taken. findPath keeps a device path from being listed twice. Because
 * real devices are added first, an extra port or simulator naming an already listed path is
 * skipped, and an extra port cannot steal a simulator's place.
 */
#include "link/portcatalogue.h"

#include "link/protocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace tamrix::link {

namespace {

// The ranges are contiguous: 1..32, 33..96, 97..128, 129..160, 161..192 and 193..256. A device's
// number is the first of its range plus its kernel index, so ttyUSB5 gets 33 + 5 = 38.
constexpr int kFirstSerial = 1;
constexpr int kSerialCount = 32;
constexpr int kFirstUsb = 33;
constexpr int kUsbCount = 64;
constexpr int kFirstAcm = 97;
constexpr int kAcmCount = 32;
constexpr int kFirstRfcomm = 129;
constexpr int kRfcommCount = 32;
constexpr int kFirstExtra = 161;
constexpr int kExtraCount = 32;
constexpr int kFirstSimulator = 193;
constexpr int kSimulatorCount = 64;

// Reads at most 256 bytes of a sysfs attribute and trims them. A file that cannot be opened yields
// an empty string, so callers treat a missing attribute and an empty one alike.
QString readSysText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(256)).trimmed();
}

// A product text from the USB descriptor must not change the class that the
// port's own words give it.
QString neutralProduct(QString product)
{
    // The replacements are case-sensitive and only lower the class words, because
    // classifyDeviceName tests them case-sensitively with "Serial" first. Without this, a product
    // "USB Serial" would turn "USB VCP ttyUSB0 (USB Serial)" into an on-board serial port.
    product.replace(QLatin1String("Serial"), QLatin1String("serial"));
    product.replace(QLatin1String("VCP"), QLatin1String("vcp"));
    product.replace(QLatin1String("BthModem"), QLatin1String("bthmodem"));
    return product;
}

QString usbProduct(const QString &ttyName)
{
    // canonicalFilePath resolves the sysfs link and is empty when the device link does not exist,
    // which ends the lookup.
    const QString device = QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(ttyName)).canonicalFilePath();
    if (device.isEmpty())
        return {};
    // The tty hangs below the USB interface; the product is on the device.
    for (const QString &candidate : {device + QStringLiteral("/../product"), device + QStringLiteral("/../../product")}) {
        // The parent is tried before the grandparent, and the first non-empty text wins.
        const QString text = readSysText(candidate);
        if (!text.isEmpty())
            return neutralProduct(text);
    }
    return {};
}

// An on-board port is real when the kernel knows a UART behind it.
bool serialPortPresent(const QString &ttyName)
{
    // A "type" of 0 means no UART. When the attribute cannot be read, the existence of the /dev
    // node decides instead.
    const QString type = readSysText(QStringLiteral("/sys/class/tty/%1/type").arg(ttyName));
    if (type.isEmpty())
        return QFileInfo::exists(QStringLiteral("/dev/") + ttyName);
    bool ok = false;
    const int value = type.toInt(&ok);
    // A type text that is not a number counts as no UART.
    return ok && value != 0;
}

bool processAlive(qint64 pid)
{
    // Zero and negative values are refused because kill() treats them as process groups or all
    // processes. Values above the int range are refused because they would wrap in the cast to
    // pid_t.
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    // Signal 0 only checks that the process exists. EPERM means it exists but belongs to another
    // user, so it still counts as alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

int classifyDeviceName(const QString &deviceName)
{
    // The order of the tests decides names that hold several words: "Serial port ttyS0 VCP" is
    // Serial.
    if (deviceName.contains(QLatin1String("Serial")))
        return kPortSerial;
    if (deviceName.contains(QLatin1String("VCP")))
        return kPortUsb;
    if (deviceName.contains(QLatin1String("BthModem")))
        return kPortBluetooth;
    return kPortOther;
}

QString portClassName(int portClass)
{
    switch (portClass) {
    case kPortSerial:
        return QStringLiteral("RS232");
    case kPortUsb:
        return QStringLiteral("USB");
    case kPortBluetooth:
        return QStringLiteral("Bluetooth");
    default:
        return QStringLiteral("?");
    }
}

PortCatalogue::PortCatalogue(const QList<PortEntry> &entries)
{
    // Entries pass through add(), so for duplicate numbers the first entry in the list wins.
    for (const PortEntry &e : entries)
        add(e);
}

bool PortCatalogue::add(const PortEntry &entry)
{
    // Numbers outside 1..kMaxPortNumber and numbers already present are refused, and the caller
    // sees false. The simulator loop in scan() uses this to probe for a free number.
    if (entry.number < 1 || entry.number > kMaxPortNumber || find(entry.number))
        return false;
    // Inserting at the lower bound keeps m_entries sorted by number for entries(). find() itself
    // still searches linearly.
    auto pos = std::lower_bound(m_entries.begin(), m_entries.end(), entry.number,
                                [](const PortEntry &e, int n) { return e.number < n; });
    m_entries.insert(pos, entry);
    return true;
}

const PortEntry *PortCatalogue::find(int number) const
{
    for (const PortEntry &e : m_entries)
        if (e.number == number)
            return &e;
    return nullptr;
}

const PortEntry *PortCatalogue::findPath(const QString &devicePath) const
{
    for (const PortEntry &e : m_entries)
        if (e.devicePath == devicePath)
            return &e;
    return nullptr;
}

QString PortCatalogue::registryFolder()
{
    // A non-empty environment variable replaces the runtime-folder default.
    const QString env = qEnvironmentVariable("TAMRIX_PORT_REGISTRY");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tamrix-ports");
}

QStringList PortCatalogue::splitPortList(const QString &text)
{
    QStringList ports;
    // Empty or blank pieces are dropped: "a; ;b;" gives ["a", "b"].
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            ports << p;
    }
    return ports;
}

QStringList PortCatalogue::extraPorts()
{
    QStringList ports;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tamrix"), QStringLiteral("ports"));
    const QVariant value = settings.value(QStringLiteral("ports/extra"));
    // An unquoted value with commas comes back as a list: join it again.
    const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                  : value.toString();
    // The setting's ports come before the environment's, and scan() numbers extra ports in this
    // order.
    ports << splitPortList(text);
    ports << splitPortList(qEnvironmentVariable("TAMRIX_SERIAL_PORTS"));
    return ports;
}

PortCatalogue PortCatalogue::scan()
{
    PortCatalogue cat;

    // Real devices, numbered by their kernel names.
    static const QRegularExpression ttyName(QStringLiteral("^(ttyS|ttyUSB|ttyACM|rfcomm)(\\d+)$"));
    // QDir::System is needed because device nodes are not regular files. The regex then keeps only
    // names ending in digits, so "ttyS" alone is rejected.
    const QStringList names = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"), QStringLiteral("rfcomm*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const auto m = ttyName.match(name);
        if (!m.hasMatch())
            continue;
        const QString kind = m.captured(1);
        const int index = m.captured(2).toInt();
        const QString path = QStringLiteral("/dev/") + name;
        PortEntry e;
        e.devicePath = path;
        if (kind == QLatin1String("ttyS")) {
            // Indices beyond a range's size are skipped, never moved into another range.
            if (index >= kSerialCount || !serialPortPresent(name))
                continue;
            e.number = kFirstSerial + index;
            e.deviceName = QStringLiteral("Serial port %1").arg(name);
        } else if (kind == QLatin1String("ttyUSB") || kind == QLatin1String("ttyACM")) {
            const bool usb = kind == QLatin1String("ttyUSB");
            if (index >= (usb ? kUsbCount : kAcmCount))
                continue;
            // ttyUSB and ttyACM have separate ranges: ttyACM3 gets 97 + 3 = 100.
            e.number = (usb ? kFirstUsb : kFirstAcm) + index;
            e.deviceName = QStringLiteral("USB VCP %1").arg(name);
            const QString product = usbProduct(name);
            if (!product.isEmpty())
                e.deviceName += QStringLiteral(" (%1)").arg(product);
        } else {
            if (index >= kRfcommCount)
                continue;
            e.number = kFirstRfcomm + index;
            e.deviceName = QStringLiteral("Bluetooth BthModem %1").arg(name);
        }
        cat.add(e);
    }

    // Extra ports, in the order configured.
    int next = kFirstExtra;
    for (const QString &entryText : extraPorts()) {
        // At most 32 extra ports are taken; the rest of the list is ignored.
        if (next >= kFirstExtra + kExtraCount)
            break;
        // The split is at the first '=': "/dev/x=Card=2" gives path "/dev/x" and name "Card=2".
        const int eq = entryText.indexOf(QLatin1Char('='));
        PortEntry e;
        e.devicePath = (eq < 0 ? entryText : entryText.left(eq)).trimmed();
        e.deviceName = eq < 0 ? QString() : entryText.mid(eq + 1).trimmed();
        // A blank path, or one already listed as a real device or an earlier extra port, is
        // skipped without using up a number.
        if (e.devicePath.isEmpty() || cat.findPath(e.devicePath))
            continue;
        if (e.deviceName.isEmpty())
            e.deviceName = QStringLiteral("VCP ") + e.devicePath;
        e.number = next++;
        cat.add(e);
    }

    // Registered simulators, by process id so that a simulator keeps its
    // number while it runs.
    QDir registry(registryFolder());
    const QStringList files = registry.entryList({QStringLiteral("*.port")}, QDir::Files, QDir::Name);
    QList<std::pair<qint64, PortEntry>> simulators;
    for (const QString &file : files) {
        bool ok = false;
        // chopped(5) removes ".port": "1234.port" gives 1234. Files with other names are skipped
        // but left in place.
        const qint64 pid = file.chopped(5).toLongLong(&ok);
        if (!ok)
            continue;
        // Only files whose process has ended are deleted.
        if (!processAlive(pid)) {
            registry.remove(file);
            continue;
        }
        QFile f(registry.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.read(4096)).split(QLatin1Char('\n'));
        PortEntry e;
        e.devicePath = lines.value(0).trimmed();
        e.deviceName = lines.value(1).trimmed();
        if (e.devicePath.isEmpty() || cat.findPath(e.devicePath))
            continue;
        simulators.append({pid, e});
    }
    // Sorting by pid makes the outcome of collisions independent of the folder's listing order:
    // the lower pid gets its home number first.
    std::sort(simulators.begin(), simulators.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[pid, e] : simulators) {
        // Example: pid 1000 has home 1000 mod 64 = 40 and wants 233. If 233 is taken it tries 234,
        // and so on, wrapping from 256 back to 193. When all 64 numbers are taken, the simulator
        // is not listed.
        const int home = static_cast<int>(pid % kSimulatorCount);
        for (int i = 0; i < kSimulatorCount; ++i) {
            e.number = kFirstSimulator + (home + i) % kSimulatorCount;
            if (cat.add(e))
                break;
        }
    }
    return cat;
}

} // namespace tamrix::link
