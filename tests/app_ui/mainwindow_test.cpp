/*
 * Each test builds a main window through the fixture's start(), drives it with keys, mouse, wheel
 * or group commands, and checks the current print-text number (1..8), the changed flag, the print
 * frames, the timers and what the fixture recorded. Before an action, a test queues message-box
 * answers in `answers` and sets the file dialog's result in `dialogAnswer`. The fixture records
 * the questions asked in `messages` and the file dialogs shown in `requests`. The last state is
 * read from and written to CONFIG/Top.ini, whose lines topIni builds. window.reset() destroys the
 * window so that the next start() reads the files anew.
 */
#include "mainwindow_fixture.h"

#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "testutil.h"
#include "widgets/sound.h"
#include "widgets/groupview.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include "base/crc16.h"

using namespace tamrix;
using tamrix::testing_ui::MainWindowTest;

namespace {
// Builds the 15 lines of a last-state file: version, "-", number, "-", group path, "-", eight
// print-text paths, "-". For example, texts {{}, {}, file3} put file3 at index 8, the third
// print-text line.
QStringList topIni(const QString &number, const QString &group, const QStringList &texts, const QString &version = QStringLiteral("V02.00"))
{
    QStringList l{version, QStringLiteral("-"), number, QStringLiteral("-"), group, QStringLiteral("-")};
    // value(i) gives an empty string past the end of texts, so there are always eight print-text
    // lines, blank where none was given.
    for (int i = 0; i < 8; ++i)
        l.append(texts.value(i));
    l.append(QStringLiteral("-"));
    return l;
}
} // namespace

TEST_F(MainWindowTest, StartWithoutLastStateGivesAChangedNewGroupAndCtrlNAsks)
{
    // Cleared first so that the start-up sound is the first request recorded.
    Sound::clearRequests();
    MainWindow &w = start();
    EXPECT_EQ(w.currentNumber(), 1);
    EXPECT_TRUE(w.isGroupChanged());
    EXPECT_EQ(w.groupName(), QStringLiteral("Tamrix"));
    EXPECT_TRUE(w.isGroupView());
    EXPECT_EQ(w.windowOpacity(), 1.0);
    EXPECT_TRUE(w.searchTimer()->isActive());
    EXPECT_TRUE(w.statusTimer()->isActive());
    EXPECT_EQ(w.dateTimer()->interval(), 333);
    EXPECT_FALSE(w.linkQualityLabel()->isVisibleTo(w.linkIndicator())); // toggled once at start-up
    ASSERT_FALSE(Sound::requests().isEmpty());
    EXPECT_EQ(Sound::requests().first(), base + QStringLiteral("/SOUND/00.wav"));

    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier); // answered No
    // The question is recorded although no answer was queued; the window then behaves as if No had
    // been chosen.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Gruppe ist noch nicht gespeichert.\n\nSoll dennoch eine neue Gruppe erzeugt werden?"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Tamrix - Verlano AG"));
    EXPECT_EQ(messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNoDefaultNo); // Return keeps the group
}

TEST_F(MainWindowTest, ShortOrForeignLastStateIsIgnored)
{
    struct Case {
        const char *name;
        QStringList lines;
    };
    // The 15 valid lines, pointing at print text 5; each case below breaks one rule of that
    // layout.
    const QStringList full = topIni(QStringLiteral("5"), {}, {});
    const Case cases[] = {
        {"14 lines", full.mid(0, 14)},
        {"V01.00", topIni(QStringLiteral("5"), {}, {}, QStringLiteral("V01.00"))},
        {"number outside 1..8", topIni(QStringLiteral("9"), {}, {})},
        {"line 2 no number", topIni(QStringLiteral("x"), {}, {})},
    };
    for (const Case &c : cases) {
        // Top.ini is written into CONFIG, so that folder has to exist before each case's file is
        // written.
        QDir().mkpath(base + QStringLiteral("/CONFIG"));
        writeTextLines(configFile("Top.ini"), c.lines);
        MainWindow &w = start();
        EXPECT_EQ(w.currentNumber(), 1) << c.name;
        EXPECT_TRUE(w.isGroupChanged()) << c.name;
        // Destroying the window lets the next start() read the next case's file instead of reusing
        // this window.
        window.reset();
    }
    // The unbroken file does restore number 5, so each rejected case failed only on its own fault.
    writeTextLines(configFile("Top.ini"), full);
    EXPECT_EQ(start().currentNumber(), 5);
}

TEST_F(MainWindowTest, LastStateRestoresPrintTextsOrLeavesANewGroupForAMissingGroupFile)
{
    // Print texts named one by one.
    const QString file3 = base + QStringLiteral("/DATA/drei.tmx");
    {
        // A first window saves a print text holding one object, so that a last state can point at
        // a real file.
        MainWindow &w = start();
        fillText(w.printFrame(1), QStringLiteral("Drei"));
        QDir().mkpath(base + QStringLiteral("/DATA"));
        w.printFrame(1)->saveToFile(file3);
        // The window goes before Top.ini is written, so the next start() reads the new last state.
        window.reset();
    }
    writeTextLines(configFile("Top.ini"), topIni(QStringLiteral("3"), {}, {{}, {}, file3}));
    MainWindow &w = start();
    EXPECT_EQ(w.currentNumber(), 3);
    // The third print-text path is loaded into frame 3 along with its file path and its one drawn
    // element.
    EXPECT_EQ(w.printFrame(3)->text().objectCount(), 1);
    EXPECT_EQ(w.printFrame(3)->filePath(), file3);
    EXPECT_EQ(w.printFrame(3)->elements().size(), 1u);
    window.reset();

    // A group file that no longer exists.
    writeTextLines(configFile("Top.ini"), topIni(QStringLiteral("6"), base + QStringLiteral("/DATA/weg.tmg"), {}));
    MainWindow &w2 = start();
    EXPECT_EQ(w2.currentNumber(), 6);
    EXPECT_TRUE(w2.isGroupChanged());
    EXPECT_EQ(w2.groupName(), QStringLiteral("Tamrix"));
    EXPECT_EQ(w2.printFrame(3)->text().objectCount(), 0);
}

TEST_F(MainWindowTest, KeysAndWheelSelectWithinOneToEight)
{
    MainWindow &w = start();
    // Up at number 1 stays at 1, because selection is clamped to 1..8.
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_EQ(w.currentNumber(), 1);
    QTest::keyClick(&w, Qt::Key_Down, Qt::ShiftModifier); // any modifiers
    EXPECT_EQ(w.currentNumber(), 2);
    // Mode 1 marks the selected frame and mode 0 the others.
    EXPECT_EQ(w.printFrame(2)->mode(), 1);
    EXPECT_EQ(w.printFrame(1)->mode(), 0);
    // At 8, Down cannot go past the last print text.
    w.setCurrentPrintFrame(8);
    QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(w.currentNumber(), 8);

    // An angle delta of +120 is one notch up. Sent to frame 4, it still moves the selection from
    // the current 8 to 7, not relative to frame 4.
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.printFrame(4), &up);
    EXPECT_EQ(w.currentNumber(), 7);

    // A mouse-down on a print area selects that print text.
    QTest::mouseClick(w.printFrame(3)->printArea(), Qt::MiddleButton, {}, QPoint(300, 20));
    EXPECT_EQ(w.currentNumber(), 3);
    EXPECT_TRUE(w.isGroupChanged()); // selecting changes nothing else
}

TEST_F(MainWindowTest, ClosingRules)
{
    MainWindow &w = start();
    // A work frame open: only a flash.
    auto *frame = new QWidget;
    w.installWorkFrame(WorkFrameKind::Edit, frame, {});
    w.openWorkFrame(WorkFrameKind::Edit);
    EXPECT_FALSE(w.isGroupView());
    // Counted before the close attempt, so exactly one flash can be checked.
    const int flashes = flashCount();
    // close() returns false because the close is refused while a work frame is shown.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(flashCount(), flashes + 1);
    EXPECT_TRUE(messages.empty());
    w.closeWorkFrame(WorkFrameKind::Edit);
    EXPECT_TRUE(w.isGroupView());

    // A changed group and the answer No: nothing written, nothing closed.
    EXPECT_FALSE(w.close());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Gruppe ist noch nicht gespeichert.\n\nSoll 'Tamrix' dennoch beendet werden?"));
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNoDefaultNo);
    // Answering No writes no last state at all.
    EXPECT_FALSE(QFileInfo::exists(configFile("Top.ini")));
    EXPECT_TRUE(w.isGroupChanged());

    // Yes writes the last state.
    w.setCurrentPrintFrame(4);
    answers.push_back(MsgAnswer::Yes);
    Sound::clearRequests();
    EXPECT_TRUE(w.close());
    // Expected: the version line and "-" (the first two lines of any topIni), then "4", then from
    // the fourth line of an empty topIni on: "-", an empty group, "-", eight empty text paths and
    // the closing "-".
    EXPECT_EQ(readTextLines(configFile("Top.ini")), topIni(QStringLiteral("8"), {}, {}).mid(0, 2) + QStringList{QStringLiteral("4")} + topIni({}, {}, {}).mid(3));
    // Clearing the requests beforehand makes the closing sound the first request.
    EXPECT_EQ(Sound::requests().value(0), base + QStringLiteral("/SOUND/01.wav"));
}

TEST_F(MainWindowTest, WorkFrameProtocolLocksTheLeftBarAndRestoresTheHeader)
{
    MainWindow &w = start();
    auto *frame = new QWidget;
    w.installWorkFrame(WorkFrameKind::Service, frame, QStringLiteral("Form_Main->Frame_Service->AnsiString_ObenElse"));
    w.openWorkFrame(WorkFrameKind::Service);
    // Opening a work frame locks the left bar, so loading a group is disabled.
    EXPECT_FALSE(w.button(QStringLiteral("SpeedButton_LadenGruppe"))->isEnabled());
    // The Service button stays checked while its frame is open.
    EXPECT_TRUE(w.button(QStringLiteral("SpeedButton_Service"))->isChecked());
    EXPECT_TRUE(w.findChild<QFrame *>(QStringLiteral("Panel_Ansicht"))->isHidden());
    EXPECT_TRUE(w.button(QStringLiteral("SpeedButton_DrucktextgruppeSpeichern"))->isHidden());
    QTest::keyClick(&w, Qt::Key_Down); // selection locked
    EXPECT_EQ(w.currentNumber(), 1);
    // Closing undoes every change: the bar is enabled, the button unchecked, the view panel shown
    // and the work frame hidden.
    w.closeWorkFrame(WorkFrameKind::Service);
    EXPECT_TRUE(w.button(QStringLiteral("SpeedButton_LadenGruppe"))->isEnabled());
    EXPECT_FALSE(w.button(QStringLiteral("SpeedButton_Service"))->isChecked());
    EXPECT_FALSE(w.findChild<QFrame *>(QStringLiteral("Panel_Ansicht"))->isHidden());
    EXPECT_TRUE(frame->isHidden());
}

TEST_F(MainWindowTest, CopyPasteKeepsTheTargetPathAndTakesContentAndChecksum)
{
    MainWindow &w = start();
    // Ctrl+V before any copy does nothing.
    EXPECT_FALSE(w.action(QStringLiteral("DrucktextEinfuegen"))->isEnabled());
    w.setCurrentPrintFrame(2);
    // Ctrl+V is ignored while the paste action is disabled.
    QTest::keyClick(&w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.printFrame(2)->text().objectCount(), 0);

    fillText(w.printFrame(1), QStringLiteral("Ei"));
    PrintParameters p = w.printFrame(1)->parameters();
    p.printLength = 30;
    p.copies = 2;
    w.printFrame(1)->setParameters(p);
    w.printFrame(2)->setFilePath(QStringLiteral("/somewhere/target.tmx"));
    // The flag is cleared so that the paste's own effect on it can be seen.
    w.setGroupChanged(false);

    w.setCurrentPrintFrame(1);
    QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(w.isGroupChanged()); // copying changes nothing
    // One copy enables all six paste actions: whole, objects only and parameters only, both in the
    // print-text menu and in the edit menu.
    for (const char *name : {"DrucktextEinfuegen", "DrucktextEinfuegenObjekte", "DrucktextEinfuegenParameter",
                             "BearbeitenEinfuegen", "BearbeitenEinfuegenObjekte", "BearbeitenEinfuegenParameter"})
        EXPECT_TRUE(w.action(QLatin1String(name))->isEnabled()) << name;

    w.setCurrentPrintFrame(2);
    QTest::keyClick(&w, Qt::Key_V, Qt::ControlModifier);
    PrintFrame *target = w.printFrame(2);
    // The paste replaces content and parameters but keeps the target's own file path.
    EXPECT_EQ(target->filePath(), QStringLiteral("/somewhere/target.tmx"));
    EXPECT_EQ(target->text().objectCount(), 1);
    EXPECT_EQ(target->text().object(0)->text, QStringLiteral("Ei"));
    EXPECT_EQ(target->parameters(), p);
    // The checksum is the crc16 of the clipboard file from its third byte on, the same bytes the
    // source's checksum covers.
    EXPECT_EQ(target->checksum(), crc16(testutil::readFile(w.groupCommands().clipboardFile()).mid(2)));
    EXPECT_EQ(target->checksum(), w.printFrame(1)->checksum());
    EXPECT_TRUE(w.isGroupChanged());
}

TEST_F(MainWindowTest, PasteObjectsOrParametersOnlyTakeTheirPart)
{
    MainWindow &w = start();
    fillText(w.printFrame(1), QStringLiteral("Quelle"));
    PrintParameters source;
    source.copies = 3;
    source.trail = 7;
    source.lead = 10;
    source.orientation = 1;
    source.printLength = 20;
    source.gap = 5;
    w.printFrame(1)->setParameters(source);
    w.setCurrentPrintFrame(1);
    // The copy goes through the group commands directly, which needs the current frame to be 1.
    w.groupCommands().copyPrintText();

    // Parameters only: the target keeps its objects.
    fillText(w.printFrame(2), QStringLiteral("Ziel"));
    // A second object at x 100 proves that a parameters-only paste keeps every object, not just
    // the first.
    fillText(w.printFrame(2), QStringLiteral("Zwei"), 100);
    w.setCurrentPrintFrame(2);
    w.setGroupChanged(false);
    w.groupCommands().pastePrintTextParameters();
    EXPECT_EQ(w.printFrame(2)->parameters(), source);
    ASSERT_EQ(w.printFrame(2)->text().objectCount(), 2);
    EXPECT_EQ(w.printFrame(2)->text().object(0)->text, QStringLiteral("Ziel"));
    // The shape moves with the pasted print length of 20, to the same x 240 that
    // ParametersForAllMoveEveryShape shows.
    EXPECT_EQ(w.printFrame(2)->shape()->x(), 240);
    EXPECT_TRUE(w.isGroupChanged());
    // After a partial paste, the checksum is computed from the checksum file rather than from the
    // clipboard file.
    EXPECT_EQ(w.printFrame(2)->checksum(), crc16(testutil::readFile(w.groupCommands().checksumFile()).mid(2)));

    // Objects only: the target keeps its parameters.
    w.setCurrentPrintFrame(3);
    const PrintParameters own = w.printFrame(3)->parameters();
    // Frame 3 is still empty, so the one object afterwards can only have come from the clipboard.
    w.groupCommands().pastePrintTextObjects();
    EXPECT_EQ(w.printFrame(3)->parameters(), own);
    ASSERT_EQ(w.printFrame(3)->text().objectCount(), 1);
    EXPECT_EQ(w.printFrame(3)->text().object(0)->text, QStringLiteral("Quelle"));
    EXPECT_EQ(w.printFrame(3)->checksum(), crc16(testutil::readFile(w.groupCommands().checksumFile()).mid(2)));
}

TEST_F(MainWindowTest, CutClearsWithTheChecksumOfAnEmptyPrintText)
{
    MainWindow &w = start();
    fillText(w.printFrame(5), QStringLiteral("weg"));
    w.setCurrentPrintFrame(5);
    w.setGroupChanged(false);
    // Ctrl+X copies the print text to the clipboard and then clears the frame.
    QTest::keyClick(&w, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.printFrame(5)->text().objectCount(), 0);
    EXPECT_EQ(w.printFrame(5)->checksum(), 0x1667); // an empty print text's file
    EXPECT_TRUE(w.isGroupChanged());
    w.setCurrentPrintFrame(6);
    // The cut content is on the clipboard, so pasting it into frame 6 restores its object there.
    w.groupCommands().pastePrintText();
    EXPECT_EQ(w.printFrame(6)->text().objectCount(), 1);
}

TEST_F(MainWindowTest, ParametersForAllMoveEveryShape)
{
    MainWindow &w = start();
    PrintParameters p;
    p.printLength = 20;
    w.setCurrentPrintFrame(4);
    // Frame 4 is the current frame, so its parameters are the ones copied to every frame.
    w.printFrame(4)->setParameters(p);
    w.setGroupChanged(false);
    // Every frame takes frame 4's parameters.
    w.groupCommands().applyParametersToAll();
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(w.printFrame(n)->shape()->x(), 240) << n;
        EXPECT_EQ(w.printFrame(n)->parameters().printLength, 20) << n;
        // All frames are empty and now share parameters, so all of them have frame 4's checksum.
        EXPECT_EQ(w.printFrame(n)->checksum(), w.printFrame(4)->checksum()) << n;
    }
    EXPECT_TRUE(w.isGroupChanged());
}

TEST_F(MainWindowTest, SaveAsIntoAFolderThenOpenAgain)
{
    MainWindow &w = start();
    fillText(w.printFrame(2), QStringLiteral("Zwei"));
    QDir().mkpath(base + QStringLiteral("/DATA"));
    // The file dialog accepts a path in DATA; the Yes queued next answers the question about
    // saving into a folder.
    dialogAnswer = {true, base + QStringLiteral("/DATA/Eier.tmg")};
    answers.push_back(MsgAnswer::Yes);
    w.groupCommands().saveGroupAs();

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Speichern Gruppe"));
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].initialName, QString()); // a new group offers no name
    // The dialog's first place is the DATA folder, ending with a slash.
    EXPECT_EQ(requests[0].places.value(0).folder, base + QStringLiteral("/DATA/"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Gruppe in einem Ordner speichern?"));
    EXPECT_EQ(messages[0].icon, MsgIcon::Question);

    // With Yes, the group goes into a folder named after the file, Eier, and each print text
    // becomes Eier_0n.tmx, with n from 1 to 8.
    const QString folder = base + QStringLiteral("/DATA/Eier/");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Eier.tmg")));
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Eier_0%1.tmx").arg(n))) << n;
    // The group file names its print texts relative to its own folder.
    EXPECT_EQ(readTextLines(folder + QStringLiteral("Eier.tmg")).value(1), QStringLiteral("FILE_PATH_01: Eier_01.tmx"));
    EXPECT_EQ(w.groupName(), QStringLiteral("Eier.tmg"));
    EXPECT_EQ(w.groupPath(), folder + QStringLiteral("Eier.tmg"));
    EXPECT_FALSE(w.isGroupChanged());
    EXPECT_EQ(w.printFrame(2)->filePath(), folder + QStringLiteral("Eier_02.tmx"));

    // Save as again offers the group's name; an existing file is overwritten without a question.
    dialogAnswer = {true, folder + QStringLiteral("Eier.tmg")};
    // The group is marked changed so that this second save-as has something to save.
    w.markGroupChanged();
    w.groupCommands().saveGroupAs();
    EXPECT_EQ(requests[1].initialName, QStringLiteral("Eier.tmg"));
    // Still one message: no folder question and no overwrite question this time.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(w.isGroupChanged());

    // A new group, then open the saved one: nothing unsaved, so no question.
    answers.push_back(MsgAnswer::Yes);
    w.groupCommands().newGroup();
    EXPECT_EQ(w.printFrame(2)->text().objectCount(), 0);
    EXPECT_EQ(w.groupName(), QStringLiteral("Tamrix"));
    // A new group counts as changed; clearing the flag keeps openGroup from asking first.
    w.setGroupChanged(false);
    // dialogAnswer still names Eier.tmg, so the open dialog returns the saved group.
    w.groupCommands().openGroup();
    EXPECT_EQ(requests.back().title, QStringLiteral("Öffnen Gruppe"));
    // The open dialog hides tmx files, so only groups and other types are offered.
    EXPECT_TRUE(requests.back().hiddenTypes.contains(QStringLiteral("tmx")));
    EXPECT_EQ(w.printFrame(2)->text().objectCount(), 1);
    EXPECT_EQ(w.groupName(), QStringLiteral("Eier.tmg"));
    EXPECT_FALSE(w.isGroupChanged());
}

TEST_F(MainWindowTest, OpeningAPictureHandsItToTheDesktopAndLeavesTheGroup)
{
    MainWindow &w = start();
    fillText(w.printFrame(1), QStringLiteral("bleibt"));
    w.setGroupChanged(false);
    QStringList opened;
    // The desktop opener is replaced so the test can see which path is handed out instead of
    // launching a viewer.
    setDesktopOpener([&](const QString &p) { opened.append(p); });
    dialogAnswer = {true, base + QStringLiteral("/BMP/bild.PNG")};
    w.groupCommands().openGroup();
    // The default opener is put back so that later tests are not affected.
    setDesktopOpener({});
    EXPECT_EQ(opened, QStringList{base + QStringLiteral("/BMP/bild.PNG")});
    // A picture is not loaded as a group, so frame 1 keeps its object.
    EXPECT_EQ(w.printFrame(1)->text().objectCount(), 1);

    // A group file of eight lines changes nothing and says nothing.
    testutil::writeFile(base + QStringLiteral("/DATA/kurz.tmg"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    dialogAnswer = {true, base + QStringLiteral("/DATA/kurz.tmg")};
    w.groupCommands().openGroup();
    EXPECT_EQ(w.groupName(), QStringLiteral("Tamrix"));
    EXPECT_EQ(w.printFrame(1)->text().objectCount(), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, AFileThatCannotBeWrittenIsNamedAndNothingIsReportedSaved)
{
    MainWindow &w = start();
    const QString locked = base + QStringLiteral("/DATA/gesperrt");
    QDir().mkpath(locked);
    // A folder in place of the second print-text file cannot be replaced by a file.
    QDir().mkpath(locked + QStringLiteral("/G_02.tmx"));
    dialogAnswer = {true, locked + QStringLiteral("/G.tmg")};
    answers.push_back(MsgAnswer::No); // not into a sub-folder
    w.groupCommands().saveGroupAs();
    // The first message is the folder question; the second is the error about the file.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].icon, MsgIcon::Error);
    EXPECT_TRUE(messages[1].text.contains(QStringLiteral("G_02.tmx"))) << messages[1].text.toStdString();
    EXPECT_TRUE(w.isGroupChanged());
    // The group file is missing after the failure, so no group is left pointing at unwritten print
    // texts.
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/G.tmg")));
    // The header names no file that was never written, and neither does the
    // next save: a saved group keeps its name after a failed "save as".
    EXPECT_TRUE(w.groupPath().isEmpty());
    EXPECT_EQ(w.groupName(), QStringLiteral("Tamrix"));
    const QString saved = base + QStringLiteral("/DATA/G.tmg");
    // A successful save into DATA gives the group a real path to keep.
    dialogAnswer = {true, saved};
    answers.push_back(MsgAnswer::No);
    w.groupCommands().saveGroupAs();
    ASSERT_EQ(w.groupPath(), saved);
    // A failed save-as over the locked folder keeps the saved path and name.
    dialogAnswer = {true, locked + QStringLiteral("/G.tmg")};
    answers.push_back(MsgAnswer::No);
    w.groupCommands().saveGroupAs();
    EXPECT_EQ(w.groupPath(), saved);
    EXPECT_EQ(w.groupName(), QStringLiteral("G.tmg"));
}

TEST_F(MainWindowTest, TransfersAreRefusedDuringTheDateUpdate)
{
    MainWindow &w = start();
    int runs = 0;
    // The handler only counts runs, so a refused transfer shows up as an unchanged count.
    w.setCommandHandler(MainCommand::GroupToPrinter, [&] { ++runs; });
    EXPECT_TRUE(w.action(QStringLiteral("DrucktextgruppeDownload"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("DrucktextgruppeUpload"))->isEnabled()); // no handler yet
    // State 2 is the one the message below reports as the date update.
    w.setPrinterState(2);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages[0].text, QStringLiteral("Der Drucker ist mit dem 'Datum Update' beschäftigt.\n\nBitte warten Sie, bis dies beendet ist."));
    w.setPrinterState(3);
    // With state 3 the transfer runs once; F5 reaches the handler only without modifiers.
    QTest::keyClick(&w, Qt::Key_F5);
    QTest::keyClick(&w, Qt::Key_F5, Qt::ShiftModifier); // Shift+F5 does nothing
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowTest, DatePanelAndLinkLabelToggleOnClick)
{
    MainWindow &w = start();
    auto *panel = w.findChild<QLabel *>(QStringLiteral("Panel_RechtsUnten"));
    const QString date = panel->text();
    // The panel first shows today's date in the form dd.MM.yyyy.
    EXPECT_TRUE(QDate::fromString(date, QStringLiteral("dd.MM.yyyy")).isValid()) << date.toStdString();
    // Its white text can be read: the ground is dark enough (contrast of at
    // least 3 : 1; white on the light face colour was below 1.5).
    const QImage shown = panel->grab().toImage();
    // The pixel at x 3, halfway down the panel, is taken as the background.
    const QColor ground = shown.pixelColor(3, shown.height() / 2);
    // Relative luminance as the WCAG contrast formula defines it, from linearized sRGB channels.
    auto luminance = [](const QColor &c) {
        auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // White has luminance 1, so the contrast is 1.05 / (L + 0.05). A ground with L = 0.3 gives
    // 1.05 / 0.35 = 3.0, the least accepted.
    EXPECT_GE(1.05 / (luminance(ground) + 0.05), 3.0) << ground.name().toStdString();
    // A click switches the panel to the time and moves the date to the tooltip.
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_EQ(panel->toolTip(), date);
    EXPECT_TRUE(QTime::fromString(panel->text(), QStringLiteral("hh:mm:ss")).isValid());
    // The link quality label was hidden once at start-up, so this click shows it.
    QTest::mouseClick(w.findChild<QFrame *>(QStringLiteral("Panel_LinksUnten")), Qt::LeftButton);
    EXPECT_TRUE(w.linkQualityLabel()->isVisibleTo(w.linkIndicator()));
}

TEST_F(MainWindowTest, StartupTimerRunsItsStepsAndKeepsTheWindowInvisibleUntilStepOne)
{
    // start(true) runs the start-up timer, which keeps the window fully transparent until its
    // first step.
    MainWindow &w = start(true);
    EXPECT_EQ(w.windowOpacity(), 0.0);
    EXPECT_TRUE(w.startupTimer()->isActive());
    EXPECT_EQ(w.startupTimer()->interval(), 10);
    // The steps are polled for at most 200 waits of 10 ms, about 2 seconds.
    for (int i = 0; i < 200 && !w.startup().finished(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(w.startup().finished());
    EXPECT_FALSE(w.startupTimer()->isActive());
    EXPECT_EQ(w.windowOpacity(), 1.0);
    EXPECT_TRUE(w.statusTimer()->isActive());
}
