// The printer search over a catalogue of fake ports, the status poll and
// the state texts.
#include "fakepeer.h"

#include "link/printersearch.h"
#include "link/statuspoll.h"
#include "lang/textregistry.h"
#include "link/printtransfer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>

using namespace tamrix::link;
using linktest::FakeClock;
using linktest::FakePeer;
using linktest::replyFrame;

namespace {

// A printer end that answers the state with `state` and the version with `version`.
FakePeer::Handler printerAnswering(std::atomic<int> &state, QByteArray version)
{
    // The lambda keeps `state` by reference, so a test can change the printer's state while the
    // peer answers. The version string is copied.
    return [&state, version](const QByteArray &req) {
        // Byte 2 of the request frame is taken as the command, and the same byte is echoed in the
        // reply.
        const auto cmd = static_cast<std::uint8_t>(req[2]);
        if (cmd == kCmdState)
            return replyFrame(cmd, QByteArray(3, '\0') + static_cast<char>(state.load()) + '\0');
        if (cmd == kCmdVersion)
            return replyFrame(cmd, version + '\0');
        // Any other command gets an empty reply.
        return QByteArray();
    };
}

} // namespace

TEST(PrinterSearch, VisitsWantedPortsInTurnAndContinuesAfterTheLastOne)
{
    std::atomic<int> state{3};
    // This peer is rejected on port 5, so a version that merely starts with "Drava" is not enough
    // to count as the printer.
    FakePeer other(printerAnswering(state, "DravaX 24-2.0")); // another serial device
    FakePeer printer(printerAnswering(state, "Drava 24-2.0"));
    FakePeer bluetooth(printerAnswering(state, "Drava++ T24-2.0"));
    // Under the default wanted kinds, ports 7 and 9 are never tried, as the tryingPort signals 3,
    // 5 and 12 show.
    const PortCatalogue catalogue({
        {3, QStringLiteral("/dev/nonexistent-tamrix-port"), QStringLiteral("Serial port ttyS2")},
        {5, other.devicePath(), QStringLiteral("USB VCP ttyUSB0")},
        {7, bluetooth.devicePath(), QStringLiteral("Bluetooth BthModem rfcomm0")},
        {9, other.devicePath(), QStringLiteral("Modem")},
        {12, printer.devicePath(), QStringLiteral("USB VCP ttyUSB1")},
    });
    FakeClock clock;
    // The link gets its ports through the catalogue lambda and its pauses from the fake clock,
    // whose elapsed time is checked below.
    SerialLink link([&] { return catalogue; }, {}, &clock);
    PrinterCommands commands(link);
    PrinterSearch search(commands);
    QSignalSpy tried(&search, &PrinterSearch::tryingPort);
    QSignalSpy found(&search, &PrinterSearch::found);
    search.setActive(true);

    // Each attempt tries exactly one port and returns true only when the printer answers there.
    EXPECT_FALSE(search.attempt()); // 3 does not open
    EXPECT_FALSE(search.attempt()); // 5 is not the printer
    EXPECT_TRUE(search.attempt());  // 12
    ASSERT_EQ(tried.count(), 3);
    EXPECT_EQ(tried.at(0).at(0).toInt(), 3);
    EXPECT_EQ(tried.at(1).at(0).toInt(), 5);
    EXPECT_EQ(tried.at(2).at(0).toInt(), 12);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toInt(), 12);
    EXPECT_FALSE(search.isActive());
    EXPECT_EQ(link.openPortNumber(), 12);
    // A found printer leaves its port open with link quality 30 and turns the search off.
    EXPECT_EQ(link.linkQuality(), 30);
    EXPECT_EQ(portHint(link.openPortNumber()), "COM12");
    // At least the 40 ms of pauses of a successful attempt.
    EXPECT_GE(clock.elapsedMs(), 3 * 10 + 40);

    // After a loss the search goes on after 12, wrapping to 3.
    search.setActive(true);
    // The next attempt continues after port 12 and wraps to port 3, which cannot open, so the link
    // stays closed.
    EXPECT_FALSE(search.attempt());
    EXPECT_EQ(tried.last().at(0).toInt(), 3);
    EXPECT_FALSE(link.isOpen());

    // Bluetooth only: port 7, whose version begins with "Drava++".
    search.setWantedKinds(false, true);
    // setWantedKinds(false, true) leaves only the Bluetooth entry, and port 7's "Drava++" version
    // is accepted there.
    EXPECT_TRUE(search.attempt());
    EXPECT_EQ(link.openPortNumber(), 7);

    // Neither kind: no port is tried and the request runs without one.
    search.setWantedKinds(false, false);
    search.setActive(true);
    // With no kind wanted, the attempt fails at once: lastTriedPort stays 0 and the link quality
    // is 0.
    EXPECT_FALSE(search.attempt());
    EXPECT_EQ(search.lastTriedPort(), 0);
    EXPECT_EQ(link.linkQuality(), 0);
}

TEST(PrinterSearch, ThreadFindsThePrinterAndClosesThePortWhenStopped)
{
    std::atomic<int> state{4};
    FakePeer printer(printerAnswering(state, "Drava 24-2.0"));
    // singlePort gives a catalogue whose only entry is the fake printer, as port 33.
    SerialLink link([&] { return linktest::singlePort(printer.devicePath(), 33); });
    PrinterCommands commands(link);
    PrinterSearch search(commands);
    std::atomic<int> foundPort{0};
    // found is emitted on the search thread, and a lambda connected without a context object runs
    // directly on that thread, so foundPort must be atomic.
    QObject::connect(&search, &PrinterSearch::found, [&](int port) { foundPort = port; });
    {
        PrinterSearchThread thread(search);
        thread.start();
        search.setActive(true);
        // The loop waits up to 500 × 10 ms, about 5 s, and stops early once the port is reported.
        for (int i = 0; i < 500 && foundPort == 0; ++i)
            QThread::msleep(10);
        EXPECT_EQ(foundPort.load(), 33);
        EXPECT_TRUE(link.isOpen());
    }
    // Leaving the block destroys the thread object, and that must close the port the search
    // opened.
    EXPECT_FALSE(link.isOpen());
}

TEST(StateTexts, CaptionsAndAttention)
{
    const PrinterStateTexts &t = PrinterStateTexts::defaults();
    const struct {
        int state;
        const char *caption;
        bool attention;
    } cases[] = {
        {1, "Tamrix - Verlano AG    [Drucker im Zustand 'Aufstarten']", true},
        {2, "Tamrix - Verlano AG    [Drucker im Zustand 'Update Datum']", true},
        {3, "Tamrix - Verlano AG    [Drucker im Zustand 'Stop']", false},
        {4, "Tamrix - Verlano AG    [Drucker im Zustand 'Drucken']", false},
        {5, "Tamrix - Verlano AG    [Drucker im Zustand 'PC']", true},
        {6, "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E53]", true},
        {7, "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E54]", true},
        {8, "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E55]", true},
        {9, "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E40]", true},
        {10, "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E98]", true},
        {11, "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E99]", true},
        {12, "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E21]", true},
        {0, "Tamrix - Verlano AG    [Drucker im Zustand ?]", true},
        {13, "Tamrix - Verlano AG    [Drucker im Zustand ?]", true},
        {200, "Tamrix - Verlano AG    [Drucker im Zustand ?]", true},
    };
    // Only states 3 and 4 need no attention. The unknown states 0, 13 and 200 get the "?" caption
    // and do need it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(t.stateCaption(c.state), QString::fromUtf8(c.caption));
        EXPECT_EQ(stateNeedsAttention(c.state), c.attention);
    }
    // The search caption adds dots by elapsed milliseconds: none below 500, one at 500, three at
    // 1500, and none again at 2000.
    EXPECT_EQ(t.searchCaption(0), "Tamrix - Verlano AG    [Drucker wird gesucht]");
    EXPECT_EQ(t.searchCaption(499), "Tamrix - Verlano AG    [Drucker wird gesucht]");
    EXPECT_EQ(t.searchCaption(500), "Tamrix - Verlano AG    [Drucker wird gesucht.]");
    EXPECT_EQ(t.searchCaption(1500), "Tamrix - Verlano AG    [Drucker wird gesucht...]");
    EXPECT_EQ(t.searchCaption(2000), "Tamrix - Verlano AG    [Drucker wird gesucht]");
    EXPECT_EQ(t.transferRefused, QString::fromUtf8("Der Drucker ist mit dem 'Datum Update' beschäftigt.\n\n"
                                                   "Bitte warten Sie, bis dies beendet ist."));
    // State 2 blocks a transfer, which matches the transferRefused text.
    EXPECT_FALSE(transferAllowed(2));
    EXPECT_TRUE(transferAllowed(3));
}

TEST(StatusPoll, CaptionAttentionAndHandOverToTheSearch)
{
    std::atomic<int> state{12};
    std::atomic<bool> answerRight{true};
    FakePeer peer([&](const QByteArray &req) {
        // A wrong echo is a failure that costs no time-out.
        const std::uint8_t cmd = answerRight ? static_cast<std::uint8_t>(req[2]) : 0x7F;
        return replyFrame(cmd, QByteArray(3, '\0') + static_cast<char>(state.load()) + '\0');
    });
    FakeClock clock;
    SerialLink link([&] { return linktest::singlePort(peer.devicePath()); }, {}, &clock);
    PrinterCommands commands(link);
    PrinterSearch search(commands);
    // The poll is given the search so that it can skip ticks while the search is active and start
    // the search when the link is lost.
    StatusPoll poll(commands, &search);
    QSignalSpy captions(&poll, &StatusPoll::captionChanged);
    QSignalSpy started(&poll, &StatusPoll::searchStarted);
    // The port is opened and configured by hand, so the poll starts on a live link. configurePort
    // reports success as 0.
    ASSERT_TRUE(link.openPort(1));
    ASSERT_EQ(link.configurePort(kBaudRate), 0);

    // tick() returns true when a poll cycle ran. The first cycle reads 12, an error state, which
    // turns attention on.
    ASSERT_TRUE(poll.tick());
    EXPECT_EQ(poll.caption(), "Tamrix - Verlano AG    [Drucker im Zustand 'Fehler' - E21]");
    EXPECT_TRUE(poll.attention());
    state = 3;
    ASSERT_TRUE(poll.tick());
    EXPECT_EQ(captions.last().at(0).toString(), "Tamrix - Verlano AG    [Drucker im Zustand 'Stop']");
    EXPECT_FALSE(poll.attention());
    state = 2;
    ASSERT_TRUE(poll.tick());
    EXPECT_FALSE(poll.transferAllowed());
    EXPECT_TRUE(poll.attention());

    // Skipped ticks send nothing.
    peer.clear();
    // An installer run, a screen print or an active search each make tick() return false without
    // sending anything.
    poll.setInstallerBusy(true);
    EXPECT_FALSE(poll.tick());
    poll.setInstallerBusy(false);
    poll.setScreenPrintRunning(true);
    EXPECT_FALSE(poll.tick());
    poll.setScreenPrintRunning(false);
    search.setActive(true);
    EXPECT_FALSE(poll.tick());
    search.setActive(false);
    // The pause gives any stray request time to reach the peer before its byte count is checked.
    QThread::msleep(30);
    EXPECT_EQ(peer.bytesReceived(), 0);

    // During a transfer the poll costs the line nothing: it shows the state
    // that the transfer's own requests read last.
    state = 5;
    // A direct readState stands in for a transfer's own request, and the poll then reuses the
    // state it read.
    ASSERT_EQ(commands.readState(), kResultOk); // a request of the transfer
    peer.clear();
    poll.setTransferRunning(true);
    // The tick still counts as run and refreshes the caption, but sends no bytes.
    ASSERT_TRUE(poll.tick());
    QThread::msleep(30);
    EXPECT_EQ(peer.bytesReceived(), 0);
    EXPECT_EQ(poll.caption(), "Tamrix - Verlano AG    [Drucker im Zustand 'PC']");
    EXPECT_EQ(captions.last().at(0).toString(), poll.caption());
    poll.setTransferRunning(false);
    state = 2;
    ASSERT_TRUE(poll.tick());
    EXPECT_EQ(poll.printerState(), 2);

    // Failures: the caption stays, attention goes, and the 30th failure in
    // a row hands the link to the search.
    const int captionsBefore = static_cast<int>(captions.count());
    answerRight = false;
    // After 29 failures the quality has fallen from 30 to 1 and the search is still off.
    for (int i = 1; i < 30; ++i) {
        ASSERT_TRUE(poll.tick());
        ASSERT_FALSE(search.isActive()) << i;
    }
    EXPECT_FALSE(poll.attention());
    EXPECT_EQ(link.linkQuality(), 1);
    // The 30th failure starts the search once, while the caption list and the last state 2 stay
    // unchanged.
    ASSERT_TRUE(poll.tick());
    EXPECT_TRUE(search.isActive());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(captions.count(), captionsBefore);
    EXPECT_EQ(poll.printerState(), 2);

    // A success before the quality ran out restores it; closing the port
    // starts the search at the next poll.
    search.setActive(false);
    answerRight = true;
    // One good answer before the search takes over puts the quality back to 30.
    ASSERT_TRUE(poll.tick());
    EXPECT_EQ(link.linkQuality(), 30);
    link.closePort();
    // With the port closed, the very next tick starts the search.
    ASSERT_TRUE(poll.tick());
    EXPECT_TRUE(search.isActive());
    EXPECT_EQ(started.count(), 2);
}

// The state captions and transfer messages are the registry's texts: a
// loaded language replaces them, the built-in ones stay German.
TEST(StateTexts, FollowTheLanguageInForce)
{
    // The registry is a process-wide instance, so the texts set here would carry over into other
    // tests unless they are reset.
    tamrix::TextRegistry &registry = tamrix::TextRegistry::instance();
    registry.setText(QStringLiteral("Form_Main->AnsiString_OnlineStop"), QStringLiteral("Printer in state 'Stop'"));
    registry.setText(QStringLiteral("Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadErfolgreich_Text"),
                     QStringLiteral("Download successfully completed."));
    // Caption and message are captured before resetToDefaults, so the registry is already restored
    // when the checks run.
    const QString caption = PrinterStateTexts::current().stateCaption(3);
    const QString message = tamrix::downloadMessage(tamrix::kDownloadDone);
    registry.resetToDefaults();
    EXPECT_EQ(caption, QStringLiteral("Tamrix - Verlano AG    [Printer in state 'Stop']"));
    EXPECT_EQ(message, QStringLiteral("Download successfully completed."));
    // After the reset, the built-in texts answer in German again.
    EXPECT_EQ(PrinterStateTexts::defaults().stateText(3), QStringLiteral("Drucker im Zustand 'Stop'"));
    EXPECT_EQ(tamrix::downloadMessage(tamrix::kDownloadDone), QStringLiteral("Download erfolgreich beendet."));
}
