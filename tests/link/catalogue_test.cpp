// The port catalogue: classification, the scan for the next wanted port,
// extra ports from the setting and the environment, simulator registration.
#include "fakepeer.h"
#include "testutil.h"

#include "link/portcatalogue.h"
#include "link/protocol.h"
#include "link/seriallink.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix::link;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Whether the variable was set, and its old value, are read before it is overwritten, so the
    // destructor can tell an unset variable from an empty one.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    // Restores the old value, or removes the variable if it was not set before.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Cases where more than one word appears show the order of the tests: Serial before VCP, and VCP
// before BthModem.
TEST(PortCatalogue, ClassifiesByTheFirstWordFound)
{
    const struct {
        const char *name;
        int cls;
    } cases[] = {
        {"Serial port ttyS0", kPortSerial},
        {"USB VCP ttyUSB0", kPortUsb},
        {"Bluetooth BthModem rfcomm0", kPortBluetooth},
        {"VCP with Serial inside", kPortSerial}, // "Serial" is tested first
        {"BthModem VCP", kPortUsb},
        {"serial vcp bthmodem", kPortOther}, // the words are case-sensitive
        {"Modem", kPortOther},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classifyDeviceName(QString::fromLatin1(c.name)), c.cls);
    }
    EXPECT_EQ(portClassName(kPortSerial), "RS232");
    EXPECT_EQ(portClassName(kPortOther), "?");
}

// The device names decide the class of each entry. The Modem entry is of no wanted class, so
// nextPort never chooses it.
TEST(PortCatalogue, NextPortAndClassifyPort)
{
    const PortCatalogue catalogue({
        {1, QStringLiteral("/dev/a"), QStringLiteral("Serial port ttyS0")},
        {10, QStringLiteral("/dev/b"), QStringLiteral("Bluetooth BthModem rfcomm0")},
        {40, QStringLiteral("/dev/c"), QStringLiteral("Modem")},
        {256, QStringLiteral("/dev/d"), QStringLiteral("USB VCP ttyUSB0")},
        {300, QStringLiteral("/dev/e"), QStringLiteral("USB VCP dropped")},
    });
    SerialLink link([&] { return catalogue; });
    const struct {
        int previous;
        bool cable, bluetooth;
        int next;
    } cases[] = {
        {0, true, false, 1},
        {1, true, false, 256},
        {256, true, false, 1},
        {255, true, false, 256},
        {0, false, true, 10},
        {10, false, true, 10},
        {1, true, true, 10},
        {10, true, true, 256},
        {0, false, false, 0},
        {300, true, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.previous << " " << c.cable << c.bluetooth);
        EXPECT_EQ(link.nextPort(c.previous, c.cable, c.bluetooth), c.next);
    }
    EXPECT_EQ(link.classifyPort(1), kPortSerial);
    EXPECT_EQ(link.classifyPort(40), kPortOther);
    EXPECT_EQ(link.classifyPort(2), kPortAbsent);
    EXPECT_EQ(link.classifyPort(0), kPortAbsent);
    EXPECT_EQ(link.classifyPort(257), kPortAbsent);
    EXPECT_EQ(link.portDeviceName(10), "Bluetooth BthModem rfcomm0");
    EXPECT_EQ(link.portDeviceName(257), "");
    // Five entries are given but only four are kept: number 300 is dropped, while 256 remains.
    EXPECT_EQ(catalogue.entries().size(), 4);
    EXPECT_FALSE(link.openPort(2)); // absent
}

TEST(PortCatalogue, ScanTakesExtraPortsAndLiveRegistrations)
{
    QTemporaryDir registry;
    ASSERT_TRUE(registry.isValid());
    ScopedEnv reg("TAMRIX_PORT_REGISTRY", registry.path().toLocal8Bit());
    // The value has padding around names, empty items, a path with no name, and a repeated path.
    ScopedEnv extra("TAMRIX_SERIAL_PORTS", " /dev/ttyFAKE0=Serial card port ; ;/dev/ttyFAKE1;/dev/ttyFAKE0=again");

    // A registration of this (living) process, one of a finished process and
    // a file that is no registration.
    const qint64 self = QCoreApplication::applicationPid();
    // A registration file holds the device path on its first line and the device name on its
    // second.
    testutil::writeFile(registry.filePath(QString::number(self) + ".port"), "/dev/pts/999\nTest printer BthModem\n");
    QProcess finished;
    finished.start(QStringLiteral("true"));
    ASSERT_TRUE(finished.waitForFinished());
    // If no process id is available after the process finishes, a very large id is assumed
    // instead.
    const qint64 dead = finished.processId() > 0 ? finished.processId() : 0x7FFFFFF0;
    const QString deadFile = registry.filePath(QString::number(dead) + ".port");
    testutil::writeFile(deadFile, "/dev/pts/998\nGone VCP\n");
    testutil::writeFile(registry.filePath("notes.port"), "/dev/pts/997\nOdd VCP\n");

    const PortCatalogue catalogue = PortCatalogue::scan();
    const PortEntry *first = catalogue.find(161);
    const PortEntry *second = catalogue.find(162);
    ASSERT_TRUE(first && second);
    // Extra ports are numbered from 161 in list order, with surrounding spaces trimmed.
    EXPECT_EQ(first->devicePath, "/dev/ttyFAKE0");
    EXPECT_EQ(first->deviceName, "Serial card port");
    EXPECT_EQ(second->devicePath, "/dev/ttyFAKE1");
    // A path given without a name is named "VCP " followed by the path, and so classifies as USB.
    EXPECT_EQ(second->deviceName, "VCP /dev/ttyFAKE1");
    EXPECT_EQ(catalogue.find(163), nullptr); // a path already listed is not listed twice

    const PortEntry *sim = catalogue.findPath(QStringLiteral("/dev/pts/999"));
    ASSERT_NE(sim, nullptr);
    // A live registration is numbered 193 plus the process id modulo 64.
    EXPECT_EQ(sim->number, 193 + self % 64);
    EXPECT_EQ(classifyDeviceName(sim->deviceName), kPortBluetooth);
    EXPECT_EQ(catalogue.findPath(QStringLiteral("/dev/pts/998")), nullptr);
    EXPECT_EQ(catalogue.findPath(QStringLiteral("/dev/pts/997")), nullptr);
    // The dead process's registration is deleted. The file whose name is not a number stays on
    // disk but is not listed.
    EXPECT_FALSE(QFile::exists(deadFile));
    EXPECT_TRUE(QFile::exists(registry.filePath("notes.port")));
}

TEST(PortCatalogue, TamrixctlPortsListsTheSettingBeforeTheEnvironment)
{
    QTemporaryDir config;
    QTemporaryDir registry;
    ASSERT_TRUE(config.isValid() && registry.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath("Tamrix"));
    // The setting is in ports.ini under the XDG config folder, as a quoted value, so its name may
    // contain a comma.
    testutil::writeFile(config.filePath("Tamrix/ports.ini"),
                        "[ports]\nextra=\"/dev/ttyCARD0=Serial card, port 1;/dev/ttyV0\"\n");
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    ScopedEnv reg("TAMRIX_PORT_REGISTRY", registry.path().toLocal8Bit());
    ScopedEnv extra("TAMRIX_SERIAL_PORTS", "/dev/ttyBT9=Phone BthModem");

    const auto r = testutil::runCtl({QStringLiteral("ports")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each line of the output is tab-separated: number, class name, device name, path. The two
    // setting entries take 161 and 162 before the environment's entry takes 163.
    EXPECT_TRUE(r.out.contains("161\tRS232\tSerial card, port 1\t/dev/ttyCARD0\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("162\tUSB\tVCP /dev/ttyV0\t/dev/ttyV0\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("163\tBluetooth\tPhone BthModem\t/dev/ttyBT9\n")) << r.out.toStdString();

    // The help text for ports names both sources of extra ports.
    const auto help = testutil::runCtl({QStringLiteral("help"), QStringLiteral("ports")});
    EXPECT_TRUE(help.out.contains("TAMRIX_SERIAL_PORTS"));
    EXPECT_TRUE(help.out.contains("ports.ini"));
}
