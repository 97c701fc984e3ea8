// The service frame in the main window against the simulated printer.
#include "service_fixture.h"

#include "model/colors.h"
#include "widgets/numberedit.h"
#include "service/widgets/controllerdialog.h"
#include "service/widgets/settingdialogs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>
#include <QStackedWidget>

using namespace tamrix;
using namespace tamrix::service_ui;

// With the configured preset and quality 4 set on the simulated printer, opening the frame must
// read every field within two seconds. The fields a user can change must be painted sky blue and
// the others silver. The pages are then visited for screenshots, and closing must put the frame
// back to its unread state.
TEST_F(ServiceUiTest, FrameFillsEveryFieldFromThePrinter)
{
    SimProcess &sim = addPrinter(3, {QStringLiteral("--preset"), QStringLiteral("configured")});
    sim.command(QStringLiteral("quality 4"));
    MainWindow &w = startService();
    // Waiting for the link indicator first means the frame's first pass reads from a printer that
    // is already connected. The timer below therefore measures only the reading itself.
    ASSERT_TRUE(waitFor([&] { return indicatorGreen(); }));

    // The 2000 ms bound is tighter than the 5000 ms that waitForReading may wait, so a reading
    // that finishes but takes, say, 3 s still fails the EXPECT_LT below.
    QElapsedTimer timer;
    timer.start();
    service->openFrame();
    EXPECT_FALSE(frame().isHidden());
    ASSERT_TRUE(waitForReading(5000));
    EXPECT_LT(timer.elapsed(), 2000);

    // settable marks the fields the frame paints sky blue; every other field is expected on
    // silver.
    const struct {
        const char *field;
        const char *text;
        bool settable;
    } expected[] = {
        {"Edit_GeraetTyp", "Tamrix KAL", false},
        {"Edit_Ausrichtung", "-->", true},
        {"Edit_DruckgeschwindigkeitTaktquelle", "Intern", true},
        {"Edit_DruckgeschwindigkeitIst", "120 mm/s", false},
        {"Edit_EinlauferkennungModus", "Positiv", true},
        {"Edit_DruckqualitaetHorizontal", "150 DPI", false},
        {"Edit_DruckqualitaetVertikal", "150 DPI", false},
        {"Edit_BedienteilIst", "Pultor", false},
        {"Edit_DeviceDrava20", "Drava++ 24-2.0", false},
        {"Edit_FirmwareDrava20", "V08.00-KAL-8", false},
    };
    for (const auto &e : expected) {
        // Streaming the field name into the failure message tells which row of the table failed.
        EXPECT_EQ(text(e.field), QString::fromUtf8(e.text)) << e.field;
        EXPECT_EQ(base(e.field), e.settable ? colors::skyBlue : colors::silver) << e.field;
    }
    // The quality 4 given to the simulator before start-up is expected to show up here as the
    // percentage in the group box title.
    EXPECT_EQ(frame().findChild<QGroupBox *>(QStringLiteral("GroupBox_Druckqualitaet"))->title(),
              QStringLiteral("Druckqualität (25 %)"));
    EXPECT_TRUE(button("SpeedButton_Ausrichtung")->isEnabled());
    EXPECT_TRUE(button("SpeedButton_Zeit")->isEnabled());

    // Each shot only saves a file when a screenshot directory is set, and the 100 ms waits let the
    // newly chosen page paint before it is grabbed.
    shot(w, QStringLiteral("service-drucker"));
    frame().setPage(ServiceFrame::ControllerPage);
    QTest::qWait(100);
    shot(w, QStringLiteral("service-drava"));
    frame().setPage(ServiceFrame::PcPage);
    QTest::qWait(100);
    shot(w, QStringLiteral("service-pc"));
    // Switching to the console page brings up a warning message. The handler answers Yes so that
    // the page stays open and the step machine reaches Console, as checked below.
    service->applyAccessLevel(20);
    onMessage = [](const MessageRecord &) { return MsgAnswer::Yes; }; // the console's warning
    frame().setPage(ServiceFrame::ConsolePage);
    QTest::qWait(100);
    shot(w, QStringLiteral("service-cli"));
    EXPECT_EQ(frame().pages()->currentIndex(), int(ServiceFrame::ConsolePage));
    EXPECT_EQ(frame().machine().step(), int(service::ServiceStep::Console));

    // Closing: every field "?" on yellow, its buttons disabled, the group view back.
    frame().setPage(ServiceFrame::PrinterPage);
    // Closing from the printer page is followed by checks on one sample field and its button, both
    // reset as on a frame never read.
    service->closeFrame();
    EXPECT_TRUE(frame().isHidden());
    EXPECT_TRUE(w.isGroupView());
    EXPECT_EQ(text("Edit_Zeit"), QStringLiteral("?"));
    EXPECT_EQ(base("Edit_Zeit"), colors::yellow);
    EXPECT_FALSE(button("SpeedButton_Zeit")->isEnabled());
}

// Without any printer added, the frame must settle every field to "-" on silver and leave every
// setting button disabled. It waits on Edit_Datum, the last name in kPrinterFields, and then
// checks all of them.
TEST_F(ServiceUiTest, WithoutPrinterEveryFieldShowsADash)
{
    startService();
    service->openFrame();
    ASSERT_TRUE(waitFor([&] { return text("Edit_Datum") == QLatin1String("-"); }, 3000));
    for (const char *name : kPrinterFields) {
        EXPECT_EQ(text(name), QStringLiteral("-")) << name;
        EXPECT_EQ(base(name), colors::silver) << name;
    }
    for (const char *name : {"SpeedButton_Ausrichtung", "SpeedButton_EinlauferkennungModus",
                             "SpeedButton_DruckgeschwindigkeitTaktquelle", "SpeedButton_DruckqualitaetInfo",
                             "SpeedButton_DeviceDrava20", "SpeedButton_Zeit", "SpeedButton_Datum"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    service->closeFrame();
}

TEST_F(ServiceUiTest, ControllerDialogRefreshesOnlyItsValuesAboutOnceASecond)
{
    SimProcess &sim = addPrinter(3, {QStringLiteral("--preset"), QStringLiteral("configured")});
    startService();
    ASSERT_TRUE(waitFor([&] { return indicatorGreen(); }));
    service->openFrame();
    ASSERT_TRUE(waitForReading());

    ControllerDialog *dialog = service->controllerDialog();
    QJsonArray log;
    // The click below does not return while the dialog is open, so the checks run from a
    // zero-delay timer inside the dialog's own event loop. accept() ends that loop and lets the
    // click return with log filled.
    QTimer::singleShot(0, [&] {
        // Let the pass under way end, then watch 3 s.
        QTest::qWait(1500);
        // Clearing the simulator's request log after the pass already under way has ended leaves
        // only the requests made during the following 3 s window.
        sim.command(QStringLiteral("log clear"));
        QTest::qWait(3000);
        log = sim.command(QStringLiteral("log")).value(QStringLiteral("log")).toArray();
        EXPECT_EQ(dialog->stateField(0)->text(), QStringLiteral(" 1")); // X2: input 0 bit 0 of 0x05
        EXPECT_EQ(dialog->stateField(1)->text(), QStringLiteral(" 0"));
        // The two power fields are expected to show the simulator's supply values formatted with
        // two decimals and the unit.
        EXPECT_EQ(dialog->headPower()->text(), QStringLiteral("24.00 Volt"));
        EXPECT_EQ(dialog->logicPower()->text(), QStringLiteral("5.00 Volt"));
        shot(*dialog, QStringLiteral("dialog-controller"));
        dialog->accept();
    });
    button("SpeedButton_DeviceDrava20")->click();

    // Only the listed commands may appear, so the dialog must not re-read the other printer
    // fields. At about one request per second, the 0x02 requests in a 3 s window number 3, and 2
    // to 4 allows for where the window edges fall.
    int versions = 0;
    for (const QJsonValue &v : log) {
        const QString command = v.toObject().value(QStringLiteral("command")).toString();
        EXPECT_TRUE(command == QLatin1String("0x01") || command == QLatin1String("0x02") || command == QLatin1String("0x14")
                    || command == QLatin1String("0x03") || command == QLatin1String("0x3c")
                    || command == QLatin1String("0x3d"))
            << command.toStdString();
        versions += command == QLatin1String("0x02");
    }
    EXPECT_GE(versions, 2);
    EXPECT_LE(versions, 4);
    service->closeFrame();
}

// Each setting dialog must start from the value read, write what was chosen at OK, lock the
// buttons while writing, and read the value back. A printer that refuses the write must produce a
// message and leave the field showing what the printer holds.
TEST_F(ServiceUiTest, SettingButtonsWriteAndReadBack)
{
    SimProcess &sim = addPrinter(3, {QStringLiteral("--preset"), QStringLiteral("configured")});
    sim.command(QStringLiteral("speed 1")); // a stopped belt
    startService();
    service->applyAccessLevel(10);
    ASSERT_TRUE(waitFor([&] { return indicatorGreen(); }));
    service->openFrame();
    ASSERT_TRUE(waitForReading());

    // The speed dialog starts from the set speed, not from the belt.
    auto *speed = static_cast<SpeedDialog *>(service->settingDialog(int(service::SettingKind::Speed)));
    // The dialog is modal, so its checks run from a zero-delay timer. With the belt stopped, the
    // set value must still read 120, which comes from the stored setting rather than from the
    // measured speed.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(speed->combo()->currentIndex(), 0);
        EXPECT_EQ(speed->setValue()->text(), QStringLiteral("120"));
        speed->reject();
    });
    button("SpeedButton_DruckgeschwindigkeitTaktquelle")->click();

    auto *direction = static_cast<DirectionDialog *>(service->settingDialog(int(service::SettingKind::Direction)));
    // Index 1 is picked and confirmed, then index 0 is picked again straight after. The write must
    // still carry index 1, which proves the values were captured when OK was clicked.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(direction->combo()->currentIndex(), 0); // "-->" as read
        direction->combo()->setCurrentIndex(1);
        direction->okButton()->click();
        direction->combo()->setCurrentIndex(0); // too late: the values were taken at OK
    });
    button("SpeedButton_Ausrichtung")->click();
    // Right after the dialog closes the write is already under way, and all setting buttons, not
    // only the one clicked, stay disabled until it ends.
    EXPECT_TRUE(frame().machine().writing());
    EXPECT_FALSE(button("SpeedButton_Ausrichtung")->isEnabled());
    EXPECT_FALSE(button("SpeedButton_Zeit")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !frame().machine().writing(); }));
    EXPECT_EQ(frame().machine().lastOutcome(), service::WriteOutcome::Written);
    ASSERT_TRUE(waitFor([&] { return text("Edit_Ausrichtung") == QLatin1String("<--"); }, 3000));
    // Reading the byte at 0x2011 straight from the simulator confirms that index 1 was stored as
    // the value 01, independently of what the frame shows.
    EXPECT_EQ(sim.command(QStringLiteral("peek 0x2011 1")).value(QStringLiteral("hex")).toString(), QStringLiteral("01"));

    // A printer that does not keep the setting: the message, and the field
    // shows what the printer holds.
    sim.command(QStringLiteral("write-protect on"));
    // With write protection on, choosing index 0 must fail. After the message and the re-enabled
    // button, the field still shows "<--", the value the printer holds.
    QTimer::singleShot(0, [&] {
        direction->combo()->setCurrentIndex(0);
        direction->okButton()->click();
    });
    button("SpeedButton_Ausrichtung")->click();
    ASSERT_TRUE(waitForMessage(QStringLiteral("Einstellung konnte nicht auf den Drucker übertragen werden."), 10000));
    ASSERT_TRUE(waitFor([&] { return button("SpeedButton_Ausrichtung")->isEnabled(); }, 3000));
    EXPECT_EQ(text("Edit_Ausrichtung"), QStringLiteral("<--"));
    service->closeFrame();
}
