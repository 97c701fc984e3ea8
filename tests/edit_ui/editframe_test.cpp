/*
 * Tests the edit frame on its own, working on print frame number 3, which holds a text object and
 * a 101 x 20 black graphic. Each test starts after beginEdit has loaded a working copy of that
 * print text. Pages are switched with setPage, and objects are driven by clicks on their elements,
 * by the move and align buttons, or by keys on the step field. The copy reaches the group only
 * through OK, so tests check both the working text and the group. The clamping below implies a
 * print area of 504 x 50 dots.
 */
#include "edit/editlogic.h"
#include "edit/widgets/editframe.h"
#include "model/datetext.h"
#include "model/printtextfile.h"
#include "messagecapture.h"
#include "widgets/messages.h"
#include "widgets/printelement.h"
#include "widgets/printframe.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tamrix;
using edit::AlignButton;
using edit::MoveButton;

namespace {

// A group print frame with a text object and a 101 x 20 graphic, and the
// edit frame working on it.
class EditFrameTest : public ::testing::Test {
protected:
    // Fixture order matters: the objects and the temp folder exist before beginEdit, so the
    // working copy and its work file are built from them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every message box is answered OK and recorded in messages, so a refusal is checked
        // without a dialog waiting for input.
        boxes.answer = [](const MessageRecord &) { return MsgAnswer::Ok; };
        edit::insertObjectAt(group.text(), kKindText, 10, 5, QStringLiteral("ABC"));
        QImage picture(101, 20, QImage::Format_RGB32);
        picture.fill(Qt::black);
        // The graphic is black on all pixels; the focus-mark tests rely on that when they read
        // single pixels.
        group.text().insertObject(kKindGraphic, 200, 10)->setPicture(picture);
        // syncFromText builds the elements for the two objects. Mode 1 is the group's own mode,
        // which OK must leave unchanged.
        group.syncFromText();
        group.setMode(1);
        // beginEdit writes Bearbeiten.tmx into this folder, so the folder is set first.
        frame.setTempFolder(dir.path());
        frame.beginEdit(&group);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    PrintText &work() { return frame.workingFrame()->text(); }
    PrintObject *workObject(int i) { return work().object(i); }
    // elementOf maps a working object to its widget, so clicks reach the copy and never the
    // group's elements.
    PrintElement *element(int i) { return frame.elementOf(workObject(i)); }
    void click(PrintElement *e) { QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(2, 2)); }
    void clickArea(QPoint pos) { QTest::mouseClick(frame.workingFrame()->printArea(), Qt::LeftButton, {}, pos); }
    // Page "Verschieben" in mode "Ausrichten" with object i selected.
    PrintObject *selectForMoving(int i)
    {
        // Page and Align mode are set before the click because the same click means something else
        // on other pages; on page Entfernen it deletes the object.
        frame.setPage(edit::kPageMove);
        frame.setMoveMode(edit::MoveMode::Align);
        click(element(i));
        return workObject(i);
    }

    MessageCapture boxes;
    std::vector<MessageRecord> &messages = boxes.messages;
    QTemporaryDir dir;
    // The 3 given here is what the working frame shows as its number caption.
    PrintFrame group{3, nullptr};
    EditFrame frame;
};

} // namespace

TEST_F(EditFrameTest, BeginEditCopiesThePrintTextThroughTheWorkFile)
{
    // The work file exists after beginEdit, and the working objects are new ones with the same
    // content, which is what copying through the file yields.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Bearbeiten.tmx"))));
    ASSERT_EQ(work().objectCount(), 2);
    EXPECT_NE(workObject(0), group.text().object(0)); // a copy, not the group's objects
    EXPECT_EQ(workObject(0)->text, QStringLiteral("ABC"));
    EXPECT_EQ(frame.workingFrame()->numberCaption(), QStringLiteral("3"));
    // Starting state: no page open, frame mode 2, insert choice 0 (a text object) and step size 6.
    EXPECT_EQ(frame.page(), edit::kNoPage);
    EXPECT_EQ(frame.workingFrame()->mode(), 2);
    EXPECT_EQ(frame.insertChoice(), 0);
    EXPECT_EQ(frame.stepSize(), 6);
}

TEST_F(EditFrameTest, PagesSetFrameModesAndClickModes)
{
    // For each page: the frame mode it sets, which also picks the print area colour, and the click
    // mode every element gets. Page 5 and -1 both give frame mode 2, the same as at the start.
    struct Case {
        int page;
        int frameMode;
        int clickMode;
    } cases[] = {{0, 3, 1}, {1, 5, 3}, {2, 6, 4}, {3, 7, 5}, {4, 8, 1}, {5, 2, 1}, {-1, 2, 1}};
    for (const Case &c : cases) {
        frame.setPage(c.page);
        EXPECT_EQ(frame.workingFrame()->mode(), c.frameMode) << c.page;
        EXPECT_EQ(element(0)->clickMode(), c.clickMode) << c.page;
        EXPECT_EQ(frame.workingFrame()->printArea()->palette().color(QPalette::Window),
                  edit::printAreaColour(c.frameMode))
            << c.page;
    }
}

TEST_F(EditFrameTest, ClickInInsertPageInsertsEvenOnTopOfAnObject)
{
    frame.setPage(edit::kPageInsert);
    // The point lies on the existing text object. Page Einfügen still inserts there instead of
    // selecting that object.
    const QPoint onText(workObject(0)->left + 2, workObject(0)->top + 2);
    clickArea(onText);
    ASSERT_EQ(work().objectCount(), 3);
    // The new text object carries the placeholder text and sits exactly at the click. Inserting
    // leaves frame mode 2 and the light yellow area.
    EXPECT_EQ(workObject(2)->text, QStringLiteral("[Text Objekt]"));
    EXPECT_EQ(QPoint(workObject(2)->left, workObject(2)->top), onText);
    EXPECT_EQ(frame.workingFrame()->mode(), 2);
    EXPECT_EQ(frame.workingFrame()->printArea()->palette().color(QPalette::Window), QColor(255, 255, 153));
    EXPECT_TRUE(frame.elementOf(workObject(2))->isVisible());

    clickArea(QPoint(300, 30)); // each click inserts one more
    EXPECT_EQ(work().objectCount(), 4);
}

// A new graphic object is white: while edited it shows its placeholder in a
// dotted frame (it was invisible, and each click added another unseen one);
// its dots and the group view stay white.
TEST_F(EditFrameTest, ANewGraphicObjectShowsItsPlaceholderWhileEdited)
{
    frame.setPage(edit::kPageInsert);
    // Choice 2 inserts a graphic object.
    frame.setInsertChoice(2);
    clickArea(QPoint(300, 5));
    ASSERT_EQ(work().objectCount(), 3);
    PrintObject *graphic = workObject(2);
    ASSERT_TRUE(graphic->isGraphic());
    EXPECT_EQ(graphic->text, QStringLiteral("[Grafik]"));
    PrintElement *e = frame.elementOf(graphic);
    EXPECT_TRUE(e->showsPlaceholder());
    EXPECT_FALSE(element(1)->showsPlaceholder()); // a picture with black dots
    const QImage shown = e->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts pixels darker than grey 200 in the grabbed element. More than 20 shows the dotted
    // frame was drawn, although the object has no picture and width 0.
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 200;
    EXPECT_GT(dark, 20);
    EXPECT_TRUE(graphic->picture.isNull()); // no dots of its own until a picture is given
    EXPECT_EQ(graphic->width, 0);

    // A white picture shows the placeholder too; outside the editor nothing.
    QImage white(50, 50, QImage::Format_RGB32);
    white.fill(Qt::white);
    graphic->setPicture(white);
    // sync() takes the new picture's size of 50 x 50 and still shows the placeholder, because the
    // picture is all white.
    e->sync();
    EXPECT_TRUE(e->showsPlaceholder());
    EXPECT_EQ(e->size(), QSize(50, 50));
    PrintFrame view{1, nullptr};
    view.text().insertObject(kKindGraphic, 0, 0)->setPicture(white);
    view.syncFromText();
    // A plain print frame in mode 1, with no edit frame, shows the same white graphic without a
    // placeholder.
    view.setMode(1);
    ASSERT_EQ(view.elements().size(), 1u);
    EXPECT_FALSE(view.elements()[0]->showsPlaceholder());
}

TEST_F(EditFrameTest, SecondDateObjectIsRefusedWithTheMessage)
{
    frame.setPage(edit::kPageInsert);
    frame.setInsertChoice(1);
    clickArea(QPoint(400, 10));
    ASSERT_EQ(work().dateObjectCount(), 1);
    EXPECT_TRUE(messages.empty());
    // The first date went in silently. The second click is refused: the counts stay at 1 date and
    // 3 objects, and exactly one Information box is recorded.
    clickArea(QPoint(450, 10));
    EXPECT_EQ(work().dateObjectCount(), 1);
    EXPECT_EQ(work().objectCount(), 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Maximal 1 Datum möglich."));
    EXPECT_EQ(messages[0].icon, MsgIcon::Information);
}

TEST_F(EditFrameTest, StepMovesClampAndKeysFollowTheModifiers)
{
    PrintObject *g = selectForMoving(1); // 101 x 20
    EXPECT_EQ(work().selected(), g);
    // Selecting in Align mode activates the move controls and narrows the mode group from 504 to
    // 322.
    EXPECT_EQ(frame.moveControls(), edit::MoveControls::Active);
    EXPECT_TRUE(frame.moveButton(MoveButton::Left)->isEnabled());
    EXPECT_EQ(frame.modeGroup()->width(), 322);

    frame.setStepSizeItem(3); // 12
    EXPECT_EQ(frame.stepSizePanel()->text(), QStringLiteral("12"));
    // Step 12, worked through: left -90-12=-102 is clamped to -96=5-101, so 5 dots stay inside.
    // Right 495+12=507 is clamped to 499. Up -10-12=-22 is clamped to -15=5-20. Down 40+12=52 is
    // clamped to 45 on 50 rows.
    g->left = -90;
    frame.moveButton(MoveButton::Left)->click();
    EXPECT_EQ(g->left, 5 - 101);
    g->left = 495;
    frame.moveButton(MoveButton::Right)->click();
    EXPECT_EQ(g->left, 499);
    g->top = -10;
    frame.moveButton(MoveButton::Up)->click();
    EXPECT_EQ(g->top, 5 - 20);
    g->top = 40;
    frame.moveButton(MoveButton::Down)->click();
    EXPECT_EQ(g->top, 45);
    EXPECT_EQ(element(1)->geometry().topLeft(), QPoint(499, 45));

    g->left = 100;
    g->top = 10;
    QLineEdit *keys = frame.stepSizeEdit();
    // Ctrl with an arrow moves 1 dot (100 to 101) and a plain arrow moves one step (10 to 22).
    // Shift and Alt arrows move nothing, so the position stays at 101, 22.
    QTest::keyClick(keys, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(g->left, 101);
    QTest::keyClick(keys, Qt::Key_Down);
    EXPECT_EQ(g->top, 22);
    QTest::keyClick(keys, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(keys, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(QPoint(g->left, g->top), QPoint(101, 22));
}

TEST_F(EditFrameTest, AlignmentCentresAndRightAlignsWithoutClamping)
{
    PrintObject *g = selectForMoving(1);
    // With a 504 dot width: (504-101)/2=201.5 rounds to 202. Right gives 504-101=403 and Bottom
    // gives 50-20=30; each stays inside the area.
    frame.alignButton(AlignButton::CentreH)->click();
    EXPECT_EQ(g->left, 202);
    frame.alignButton(AlignButton::Right)->click();
    EXPECT_EQ(g->left, 403);
    frame.alignButton(AlignButton::Bottom)->click();
    EXPECT_EQ(g->top, 30);
}

TEST_F(EditFrameTest, FocusMarkIsDrawnOnSelectionAndRemovedByAPageChange)
{
    selectForMoving(1);
    // The mark is drawn into the picture itself: the edge pixel (0,0) is inverted to white while
    // the inner pixel (5,5) stays black.
    EXPECT_EQ(workObject(1)->picture.pixel(0, 0), qRgb(255, 255, 255)); // black edge inverted
    EXPECT_EQ(workObject(1)->picture.pixel(5, 5), qRgb(0, 0, 0));
    // A page change clears the selection, restores the black edge, hides the move controls and
    // widens the mode group back to 504.
    frame.setPage(edit::kPageInsert);
    EXPECT_EQ(work().selected(), nullptr);
    EXPECT_EQ(workObject(1)->picture.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(frame.moveControls(), edit::MoveControls::Hidden);
    EXPECT_EQ(frame.modeGroup()->width(), 504);
}

TEST_F(EditFrameTest, DeletionTakesTheObjectOutAtOnceAndFreesItLater)
{
    frame.setPage(edit::kPageDelete);
    PrintElement *e = element(0);
    // The object leaves the text at once and its element is hidden. The element list shrinks only
    // later, hence the wait of up to 2 s.
    click(e);
    EXPECT_EQ(work().objectCount(), 1);
    EXPECT_EQ(workObject(0)->kind, kKindGraphic);
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return frame.workingFrame()->elements().size() == 1u; }, 2000));
}

TEST_F(EditFrameTest, DraggingInMouseModeFollowsTheGrabPointAndHasNoLimits)
{
    frame.setPage(edit::kPageMove); // mode "Maus"
    PrintObject *g = workObject(1);
    PrintElement *e = element(1);
    // The press selects the graphic. The move to (11,11) starts the drag, and the grab point is
    // taken from it.
    QTest::mousePress(e, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(work().selected(), g);
    QTest::mouseMove(e, QPoint(11, 11)); // starts the drag; the first drag-over takes the grab point
    const QPoint start(g->left, g->top);
    // Each move 4 dots right and down of the grab point; the object follows,
    // so the mouse is on the grab point again.
    for (int i = 0; i < 12; ++i)
        QTest::mouseMove(e, QPoint(15, 15));
    // 12 moves of 4 dots give 48 in each direction, with no clamp to the 50 rows.
    EXPECT_EQ(QPoint(g->left, g->top), start + QPoint(48, 48)); // far below the 50 rows
    QTest::mouseRelease(e, Qt::LeftButton, {}, QPoint(11, 11));
    // On release the element follows the object, the selection is cleared and the mark removed.
    EXPECT_EQ(e->geometry().topLeft(), QPoint(g->left, g->top));
    EXPECT_EQ(work().selected(), nullptr);
    EXPECT_EQ(g->picture.pixelColor(0, 0), QColor(Qt::black)); // mark removed
    // A graphic object goes to the back after the drag.
    EXPECT_EQ(work().zOrder().front(), g);
}

TEST_F(EditFrameTest, CancelLeavesTheGroupUntouched)
{
    QSignalSpy changed(&frame, &EditFrame::groupChanged);
    QSignalSpy finished(&frame, &EditFrame::editingFinished);
    // The checksum is taken before any edit. The insert and delete below touch only the working
    // copy.
    const std::uint16_t checksum = group.checksum();
    frame.setPage(edit::kPageInsert);
    clickArea(QPoint(300, 20));
    frame.setPage(edit::kPageDelete);
    click(element(0));
    frame.cancelButton()->click();
    // Cancel emits editingFinished once and never groupChanged, empties the working text and hides
    // the frame.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(group.text().objectCount(), 2);
    EXPECT_EQ(group.text().object(0)->text, QStringLiteral("ABC"));
    EXPECT_EQ(group.checksum(), checksum);
    EXPECT_EQ(work().objectCount(), 0);
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(EditFrameTest, OkWithoutChangesKeepsTheGroupUnchanged)
{
    QSignalSpy changed(&frame, &EditFrame::groupChanged);
    selectForMoving(0); // a selection (with its mark) is no change
    // A selection and its mark alone do not count, so OK emits no groupChanged.
    frame.okButton()->click();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(group.text().objectCount(), 2);
    EXPECT_EQ(group.mode(), 1);
}

TEST_F(EditFrameTest, OkBringsTheChangesIntoTheGroup)
{
    QSignalSpy changed(&frame, &EditFrame::groupChanged);
    PrintObject *g = selectForMoving(1);
    // Left alignment sets left to 0, and OK then emits groupChanged once with the new position in
    // the group.
    frame.alignButton(AlignButton::Left)->click();
    EXPECT_EQ(g->left, 0);
    frame.okButton()->click();
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(group.text().objectCount(), 2);
    EXPECT_EQ(group.text().object(1)->left, 0);
    // The mark never reaches the file: the picture is all black again.
    EXPECT_EQ(group.text().object(1)->picture.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(group.mode(), 1);
}

TEST_F(EditFrameTest, ViewButtonsDisableTheWorkingFrameAndClosePages)
{
    frame.setPage(edit::kPageInsert);
    // showView(1) disables the working frame, shows the parameter overlay and closes the open
    // page.
    frame.showView(1);
    EXPECT_FALSE(frame.workingFrame()->isEnabled());
    EXPECT_TRUE(frame.workingFrame()->parameterOverlay()->isVisible());
    EXPECT_EQ(frame.page(), edit::kNoPage);
    QSignalSpy released(&frame, &EditFrame::viewButtonsReleased);
    // Opening a page ends the view: viewButtonsReleased fires once and the working frame is
    // enabled again.
    frame.setPage(edit::kPageParameters);
    EXPECT_EQ(released.count(), 1);
    EXPECT_TRUE(frame.workingFrame()->isEnabled());
    EXPECT_FALSE(frame.workingFrame()->parameterOverlay()->isVisible());
}
