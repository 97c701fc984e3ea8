// The edit frame inside the main window: a print text made with two text
// objects and a date object, its parameters set, taken over with "OK",
// saved with the group and found again by a new main window. With
// TAMRIX_SCREENSHOT_DIR=<folder> every page is saved there as PNG.
#include "app/widgets/mainwindow.h"
#include "edit/widgets/editframe.h"
#include "edit/widgets/editinstall.h"
#include "edit/widgets/fontdialog.h"
#include "edit/widgets/livenumberedit.h"
#include "edit/widgets/objecteditors.h"
#include "edit/widgets/parametereditor.h"
#include "model/datetext.h"
#include "messagecapture.h"
#include "widgets/messages.h"
#include "widgets/printelement.h"
#include "widgets/printframe.h"
#include "testutil.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace tamrix;

namespace {

class EditInMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TAMRIX_NO_SOUND", "1");
        base = tmp.path() + QStringLiteral("/base");
        QDir().mkpath(base + QStringLiteral("/BIN"));
    }
    void TearDown() override
    {
        window.reset();
    }
    MainWindow &start()
    {
        MainWindowOptions o;
        o.startFolder = base + QStringLiteral("/BIN");
        o.baseFolder = base;
        o.startTimers = false;
        window = std::make_unique<MainWindow>(o);
        window->setFileDialog([this](const FileDialogRequest &) { return FileDialogAnswer{true, groupFile}; });
        frame = installEditFrame(*window);
        window->runStartup();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    void shot(const char *name)
    {
        const QString folder = testutil::screenshotDir();
        if (folder.isEmpty())
            return;
        QTest::qWait(30);
        window->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")), "PNG");
    }
    PrintText &work() { return frame->workingFrame()->text(); }
    void clickArea(QPoint pos) { QTest::mouseClick(frame->workingFrame()->printArea(), Qt::LeftButton, {}, pos); }
    void clickObject(int i) { QTest::mouseClick(frame->elementOf(work().object(i)), Qt::LeftButton, {}, QPoint(2, 2)); }

    MessageCapture boxes;
    std::vector<MessageRecord> &messages = boxes.messages;
    ScopedToday today{QDate(2024, 3, 5)};
    QTemporaryDir tmp;
    QString base;
    QString groupFile;
    std::unique_ptr<MainWindow> window;
    EditFrame *frame = nullptr;
};

} // namespace

TEST_F(EditInMainWindowTest, PrintTextMadeInTheEditFrameSurvivesSaveAndRestart)
{
    MainWindow &w = start();
    groupFile = w.folder(Folder::Data) + QStringLiteral("Eier.tmg");
    w.setGroupChanged(false);
    w.editPrintText();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_FALSE(w.isGroupView());
    EXPECT_FALSE(w.button(QStringLiteral("SpeedButton_Drucker"))->isEnabled());
    shot("edit-0-start");

    frame->pageButton(edit::kPageInsert)->click();
    clickArea(QPoint(6, 2));
    clickArea(QPoint(6, 27));
    frame->setInsertChoice(1);
    clickArea(QPoint(330, 12));
    ASSERT_EQ(work().objectCount(), 3);
    shot("edit-1-einfuegen");

    frame->pageButton(edit::kPageEdit)->click();
    clickObject(0);
    frame->textEditor()->textEdit()->setText(QStringLiteral("Freiland"));
    clickObject(1);
    frame->textEditor()->textEdit()->setText(QStringLiteral("0-DE-0312341"));
    frame->textEditor()->heightEdit()->lineEdit()->setText(QStringLiteral("14"));
    shot("edit-3-bearbeiten-text");
    // The font dialog over the text editor; cancelled, so nothing changes.
    QTimer::singleShot(50, window.get(), [] {
        FontDialog &dialog = FontDialog::instance();
        const QString folder = testutil::screenshotDir();
        if (!folder.isEmpty())
            dialog.grab().save(QDir(folder).filePath(QStringLiteral("edit-9-schrift.png")), "PNG");
        dialog.cancel();
    });
    frame->textEditor()->fontButton()->click();
    EXPECT_EQ(work().object(1)->font.size, 14);
    clickObject(2);
    EXPECT_TRUE(frame->dateEditor()->isVisible());
    EXPECT_TRUE(w.button(QStringLiteral("SpeedButton_Exportieren"))->isEnabled());
    shot("edit-3-bearbeiten-datum");

    frame->pageButton(edit::kPageMove)->click();
    shot("edit-2-verschieben-maus");
    frame->setMoveMode(edit::MoveMode::Align);
    clickObject(2);
    frame->alignButton(edit::AlignButton::Right)->click();
    shot("edit-2-verschieben-ausrichten");

    frame->pageButton(edit::kPageParameters)->click();
    frame->parameterEditor()->printLengthEdit()->lineEdit()->setText(QStringLiteral("36"));
    frame->parameterEditor()->copiesEdit()->lineEdit()->setText(QStringLiteral("2"));
    shot("edit-5-parameter");
    frame->pageButton(edit::kPageDelete)->click();
    shot("edit-4-entfernen");
    frame->pageButton(edit::kPagePrintHead)->click();
    shot("edit-6-druckkopf");

    w.button(QStringLiteral("SpeedButton_ShowParameterX"))->click();
    EXPECT_FALSE(frame->workingFrame()->isEnabled());
    shot("edit-7-ansicht-parameter");
    w.button(QStringLiteral("SpeedButton_ShowParameterX"))->click();
    EXPECT_TRUE(frame->workingFrame()->isEnabled());

    frame->okButton()->click();
    EXPECT_TRUE(w.isGroupView());
    EXPECT_TRUE(w.isGroupChanged());
    shot("edit-8-gruppe");
    ASSERT_EQ(w.printFrame(1)->text().objectCount(), 3);

    w.groupCommands().saveGroupCommand();
    EXPECT_FALSE(w.isGroupChanged());
    w.groupCommands().writeLastState();
    window.reset();

    MainWindow &again = start();
    const PrintText &t = again.printFrame(1)->text();
    ASSERT_EQ(t.objectCount(), 3);
    EXPECT_EQ(t.object(0)->text, QStringLiteral("Freiland"));
    EXPECT_EQ(t.object(1)->text, QStringLiteral("0-DE-0312341"));
    EXPECT_EQ(t.object(1)->font.size, 14);
    EXPECT_EQ(t.object(2)->kind, kKindDate);
    EXPECT_EQ(t.object(2)->left, 42 * 12 - t.object(2)->width); // aligned before the length changed
    EXPECT_EQ(t.parameters().printLength, 36);
    EXPECT_EQ(t.parameters().copies, 2);
}

TEST_F(EditInMainWindowTest, CancelKeepsTheGroupAndItsSavedState)
{
    MainWindow &w = start();
    w.setGroupChanged(false);
    w.editPrintText();
    frame->pageButton(edit::kPageInsert)->click();
    clickArea(QPoint(20, 10));
    frame->cancelButton()->click();
    EXPECT_TRUE(w.isGroupView());
    EXPECT_FALSE(w.isGroupChanged());
    EXPECT_EQ(w.printFrame(1)->text().objectCount(), 0);
    EXPECT_TRUE(w.button(QStringLiteral("SpeedButton_Drucker"))->isEnabled());

    w.editPrintText(); // OK without changes
    frame->okButton()->click();
    EXPECT_FALSE(w.isGroupChanged());
}
