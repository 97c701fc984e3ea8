// Controls of the simulated printer that the service tests use: the request
// log, strict mode, write protection, the preset, the generation and the
// infeed filter marker.
#include "hostframes.h"
#include "printersimulator.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tamrix::sim;
using simtest::bytes;
using simtest::decodeReply;
using simtest::request;

namespace {

// Zero delays and a clock fixed at 1000 make replies and time-dependent results repeat exactly.
// Requests go straight through feed with no terminal.
struct Sim {
    Sim()
    {
        Settings s;
        s.startupMs = 0;
        s.pcDelayPolls = 0;
        s.flashBusyMs = 0;
        sim = std::make_unique<PrinterSimulator>(Profile{}, s);
        sim->setClocks([] { return qint64(1000); }, {});
    }
    bool ask(std::uint8_t command, const QByteArray &data = {})
    {
        // A request counts as answered only when feed yields exactly one output and that output
        // decodes as a valid reply.
        const auto out = sim->feed(request(command, data));
        return out.size() == 1 && decodeReply(out[0].bytes).valid;
    }
    // A result without an ok field counts as refused.
    bool ok(const QString &command) { return sim->control(command).value(QStringLiteral("ok")).toBool(); }
    std::unique_ptr<PrinterSimulator> sim;
};

} // namespace

TEST(SimServiceControls, LogStrictModeAndWriteProtection)
{
    Sim s;
    ASSERT_TRUE(s.ok(QStringLiteral("strict on")));
    // In state 3 the write is answered, counted and not carried out.
    ASSERT_TRUE(s.ask(CmdWriteMemory, bytes({0x11, 0x20, 0x01})));
    ASSERT_TRUE(s.ask(CmdSetDate, bytes({24, 6, 1, 2})));
    EXPECT_EQ(s.sim->readMemory(0x2011, 1), QByteArray(1, char(0xFF)));
    EXPECT_EQ(s.sim->statistics().writesOutsidePc, 2u);
    EXPECT_EQ(s.sim->clockOffsetSeconds(), 0);
    // In state 5 it is carried out.
    ASSERT_TRUE(s.ask(CmdState, bytes({0x04, 5})));
    ASSERT_TRUE(s.ask(CmdWriteMemory, bytes({0x11, 0x20, 0x01})));
    EXPECT_EQ(s.sim->readMemory(0x2011, 1), QByteArray(1, 1));

    const QJsonArray log = s.sim->control(QStringLiteral("log")).value(QStringLiteral("log")).toArray();
    // The log has four entries: the write, the date, the state change and the second write. Each
    // entry records the command in hex, the data, the state and whether it was applied.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].toObject().value(QStringLiteral("command")).toString(), QStringLiteral("0x05"));
    EXPECT_EQ(log[0].toObject().value(QStringLiteral("data")).toString(), QStringLiteral("11 20 01"));
    EXPECT_EQ(log[0].toObject().value(QStringLiteral("state")).toInt(), 3);
    EXPECT_FALSE(log[0].toObject().value(QStringLiteral("applied")).toBool());
    EXPECT_EQ(log[1].toObject().value(QStringLiteral("command")).toString(), QStringLiteral("0x47"));
    EXPECT_TRUE(log[3].toObject().value(QStringLiteral("applied")).toBool());
    EXPECT_EQ(log[3].toObject().value(QStringLiteral("state")).toInt(), 5);
    ASSERT_TRUE(s.ok(QStringLiteral("log clear")));
    EXPECT_TRUE(s.sim->requestLog().empty());

    ASSERT_TRUE(s.ok(QStringLiteral("write-protect on")));
    // Write protection refuses the write even in state 5, so 0x2011 keeps the 1 written before.
    ASSERT_TRUE(s.ask(CmdWriteMemory, bytes({0x11, 0x20, 0x00})));
    EXPECT_EQ(s.sim->readMemory(0x2011, 1), QByteArray(1, 1));
    EXPECT_FALSE(s.ok(QStringLiteral("strict maybe")));
}

TEST(SimServiceControls, PresetGenerationAndFilterMarker)
{
    Sim s;
    ASSERT_TRUE(s.ok(QStringLiteral("preset configured")));
    // Only the configured preset is accepted here, and it puts a 0 at 0x2011.
    EXPECT_FALSE(s.ok(QStringLiteral("preset factory")));
    EXPECT_EQ(s.sim->readMemory(0x2011, 1), QByteArray(1, 0));
    EXPECT_EQ(s.sim->readMemory(0x2020, 5), QByteArray::fromHex("0002c20078")); // internal, period 706, 120 mm/s
    EXPECT_EQ(s.sim->readMemory(0x2030, 4), QByteArray::fromHex("0100ff1e"));

    ASSERT_TRUE(s.ok(QStringLiteral("generation 1")));
    // Generation 1 shows as the last byte of the device-name reply.
    EXPECT_EQ(s.sim->identity().deviceNameReply().right(1), QByteArray(1, 1));

    s.sim->format();
    // After format, the block at 0x2030 reads ff 00 ff. The write puts 40 (0x28) at 0x2033, the
    // block's last byte.
    ASSERT_TRUE(s.ask(CmdWriteMemory, bytes({0x33, 0x20, 40})));
    EXPECT_EQ(s.sim->readMemory(0x2030, 4), QByteArray::fromHex("ff00ff28"));
}
