// The service dialogs on their own: the rules of the time, date and speed
// dialogs, the operating mode with its passwords, and what each access
// level enables.
#include "service_fixture.h"

#include "model/colors.h"
#include "widgets/numberedit.h"
#include "service/widgets/communicationdialog.h"
#include "service/widgets/controllerdialog.h"
#include "service/widgets/operatingmodedialog.h"
#include "service/widgets/printqualitydialog.h"
#include "service/widgets/settingdialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace tamrix;
using namespace tamrix::service_ui;

namespace {

// The fixed PC time is the last seconds of a leap day. This lets the hour, day and month wrapping
// rules be checked from one start point.
const QDateTime kPcTime(QDate(2024, 2, 29), QTime(23, 59, 58));

template <class Dialog>
void showWith(Dialog &d)
{
    // The clock hook must be set before show(), because showing fills the fields from it.
    // processEvents lets that happen before any check.
    d.setNow([] { return kPcTime; });
    d.show();
    QCoreApplication::processEvents();
}

} // namespace

TEST(ServiceDialogs, TimeDialogTakesThePcClockUntilUnticked)
{
    TimeDialog d;
    d.setAccessLevel(10);
    showWith(d);
    // The "from PC" box is ticked at first. A 500 ms timer keeps the fields in step with the
    // clock.
    EXPECT_TRUE(d.fromPc()->isChecked());
    EXPECT_TRUE(d.timer()->isActive());
    EXPECT_EQ(d.timer()->interval(), 500);
    EXPECT_EQ(d.field(0)->text(), QStringLiteral("23"));
    EXPECT_EQ(d.field(2)->text(), QStringLiteral("58"));
    // While ticked, the fields are read-only with no up-down buttons and have a silver background.
    EXPECT_FALSE(d.field(0)->upDownEnabled());
    EXPECT_EQ(d.field(0)->edit()->palette().color(QPalette::Base), colors::silver);
    EXPECT_TRUE(d.okButton()->isEnabled());
    // Ticked: the PC's time at the moment of sending.
    EXPECT_TRUE(d.write(service::kDeviceKal).timeFromPc);

    // Unticking stops the timer and makes the fields editable with a sky-blue background.
    d.fromPc()->setChecked(false);
    EXPECT_FALSE(d.timer()->isActive());
    EXPECT_TRUE(d.field(0)->upDownEnabled());
    EXPECT_EQ(d.field(0)->edit()->palette().color(QPalette::Base), colors::skyBlue);
    d.field(0)->step(1); // 23 wraps to 0
    d.field(2)->step(1);
    d.field(2)->step(1); // 58, 59, 0
    EXPECT_EQ(d.field(0)->text(), QStringLiteral("00"));
    EXPECT_EQ(d.field(2)->text(), QStringLiteral("00"));
    // Minute 59 stepped down once gives 58. The payload is then hour 0, minute 58, second 0.
    d.field(1)->step(-1);
    const service::SettingWrite w = d.write(service::kDeviceKal);
    EXPECT_FALSE(w.timeFromPc);
    EXPECT_EQ(w.time, (service::TimePayload{0, 58, 0}));
    d.reject();
    // Rejecting the dialog stops the timer as well.
    EXPECT_FALSE(d.timer()->isActive());
}

TEST(ServiceDialogs, DateDialogKeepsTheDayInsideItsMonth)
{
    DateDialog d;
    d.setAccessLevel(10);
    showWith(d);
    // The day range is shown as [1..29] because February 2024 has 29 days.
    EXPECT_EQ(d.field(0)->text(), QStringLiteral("29"));
    EXPECT_EQ(d.dayRange()->text(), QStringLiteral("[1..29]"));
    d.fromPc()->setChecked(false);

    d.field(2)->step(-1); // 2023: 29.02 does not exist
    EXPECT_EQ(d.field(0)->text(), QStringLiteral("28"));
    EXPECT_EQ(d.dayRange()->text(), QStringLiteral("[1..28]"));
    d.field(0)->step(1); // wraps to 1 at the month's end
    EXPECT_EQ(d.field(0)->text(), QStringLiteral("01"));

    // Sets 31 March, so that the month step below has to cut the day to April's 30.
    d.field(1)->setValue(3);
    d.field(0)->setValue(31);
    EXPECT_EQ(d.field(0)->text(), QStringLiteral("31"));
    d.field(1)->step(1); // April: 31 becomes 30
    EXPECT_EQ(d.field(0)->text(), QStringLiteral("30"));
    d.field(1)->setValue(12);
    d.field(1)->step(1); // December wraps to January
    EXPECT_EQ(d.field(1)->text(), QStringLiteral("01"));

    // Sets 2 June 2024, which the dialog finds to be a Sunday.
    d.field(2)->setValue(2024);
    d.field(1)->setValue(6);
    d.field(0)->setValue(2);
    // The weekday is computed and kept hidden. The payload places weekday 1 between month 6 and
    // day 2.
    EXPECT_EQ(d.weekday()->text(), QStringLiteral("1")); // a Sunday
    EXPECT_TRUE(d.weekday()->isHidden());
    EXPECT_EQ(d.write(service::kDeviceKal).date, (service::DatePayload{2024, 6, 1, 2}));
    EXPECT_TRUE(d.okButton()->isEnabled());
    shot(d, QStringLiteral("dialog-date"));
    // Year steps wrap within 2000..2099: one step past 2099 gives 2000.
    d.field(2)->step(1);
    d.field(2)->setValue(2099);
    d.field(2)->step(1); // 2099 wraps to 2000
    EXPECT_EQ(d.field(2)->text(), QStringLiteral("2000"));
    d.reject();
}

TEST(ServiceDialogs, SpeedDialogRowAndSetValueRules)
{
    SpeedDialog d;
    d.setAccessLevel(10);
    // -1 leaves the choice empty; 150 is the preset value for the set-value row.
    d.preset(-1, 150);
    d.show();
    // Nothing chosen: OK stays disabled (nothing would be written by default).
    EXPECT_FALSE(d.okButton()->isEnabled());
    d.combo()->setCurrentIndex(1);
    // Choice 1 hides the set-value row, and its write keeps the preset 150.
    EXPECT_FALSE(d.setValueRowVisible());
    EXPECT_TRUE(d.okButton()->isEnabled());
    EXPECT_EQ(d.write(service::kDeviceKal).speed, (service::SpeedPayload{1, 150}));

    // Choice 0 shows the row, whose value can then be edited.
    d.combo()->setCurrentIndex(0);
    EXPECT_TRUE(d.setValueRowVisible());
    QLineEdit *edit = d.setValue()->lineEdit();
    // 5000 is above the range and is cut to 1000. The green background marks an accepted value.
    edit->setText(QStringLiteral("5000"));
    EXPECT_EQ(edit->text(), QStringLiteral("1000"));
    EXPECT_EQ(edit->palette().color(QPalette::Base), colors::moneyGreen);
    // A blank entry turns red. OK then fills it back from the up-down position, 1000.
    edit->setText(QStringLiteral("  "));
    EXPECT_EQ(edit->palette().color(QPalette::Base), colors::red);
    d.okButton()->click(); // refilled from the up-down position
    EXPECT_EQ(edit->text(), QStringLiteral("1000"));
    EXPECT_EQ(d.write(service::kDeviceKal).speed, (service::SpeedPayload{0, 1000}));
    // The dialog is shown again only for the screenshot after OK closed it.
    d.show();
    shot(d, QStringLiteral("dialog-speed"));
    // For the Tuma device the write gives {1, 150} even though the dialog holds choice 0 and 1000,
    // so the payload depends on the device.
    EXPECT_EQ(d.write(service::kDeviceTuma).speed, (service::SpeedPayload{1, 150}));
}

TEST(ServiceDialogs, ChoiceDialogsWriteWithTheDeviceRules)
{
    DirectionDialog direction;
    direction.setAccessLevel(30);
    // With no choice, OK is disabled. With choice 2, OK is enabled and the written direction
    // depends on the device: 1 for KAL, 2 for ZET.
    direction.preset(-1);
    EXPECT_FALSE(direction.okButton()->isEnabled());
    direction.preset(2);
    EXPECT_TRUE(direction.okButton()->isEnabled());
    EXPECT_EQ(direction.write(service::kDeviceKal).direction, 1);
    EXPECT_EQ(direction.write(service::kDeviceZet).direction, 2);

    InfeedDialog infeed;
    infeed.setAccessLevel(30);
    // Infeed choice 0 is shown as "Aus". It is written as 1 for KAL2 and as 2 for Tiverno.
    infeed.preset(0);
    EXPECT_EQ(infeed.combo()->currentText(), QStringLiteral("Aus"));
    EXPECT_EQ(infeed.write(service::kDeviceKal2).infeed, 1);
    EXPECT_EQ(infeed.write(service::kDeviceTiverno).infeed, 2);
}

TEST(ServiceDialogs, QualityDialogShowsTheDrops)
{
    PrintQualityDialog d;
    service::ServiceReadout r;
    r.qualityState = service::FieldState::Read;
    r.qualityCode = 1; // 300 DPI, R1
    d.show();
    // Passing true shows the full readout: the ink use goes into both the title and the field, and
    // the matrix is the one for 300 DPI and R1.
    d.showQuality(r, true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Druckqualität (50 %)"));
    EXPECT_EQ(d.nozzleRows()->text(), QStringLiteral("R1"));
    EXPECT_EQ(d.inkUse()->text(), QStringLiteral("50 %"));
    EXPECT_EQ(d.matrixView()->matrix(), service::dropMatrix(QStringLiteral("300 DPI"), QStringLiteral("R1")));
    shot(d, QStringLiteral("dialog-quality"));
    // Passing false blanks the nozzle rows to "-".
    d.showQuality(r, false);
    EXPECT_EQ(d.nozzleRows()->text(), QStringLiteral("-"));
    // After markNotRead, the ink use shows "?" on yellow.
    d.markNotRead();
    EXPECT_EQ(d.inkUse()->text(), QStringLiteral("?"));
    EXPECT_EQ(d.inkUse()->palette().color(QPalette::Base), colors::yellow);
}

// --- operating modes in the main window ------------------------------------------

TEST_F(ServiceUiTest, WrongPasswordKeepsTheLevelAndClearsTheField)
{
    startService();
    OperatingModeDialog *d = service->modeDialog();
    // The message stands alone: the dialog is hidden while it is shown.
    bool hiddenDuringMessage = false;
    // Records whether the mode dialog was hidden while the message was up.
    onMessage = [&](const MessageRecord &) {
        hiddenDuringMessage = !d->isVisible();
        return MsgAnswer::Ok;
    };
    // Triggering the action runs the dialog modally and returns only when it closes. The steps are
    // therefore queued to run inside its event loop.
    QTimer::singleShot(0, [&] {
        d->modeBox()->setCurrentIndex(1);
        EXPECT_TRUE(d->passwordRowVisible());
        shot(*d, QStringLiteral("dialog-mode"));
        d->passwordEdit()->setText(QStringLiteral("PLOVIK"));
        // The right word in the wrong case is refused, so the password check is case-sensitive.
        d->okButton()->click(); // rejected: the dialog stays open
        // Queued again, this runs once the message has closed and the dialog has reappeared.
        QTimer::singleShot(0, [&] {
            // Shown again after the message, the mode still chosen.
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->modeBox()->currentIndex(), 1);
            EXPECT_TRUE(d->passwordEdit()->text().isEmpty());
            d->passwordEdit()->setText(QStringLiteral("plovik"));
            d->okButton()->click();
        });
    });
    window->action(QStringLiteral("PopupMenu_Algemein_Bedienungsmodus"))->trigger();
    EXPECT_TRUE(sawMessage(QStringLiteral("Passwort ist nicht bekannt.")));
    EXPECT_TRUE(hiddenDuringMessage);
    EXPECT_FALSE(d->isVisible());
    // Mode 1 accepted gives level 5, and the password field is cleared again.
    EXPECT_EQ(service->accessLevel(), 5);
    EXPECT_TRUE(d->passwordEdit()->text().isEmpty());

    // Back to "Benutzer Modus" without a password.
    QTimer::singleShot(0, [&] {
        // The dialog opens on the mode in force. Mode 0 needs no password and gives level 0.
        EXPECT_EQ(d->modeBox()->currentIndex(), 1); // the mode in force
        d->modeBox()->setCurrentIndex(0);
        EXPECT_FALSE(d->passwordRowVisible());
        d->okButton()->click();
    });
    window->action(QStringLiteral("PopupMenu_Service_Bedienungsmodus"))->trigger();
    EXPECT_EQ(service->accessLevel(), 0);
}

TEST_F(ServiceUiTest, AccessLevelsGateTheirControls)
{
    startService();
    // Each row gives a mode, its password, and which controls that mode is expected to show or
    // enable.
    struct Row {
        int mode;
        const char *password;
        bool oldTextEntries, settingOk, console, languageCheck, comments;
    };
    const Row rows[] = {
        {0, "", false, false, false, false, false},
        {1, "plovik", true, false, false, false, false},
        {2, "bruzo", false, true, false, false, true},
        {3, "fjordal Wemkip", false, true, true, false, true},
        {4, "qorlam", true, true, true, true, true},
    };
    OperatingModeDialog *d = service->modeDialog();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode);
        // Queued before exec() so that it runs inside the dialog's loop and closes it with OK.
        QTimer::singleShot(0, [&] {
            d->modeBox()->setCurrentIndex(row.mode);
            d->passwordEdit()->setText(QString::fromUtf8(row.password));
            d->okButton()->click();
        });
        d->exec();
        for (const char *name : {"ImportOldDrucktext", "DrucktextDownload"})
            EXPECT_EQ(window->action(QLatin1String(name))->isVisible(), row.oldTextEntries) << name;
        // Choice dialogs get choice 1 first, so their OK state depends only on the level and not
        // on an empty choice.
        for (int kind = 0; kind < 5; ++kind) {
            SettingDialog *s = service->settingDialog(kind);
            if (auto *choice = qobject_cast<ChoiceDialog *>(s))
                choice->preset(1);
            s->show();
            EXPECT_EQ(s->okButton()->isEnabled(), row.settingOk) << kind;
            s->reject();
        }
        EXPECT_EQ(!frame().tabButton(ServiceFrame::ConsolePage)->isHidden(), row.console);
        EXPECT_EQ(!frame().languageCheckField()->isHidden(), row.languageCheck);
        ControllerDialog *c = service->controllerDialog();
        // A double-click on a row label opens the comment for editing only at levels that allow
        // comments. A single click always ends the editing.
        c->rowLabelDoubleClicked(2);
        EXPECT_EQ(c->commentField(2)->isEnabled(), row.comments);
        c->rowLabelClicked();
        EXPECT_FALSE(c->commentField(2)->isEnabled());
    }
}

TEST_F(ServiceUiTest, CommentsInterfacesAndTheDownloadCheckGoIntoTheSettingsFile)
{
    startService();
    service->applyAccessLevel(10);
    ControllerDialog *c = service->controllerDialog();
    // Queued before exec(). Accepting while the comment is still being edited stores it too.
    QTimer::singleShot(0, [&] {
        c->rowLabelDoubleClicked(0);
        c->commentField(0)->setText(QStringLiteral("[Kommunikation]"));
        c->accept(); // closing keeps the comment being edited
    });
    c->exec();
    Settings back;
    ASSERT_TRUE(readSettingsFile(service->settingsPath(), back));
    EXPECT_EQ(back.inputComments[0], QStringLiteral("[Kommunikation]"));
    // The written file has RS232 + USB switched on.
    EXPECT_TRUE(back.serialUsb);

    CommunicationDialog *k = service->communicationDialog();
    // The button click below opens this dialog modally, so its steps are queued first.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(k->box(2)->isEnabled());
        // The network table stays disabled until "LAN + WAN" is ticked.
        EXPECT_FALSE(k->networkTable()->parentWidget()->isEnabled()); // until "LAN + WAN" is ticked
        k->box(0)->setChecked(false);
        k->box(1)->setChecked(true);
        // Shows the port list as a message. Here both the list of ports and the port in use are
        // "-".
        k->showPortList();
        shot(*k, QStringLiteral("dialog-communication"));
        k->accept();
    });
    service->openFrame();
    button("SpeedButton_Kommunikation")->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("Alle Anschlüsse:\n-\n\nVerwendeter Anschluss:\n-")))
        << messages.back().text.toStdString();
    EXPECT_EQ(text("Edit_Kommunikation"), QStringLiteral("Bluetooth"));
    ASSERT_TRUE(readSettingsFile(service->settingsPath(), back));
    // The file is rewritten with Bluetooth instead of RS232 + USB, and the comment is still there.
    EXPECT_FALSE(back.serialUsb);
    EXPECT_TRUE(back.bluetooth);
    EXPECT_EQ(back.inputComments[0], QStringLiteral("[Kommunikation]"));
    // The check after a download is written at once, beside the rest.
    QCheckBox *verify = frame().verifyBox();
    EXPECT_FALSE(verify->isChecked());
    // One click writes the verify setting to the file at once. The other values stay as they were.
    verify->click();
    ASSERT_TRUE(readSettingsFile(service->settingsPath(), back));
    EXPECT_TRUE(back.verifyAfterDownload);
    EXPECT_TRUE(back.bluetooth);
    EXPECT_EQ(back.inputComments[0], QStringLiteral("[Kommunikation]"));
    frame().setPage(ServiceFrame::PcPage);
    shot(frame(), QStringLiteral("service-pc-page"));
    service->closeFrame();

    // The next start reads them back.
    c->setComments({});
    verify->setChecked(false);
    service->readSettings();
    EXPECT_EQ(c->commentField(0)->text(), QStringLiteral("[Kommunikation]"));
    EXPECT_EQ(text("Edit_Kommunikation"), QStringLiteral("Bluetooth"));
    EXPECT_TRUE(verify->isChecked());
}

// "LAN + WAN" and the network printers: an address that is none keeps the
// dialog open with a message; OK writes the list, the summary names the
// network, and the printer search is handed the list.
TEST_F(ServiceUiTest, NetworkPrintersOfTheDialogGoIntoTheSettingsFile)
{
    startService();
    CommunicationDialog *k = service->communicationDialog();
    int rounds = 0;
    // rounds counts how often the dialog has opened. Only the first round fills the table.
    std::function<void()> fill = [&] {
        ++rounds;
        k->box(2)->setChecked(true);
        EXPECT_TRUE(k->networkTable()->parentWidget()->isEnabled());
        QTableWidget *table = k->networkTable();
        if (rounds == 1) {
            k->addNetworkPrinter();
            table->item(0, 0)->setText(QStringLiteral("rfc2217://10.0.4.21:2217"));
            table->item(0, 1)->setText(QStringLiteral("Linie 1"));
            k->addNetworkPrinter();
            // Without a scheme, this address makes the first accept fail with an error message.
            table->item(1, 0)->setText(QStringLiteral("10.0.4.22:4001")); // no scheme
            k->addNetworkPrinter();                                       // left empty: dropped
            table->item(2, 0)->setText(QString());
            shot(*k, QStringLiteral("dialog-communication-network"));
            // This accept is refused because of the address above. The row is then corrected and
            // the second accept goes through.
            k->accept();
            EXPECT_TRUE(k->isVisible()) << "an address that is none keeps the dialog open";
            table->item(1, 0)->setText(QStringLiteral("tcp://10.0.4.22:4001"));
            // A semicolon in the name is written as a comma, as the expected list shows.
            table->item(1, 1)->setText(QStringLiteral("Linie 2; Halle 3"));
        }
        k->accept();
    };
    QTimer::singleShot(0, fill);
    service->openFrame();
    button("SpeedButton_Kommunikation")->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().icon, MsgIcon::Error);
    EXPECT_TRUE(messages.front().text.startsWith(QStringLiteral("'10.0.4.22:4001' ist keine Netzwerkadresse.")))
        << messages.front().text.toStdString();
    // The summary names both interfaces. The empty third row was dropped, leaving two printers.
    EXPECT_EQ(text("Edit_Kommunikation"), QStringLiteral("RS232 + USB, LAN + WLAN"));
    Settings back;
    ASSERT_TRUE(readSettingsFile(service->settingsPath(), back));
    EXPECT_TRUE(back.network);
    const QList<NetworkPrinter> expected{{QStringLiteral("rfc2217://10.0.4.21:2217"), QStringLiteral("Linie 1")},
                                         {QStringLiteral("tcp://10.0.4.22:4001"), QStringLiteral("Linie 2, Halle 3")}};
    EXPECT_EQ(back.networkPrinters, expected);

    // Opened again, the dialog shows the list as written; removing the
    // selected row and OK write the shorter list.
    rounds = 1;
    QTimer::singleShot(0, [&] {
        // The dialog reloads the list in the form it was written, comma included.
        EXPECT_EQ(k->networkPrinters(), expected);
        k->networkTable()->selectRow(0);
        k->removeNetworkPrinters();
        k->accept();
    });
    button("SpeedButton_Kommunikation")->click();
    ASSERT_TRUE(readSettingsFile(service->settingsPath(), back));
    // Removing the first row leaves only the second printer.
    EXPECT_EQ(back.networkPrinters, expected.mid(1));
    service->closeFrame();
}
