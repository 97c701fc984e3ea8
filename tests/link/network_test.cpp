// Printers behind serial device servers: addresses, the RFC 2217 bytes, and
// the simulated printer reached through ser2net, raw and with RFC 2217.
#include "ser2netprocess.h"
#include "simprinter.h"
#include "testutil.h"

#include "base/settingsfile.h"
#include "link/networkport.h"
#include "link/printersearch.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "model/render.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::link;
using namespace transfertest;

namespace networktest {

QByteArray wire(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(static_cast<char>(v));
    return b;
}

QString utf8(const QByteArray &b)
{
    return QString::fromUtf8(b);
}

// tamrixctl with its base folder (settings and journal) in `home`.
testutil::ProcessResult ctlAt(const QString &home, const QStringList &args)
{
    const QByteArray saved = qgetenv("TAMRIX_HOME");
    qputenv("TAMRIX_HOME", home.toLocal8Bit());
    testutil::ProcessResult r = testutil::runCtl(args);
    qputenv("TAMRIX_HOME", saved);
    return r;
}

void writeSettings(const QString &home, const Settings &settings)
{
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("CONFIG")));
    ASSERT_TRUE(writeSettingsFile(QDir(home).filePath(QStringLiteral("CONFIG/Tamrix.ini")), settings));
}

#define SKIP_WITHOUT_SER2NET()        \
    if (ser2net::program().isEmpty()) \
    GTEST_SKIP() << "ser2net is not installed"

} // namespace networktest

using namespace networktest;

TEST(NetworkAddress, ParsesTheTwoSchemesAndRefusesTheRest)
{
    struct Case {
        const char *text;
        bool ok;
        NetworkAddress::Mode mode;
        const char *host;
        int port;
    } const cases[] = {
        {"tcp://10.0.4.21:4001", true, NetworkAddress::Mode::Raw, "10.0.4.21", 4001},
        {"rfc2217://line2.plant:2217", true, NetworkAddress::Mode::Rfc2217, "line2.plant", 2217},
        {"RFC2217://[fe80::1]:7000/", true, NetworkAddress::Mode::Rfc2217, "fe80::1", 7000},
        {"tcp://host:65535", true, NetworkAddress::Mode::Raw, "host", 65535},
        {"tcp://host", false, {}, "", 0},
        {"tcp://:4001", false, {}, "", 0},
        {"tcp://host:0", false, {}, "", 0},
        {"tcp://host:65536", false, {}, "", 0},
        {"tcp://host:+80", false, {}, "", 0},
        {"tcp://fe80::1:80", false, {}, "", 0},
        {"tcp://[fe80::1]80", false, {}, "", 0},
        {"tcp://us er:80", false, {}, "", 0},
        {"telnet://host:23", false, {}, "", 0},
        {"/dev/ttyUSB0", false, {}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto a = parseNetworkAddress(QLatin1String(c.text), &error);
        ASSERT_EQ(a.has_value(), c.ok) << error.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(a->mode, c.mode);
        EXPECT_EQ(a->host, QLatin1String(c.host));
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(parseNetworkAddress(a->text())->text(), a->text()); // written back as read
    }
    EXPECT_TRUE(isNetworkAddress(QStringLiteral("tcp://x")));
    EXPECT_FALSE(isNetworkAddress(QStringLiteral("/dev/pts/3")));
}

TEST(Rfc2217, BytesTheClientSends)
{
    using namespace rfc2217;
    // WILL/DO BINARY, WILL/DO SUPPRESS-GO-AHEAD, WILL COM-PORT-OPTION.
    EXPECT_EQ(greeting(), wire({255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3, 255, 251, 44}));
    // SET-BAUDRATE 19200 (big-endian), SET-DATASIZE 8, SET-PARITY NONE,
    // SET-STOPSIZE 1, SET-CONTROL no flow control.
    EXPECT_EQ(lineSettings(19200), wire({255, 250, 44, 1, 0, 0, 0x4B, 0x00, 255, 240, //
                                         255, 250, 44, 2, 8, 255, 240,                //
                                         255, 250, 44, 3, 1, 255, 240,                //
                                         255, 250, 44, 4, 1, 255, 240,                //
                                         255, 250, 44, 5, 1, 255, 240}));
    // A value byte 0xFF inside a subnegotiation is doubled too.
    EXPECT_EQ(lineSettings(0xFF).mid(4, 6), wire({0, 0, 0, 255, 255, 255}));
    const std::uint8_t data[] = {0x02, 0xFF, 0x10, 0xFF, 0xFF, 0x03};
    EXPECT_EQ(escape(data, 6), wire({0x02, 0xFF, 0xFF, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}));
}

TEST(Rfc2217, DecoderKeepsDataApartFromTheServersTalk)
{
    using namespace rfc2217;
    // Data with an escaped 0xFF, the server's agreement to the options, a
    // request of ECHO (refused), its own ECHO offer (refused), a NOP, the
    // confirmation of 19200 baud and a signature answer, split at every
    // possible place.
    const QByteArray stream = wire({0x02, 255, 255, 0x81,                       //
                                    255, 253, 44, 255, 253, 0,                  // DO COM-PORT, DO BINARY
                                    255, 253, 1, 255, 251, 1,                   // DO ECHO, WILL ECHO
                                    255, 241,                                   // NOP
                                    255, 250, 44, 101, 0, 0, 0x4B, 0, 255, 240, // baud 19200
                                    255, 250, 44, 100, 'x', 255, 255, 'y', 255, 240, 0x03});
    for (int split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        Decoder d;
        std::deque<std::uint8_t> data;
        QByteArray reply;
        const auto *p = reinterpret_cast<const std::uint8_t *>(stream.constData());
        d.feed(p, split, data, reply);
        d.feed(p + split, static_cast<int>(stream.size()) - split, data, reply);
        EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.end()), (std::vector<std::uint8_t>{0x02, 0xFF, 0x81, 0x03}));
        EXPECT_EQ(reply, wire({255, 252, 1, 255, 254, 1})); // WONT ECHO, DONT ECHO
        EXPECT_EQ(d.comPortAccepted(), std::optional<bool>(true));
        EXPECT_EQ(d.confirmedBaudRate(), 19200);
    }
    // A confirmation of a rate beyond any int confirms nothing.
    Decoder huge;
    std::deque<std::uint8_t> none;
    QByteArray noReply;
    const QByteArray all = wire({255, 250, 44, 101, 255, 255, 255, 255, 255, 255, 255, 255, 255, 240});
    huge.feed(reinterpret_cast<const std::uint8_t *>(all.constData()), static_cast<int>(all.size()), none, noReply);
    EXPECT_EQ(huge.confirmedBaudRate(), 0);
    EXPECT_TRUE(none.empty());

    Decoder refused;
    std::deque<std::uint8_t> data;
    QByteArray reply;
    const QByteArray dont = wire({255, 254, 44});
    refused.feed(reinterpret_cast<const std::uint8_t *>(dont.constData()), 3, data, reply);
    EXPECT_EQ(refused.comPortAccepted(), std::optional<bool>(false));
    EXPECT_TRUE(reply.isEmpty()); // a refusal is not answered
}

TEST(NetworkPrinters, SettingsListRoundTrip)
{
    const QList<NetworkPrinter> list = parseNetworkPrinters(QStringLiteral(" tcp://a:1 = Line 1 ;; rfc2217://b:2;tcp://c:3=A=B"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], (NetworkPrinter{QStringLiteral("tcp://a:1"), QStringLiteral("Line 1")}));
    EXPECT_EQ(list[1], (NetworkPrinter{QStringLiteral("rfc2217://b:2"), QString()}));
    EXPECT_EQ(list[2].name, QStringLiteral("A=B"));
    EXPECT_EQ(networkPrintersText(list), QStringLiteral("tcp://a:1=Line 1;rfc2217://b:2;tcp://c:3=A=B"));
    // A ';' in a name would start a new printer.
    EXPECT_EQ(networkPrintersText({{QStringLiteral("tcp://a:1"), QStringLiteral("Hall 2; line 3")}}),
              QStringLiteral("tcp://a:1=Hall 2, line 3"));

    Settings s;
    s.network = true;
    s.networkPrinters = list;
    Settings back;
    applySettingsLines(settingsLines(s), back);
    EXPECT_EQ(back, s);
    EXPECT_FALSE(settingsLines(Settings{}).contains(QLatin1String(kNetworkPrintersKey))); // only when set
}

// The search visits the network printers after the cable ports, one per
// attempt, and comes back to the cable ports after the last of them.
TEST(NetworkPrinters, TheSearchVisitsThemAfterTheCablePorts)
{
    QList<PortEntry> ports{{3, QStringLiteral("/nonexistent/ttyS2"), QStringLiteral("Serial port ttyS2")},
                           {40, QStringLiteral("/nonexistent/ttyUSB7"), QStringLiteral("USB VCP ttyUSB7")}};
    SerialLink link([ports] { return PortCatalogue(ports); });
    PrinterCommands commands(link);
    PrinterSearch search(commands);
    // Nothing listens there: each visit fails at once.
    const int closed = ser2net::freeTcpPort();
    const QString a = QStringLiteral("tcp://127.0.0.1:%1").arg(closed);
    const QString b = QStringLiteral("rfc2217://127.0.0.1:%1").arg(closed);
    search.setNetworkPrinters({{a, QStringLiteral("A")}, {b, QStringLiteral("B")}}, true);
    QStringList visits;
    QObject::connect(&search, &PrinterSearch::tryingPort, [&](int port) { visits << QString::number(port); });
    QObject::connect(&search, &PrinterSearch::tryingNetworkPrinter, [&](const QString &address) { visits << address; });
    search.setActive(true);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(search.attempt());
    EXPECT_EQ(visits, (QStringList{QStringLiteral("3"), QStringLiteral("40"), a, b, QStringLiteral("3"), QStringLiteral("40"), a}));

    // Without the network wanted the catalogue starts again from its
    // beginning; without cable ports only the network printers are visited.
    visits.clear();
    search.setNetworkPrinters({{a, QStringLiteral("A")}}, false);
    for (int i = 0; i < 3; ++i)
        search.attempt();
    EXPECT_EQ(visits, (QStringList{QStringLiteral("3"), QStringLiteral("40"), QStringLiteral("3")}));
    visits.clear();
    search.setWantedKinds(false, false);
    search.setNetworkPrinters({{a, QStringLiteral("A")}, {b, QString()}}, true);
    for (int i = 0; i < 3; ++i)
        search.attempt();
    EXPECT_EQ(visits, (QStringList{a, b, a}));
}

// Raw bytes and RFC 2217: the same printer, the same commands.
class ThroughSer2net : public ::testing::TestWithParam<ser2net::Mode> { };

INSTANTIATE_TEST_SUITE_P(Modes, ThroughSer2net, ::testing::Values(ser2net::Mode::Raw, ser2net::Mode::Rfc2217),
                         [](const auto &info) { return info.param == ser2net::Mode::Raw ? "Raw" : "Rfc2217"; });

TEST_P(ThroughSer2net, SearchStatusSendVerifyFetchAndSettings)
{
    SKIP_WITHOUT_SER2NET();
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    SimPrinter p({}, false);
    ser2net::Server server;
    ASSERT_TRUE(server.start(p.server.devicePath(), GetParam())) << server.output().constData();
    const QString address = server.address();
    const QStringList port{QStringLiteral("--port"), address};

    // The search finds it as the network printer of the settings (no cable
    // port wanted), and names its address.
    Settings settings;
    settings.serialUsb = false;
    settings.network = true;
    settings.networkPrinters = {{address, QStringLiteral("Line 1")}};
    writeSettings(home, settings);
    auto r = ctlAt(home, {QStringLiteral("search"), QStringLiteral("--timeout"), QStringLiteral("5")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(utf8(r.out), address + QLatin1Char('\n'));

    r = ctlAt(home, port + QStringList{QStringLiteral("status"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value(QStringLiteral("port")).toString(), address);
    EXPECT_TRUE(o.value(QStringLiteral("portNumber")).isNull());
    EXPECT_EQ(o.value(QStringLiteral("version")).toString(), QStringLiteral("Drava++ 24-2.0"));

    // Every byte value goes through the server unchanged: the raster of
    // eight print texts, read back and compared.
    Group group = makeGroup();
    const QString groupPath = dir.filePath(QStringLiteral("Eier.tmg"));
    ASSERT_EQ(saveGroup(group, groupPath), 0);
    r = ctlAt(home, port + QStringList{QStringLiteral("send"), groupPath, QStringLiteral("--verify"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
    for (const QJsonValue &slot : o.value(QStringLiteral("slots")).toArray())
        EXPECT_TRUE(slot.toObject().value(QStringLiteral("verified")).toBool()) << r.out.constData();

    const QString backPath = dir.filePath(QStringLiteral("back.tmg"));
    r = ctlAt(home, port + QStringList{QStringLiteral("fetch"), QStringLiteral("-o"), backPath});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    Group back;
    ASSERT_EQ(loadGroup(back, backPath), 0);
    QByteArray expected, got;
    renderRaster(group.text(5), expected);
    renderRaster(back.text(5), got);
    EXPECT_EQ(got, expected);

    r = ctlAt(home, port + QStringList{QStringLiteral("settings")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_FALSE(QJsonDocument::fromJson(r.out).object().isEmpty()) << r.out.constData();

    // The journal names the address as the port.
    r = ctlAt(home, {QStringLiteral("journal"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray journal = QJsonDocument::fromJson(r.out).array();
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_EQ(journal.last().toObject().value(QStringLiteral("port")).toString(), address);
}

// The server ends in the middle of a send: the send ends as it does when
// the cable is pulled, and once the server is back the same send succeeds.
TEST_P(ThroughSer2net, ADroppedConnectionEndsAsAPulledCable)
{
    SKIP_WITHOUT_SER2NET();
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    SimPrinter p({}, false);
    ser2net::Server server;
    ASSERT_TRUE(server.start(p.server.devicePath(), GetParam())) << server.output().constData();
    PrintText text = makeText(3), other = makeText(4);
    const QString path = dir.filePath(QStringLiteral("t.tmx")), otherPath = dir.filePath(QStringLiteral("o.tmx"));
    savePrintText(text, path);
    savePrintText(other, otherPath);

    auto sendDroppingAt = [&](const QString &port, const std::function<void()> &drop) {
        p.simulator.resetStatistics();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMRIX_HOME"), home);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TAMRIX_CTL_PATH), {QStringLiteral("--port"), port, QStringLiteral("send"), path,
                                                        QStringLiteral("--slot"), QStringLiteral("2")});
        EXPECT_TRUE(process.waitForStarted());
        while (p.simulator.statistics().writeRequests < 30 && !process.waitForFinished(1)) {
        }
        drop();
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardError()));
    };

    // The cable pulled on the direct port, for comparison; the slot holds
    // another print text before each interrupted send.
    auto r = ctlAt(home, {QStringLiteral("--port"), p.server.devicePath(), QStringLiteral("send"), otherPath,
                          QStringLiteral("--slot"), QStringLiteral("2")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const auto cable = sendDroppingAt(p.server.devicePath(), [&] { p.simulator.silence(600000); });
    const QByteArray afterCable = p.slot(1); // printer slot 2
    p.simulator.silence(0);
    ASSERT_NE(cable.first, 0);

    // Another print text into the slot, and the first one again, this time
    // with the server dropped.
    r = ctlAt(home, {QStringLiteral("--port"), p.server.devicePath(), QStringLiteral("send"), otherPath,
                     QStringLiteral("--slot"), QStringLiteral("2")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const auto dropped = sendDroppingAt(server.address(), [&] { server.stop(); });
    EXPECT_EQ(dropped.first, cable.first) << dropped.second.toStdString();
    // The same last line (the verdict) as for the cable.
    EXPECT_EQ(dropped.second.trimmed().split(QLatin1Char('\n')).last(),
              cable.second.trimmed().split(QLatin1Char('\n')).last())
        << dropped.second.toStdString() << "\n"
        << cable.second.toStdString();

    // The slot is left marked as the pulled cable leaves it (its checksum
    // invalidated before its parts are written): no mix of two print texts
    // passes for a valid one.
    EXPECT_EQ(p.slot(1).left(2).toHex(), afterCable.left(2).toHex());

    // Back on the network, the send goes through and the slot is whole.
    ASSERT_TRUE(server.restart()) << server.output().constData();
    r = ctlAt(home, {QStringLiteral("--port"), server.address(), QStringLiteral("send"), path, QStringLiteral("--slot"),
                     QStringLiteral("2"), QStringLiteral("--verify")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
}

// Two printers behind two servers, asked at once.
TEST(NetworkPrinters, StatusAllReportsEveryPrinterInOneArray)
{
    SKIP_WITHOUT_SER2NET();
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    SimPrinter line1({}, false), line2({}, false);
    line2.simulator.control(QStringLiteral("state 4"));
    ser2net::Server server1, server2;
    ASSERT_TRUE(server1.start(line1.server.devicePath(), ser2net::Mode::Raw));
    ASSERT_TRUE(server2.start(line2.server.devicePath(), ser2net::Mode::Rfc2217));
    const QString nobody = QStringLiteral("tcp://127.0.0.1:%1").arg(ser2net::freeTcpPort());

    Settings settings;
    settings.network = true;
    settings.networkPrinters = {{server1.address(), QStringLiteral("Line 1")}, {server2.address(), QStringLiteral("Line 2")}};
    writeSettings(home, settings);
    auto r = ctlAt(home, {QStringLiteral("status"), QStringLiteral("--all")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData() << r.out.constData();
    QJsonArray list = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(list.size(), 2) << r.out.constData();
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Line 1"));
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("stateName")).toString(), QStringLiteral("stop"));
    EXPECT_EQ(list[1].toObject().value(QStringLiteral("port")).toString(), server2.address());
    EXPECT_EQ(list[1].toObject().value(QStringLiteral("stateName")).toString(), QStringLiteral("printing"));
    for (const QJsonValue &v : list) {
        EXPECT_TRUE(v.toObject().value(QStringLiteral("dateOk")).toBool());
        EXPECT_EQ(v.toObject().value(QStringLiteral("version")).toString(), QStringLiteral("Drava++ 24-2.0"));
    }

    // One printer's clock a day off, one line without its server.
    line2.simulator.control(QStringLiteral("clock-offset 86400"));
    r = ctlAt(home, {QStringLiteral("status"), QStringLiteral("--all")});
    EXPECT_EQ(r.exitCode, 11) << r.out.constData();
    EXPECT_FALSE(QJsonDocument::fromJson(r.out).array()[1].toObject().value(QStringLiteral("dateOk")).toBool(true));

    settings.networkPrinters.append({nobody, QStringLiteral("Line 3")});
    writeSettings(home, settings);
    r = ctlAt(home, {QStringLiteral("status"), QStringLiteral("--all")});
    EXPECT_EQ(r.exitCode, 9);
    list = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(list.size(), 3);
    EXPECT_FALSE(list[2].toObject().value(QStringLiteral("reachable")).toBool(true));
    EXPECT_TRUE(list[2].toObject().value(QStringLiteral("problem")).toString().contains(QStringLiteral("refused")));

    // search --network: one line per printer, 0 while any answers.
    r = ctlAt(home, {QStringLiteral("search"), QStringLiteral("--network")});
    EXPECT_EQ(r.exitCode, 0);
    const QStringList lines = utf8(r.out).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << r.out.constData();
    EXPECT_EQ(lines[0], QStringLiteral("Line 1\t%1\tstopped").arg(server1.address()));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Line 3\t%1\tnot reached: ").arg(nobody)));

    writeSettings(home, Settings{});
    r = ctlAt(home, {QStringLiteral("status"), QStringLiteral("--all")});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_TRUE(utf8(r.err).contains(QStringLiteral("no network printers are configured")));
}
