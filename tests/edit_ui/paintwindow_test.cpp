// The paint editor window: loading, showing (undo ring, 6x), painting with
// the mouse on the zoomed picture, the tool controls, zoom keys and wheel,
// the bottom panel as a resize grip, and what stays from one use to the next.
// With TAMRIX_SCREENSHOT_DIR=<folder> the window is saved there as PNG.
#include "messagecapture.h"
#include "widgets/messages.h"
#include "edit/graphicpicture.h"
#include "edit/widgets/paintwindow.h"
#include "testutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tamrix;
using paint::Tool;

namespace {

// Each test gets a fresh paint window and a message capture that answers every box with Ok. open()
// requires load to return 0 and waits until the window is on screen, so clicks reach the canvas.
class PaintWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        boxes.answer = [](const MessageRecord &) { return MsgAnswer::Ok; };
    }

    // Loads a white picture and shows the window.
    void open(int w = 20, int h = 10)
    {
        ASSERT_EQ(window.load(graphic::whitePicture(w, h)), 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Canvas position of the middle of picture pixel (x, y).
    QPoint at(int x, int y) const { return QPoint(x * window.zoom() + window.zoom() / 2, y * window.zoom() + 1); }
    void click(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(window.canvas(), b, {}, at(x, y));
    }
    // Keys default to Ctrl, because the window's Ctrl+Z, Ctrl+Left and Ctrl+Right are what the
    // tests press.
    void key(int k, Qt::KeyboardModifiers m = Qt::ControlModifier) { QTest::keyClick(&window, Qt::Key(k), m); }
    void shot(const char *name)
    {
        // An empty folder means no screenshot is written.
        const QString folder = testutil::screenshotDir();
        if (!folder.isEmpty())
            window.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")), "PNG");
    }

    MessageCapture boxes;
    std::vector<MessageRecord> &messages = boxes.messages;
    PaintWindow window;
};

} // namespace

TEST_F(PaintWindowTest, LoadingShowingAndItsStartState)
{
    // A null picture is refused with -10 and a single error box reading "No Image...".
    EXPECT_EQ(window.load(QImage()), -10);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("No Image..."));
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);

    open(20, 10);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Malvoro (20 x 10)"));
    EXPECT_GE(window.width(), PaintWindow::kMinWidth);
    EXPECT_GE(window.height(), PaintWindow::kMinHeight);
    EXPECT_EQ(window.minimumSize(), QSize(741, 515));
    EXPECT_EQ(window.zoom(), 6);
    EXPECT_EQ(window.zoomList()->currentText(), QStringLiteral("6x"));
    EXPECT_TRUE(window.gridVisible());
    // The canvas is the picture size times the zoom plus one: 20 x 6 + 1 = 121 by 10 x 6 + 1 = 61.
    EXPECT_EQ(window.canvas()->size(), QSize(20 * 6 + 1, 10 * 6 + 1));
    EXPECT_TRUE(window.toolButton(Tool::Draw)->isChecked());
    EXPECT_FALSE(window.toolButton(Tool::Paste)->isEnabled());
    EXPECT_TRUE(window.button(QStringLiteral("SpeedButton_UndoBwd"))->isVisible());
    // The undo button shows but stays disabled until something is painted.
    EXPECT_FALSE(window.button(QStringLiteral("SpeedButton_UndoBwd"))->isEnabled());
    EXPECT_EQ(window.toolButton(Tool::FilledEllipse)->toolTip(), QStringLiteral("Kreis gefüllt"));
    shot("paint-0-open");
}

TEST_F(PaintWindowTest, MousePaintsOnTheZoomedPictureAndCtrlZUndoes)
{
    open();
    click(3, 2);
    EXPECT_TRUE(window.model().isBlack(3, 2));
    EXPECT_TRUE(window.button(QStringLiteral("SpeedButton_UndoBwd"))->isEnabled());

    window.toolButton(Tool::FilledRectangle)->click();
    // Press at (5, 1), drag and release at (8, 4): the filled rectangle includes both corners,
    // while (9, 4) just outside stays white.
    QTest::mousePress(window.canvas(), Qt::LeftButton, {}, at(5, 1));
    QTest::mouseMove(window.canvas(), at(8, 4));
    QTest::mouseRelease(window.canvas(), Qt::LeftButton, {}, at(8, 4));
    EXPECT_TRUE(window.model().isBlack(5, 1));
    EXPECT_TRUE(window.model().isBlack(8, 4));
    EXPECT_FALSE(window.model().isBlack(9, 4));
    // The right button paints with the right colour (white).
    window.toolButton(Tool::Draw)->click();
    click(6, 2, Qt::RightButton);
    EXPECT_FALSE(window.model().isBlack(6, 2));
    shot("paint-1-painted");

    // Ctrl+Z undoes in reverse order. The white dot goes first, so the rectangle's black returns
    // at (6, 2). Then the rectangle goes, then the first black dot. UndoFwd then brings that dot
    // back.
    key(Qt::Key_Z);
    EXPECT_TRUE(window.model().isBlack(6, 2));
    key(Qt::Key_Z);
    key(Qt::Key_Z);
    EXPECT_FALSE(window.model().isBlack(3, 2));
    window.button(QStringLiteral("SpeedButton_UndoFwd"))->click();
    EXPECT_TRUE(window.model().isBlack(3, 2));
}

TEST_F(PaintWindowTest, SelectionFrameShowsOnThePixelsAlongItsBorder)
{
    // The dotted frame of a copy colours every other pixel of the border, so
    // that it shows over the grid at any zoom; it is gone after the release.
    open();
    window.toolButton(Tool::Copy)->click();
    QTest::mousePress(window.canvas(), Qt::LeftButton, {}, at(2, 1));
    QTest::mouseMove(window.canvas(), at(6, 4));
    const int z = window.zoom();
    // Reads the middle of a pixel's zoomed square in the grabbed canvas image.
    auto centre = [&](const QImage &shown, int x, int y) { return shown.pixelColor(x * z + z / 2, y * z + z / 2); };
    const QColor skyBlue(166, 202, 240);
    QImage shown = window.canvas()->grab().toImage();
    // Dragging from (2, 1) to (6, 4) colours every other border pixel sky blue: (3, 1) on the top
    // edge is blue and (2, 1) is not, and (2, 2) on the left edge is blue.
    EXPECT_EQ(centre(shown, 3, 1), skyBlue);
    EXPECT_EQ(centre(shown, 6, 4), skyBlue);
    EXPECT_EQ(centre(shown, 2, 2), skyBlue);
    EXPECT_EQ(centre(shown, 2, 1), QColor(Qt::white)); // every other one
    EXPECT_EQ(centre(shown, 4, 2), QColor(Qt::white)); // inside
    EXPECT_EQ(centre(shown, 8, 4), QColor(Qt::white)); // outside
    QTest::mouseRelease(window.canvas(), Qt::LeftButton, {}, at(6, 4));
    shown = window.canvas()->grab().toImage();
    EXPECT_EQ(centre(shown, 3, 1), QColor(Qt::white));
    // After the release the frame is gone and the clipboard holds the area with its corners
    // included: 6 - 2 + 1 = 5 by 4 - 1 + 1 = 4.
    EXPECT_EQ(window.state().clipboard.size(), QSize(5, 4));
}

TEST_F(PaintWindowTest, ToolsShowTheirControlsAndPasteWaitsForACopy)
{
    open();
    struct Case {
        Tool tool;
        bool colours, thickness, transparent;
    };
    // Of these tools, only Brush and Line show the thickness panel, Copy shows no panel, and none
    // shows the transparency panel.
    const Case cases[] = {
        {Tool::Draw, true, false, false},
        {Tool::Brush, true, true, false},
        {Tool::Line, true, true, false},
        {Tool::FilledRectangle, true, false, false},
        {Tool::Fill, true, false, false},
        {Tool::Copy, false, false, false},
    };
    for (const Case &c : cases) {
        window.toolButton(c.tool)->click();
        EXPECT_EQ(window.colourPanel()->isVisible(), c.colours) << int(c.tool);
        EXPECT_EQ(window.thicknessPanel()->isVisible(), c.thickness) << int(c.tool);
        EXPECT_EQ(window.transparentPanel()->isVisible(), c.transparent) << int(c.tool);
    }
    // Copy, the last tool in the table, leaves a cross cursor, while Draw uses a bitmap cursor.
    EXPECT_EQ(window.canvas()->cursor().shape(), Qt::CrossCursor);
    // The picture stays where it is whichever controls the tool shows.
    const QPoint canvasAt = window.canvas()->mapTo(&window, QPoint(0, 0));
    for (const Case &c : cases) {
        window.toolButton(c.tool)->click();
        // The short wait lets the layout settle after panels appear or vanish, so the canvas
        // position read next is final.
        QTest::qWait(20);
        EXPECT_EQ(window.canvas()->mapTo(&window, QPoint(0, 0)), canvasAt) << int(c.tool);
    }
    window.toolButton(Tool::Draw)->click();
    EXPECT_EQ(window.canvas()->cursor().shape(), Qt::BitmapCursor);

    // Paste stays disabled until a copy fills the clipboard; once chosen, it shows the
    // transparency panel instead of the colours.
    window.toolButton(Tool::Copy)->click();
    QTest::mousePress(window.canvas(), Qt::LeftButton, {}, at(0, 0));
    QTest::mouseRelease(window.canvas(), Qt::LeftButton, {}, at(2, 1));
    ASSERT_TRUE(window.toolButton(Tool::Paste)->isEnabled());
    window.toolButton(Tool::Paste)->click();
    EXPECT_TRUE(window.transparentPanel()->isVisible());
    EXPECT_FALSE(window.colourPanel()->isVisible());
}

TEST_F(PaintWindowTest, ZoomKeysWheelAndGrid)
{
    open();
    // Ctrl+Right steps from 6x to 8x. Ten more stop at 16x, where the canvas is 20 x 16 + 1 = 321
    // wide, and ten Ctrl+Left reach 1x.
    key(Qt::Key_Right);
    EXPECT_EQ(window.zoom(), 8);
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(window.zoom(), 16);
    EXPECT_EQ(window.canvas()->width(), 20 * 16 + 1);
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Left);
    EXPECT_EQ(window.zoomList()->currentText(), QStringLiteral("1x")); // Ctrl+Left at "1x" stays
    EXPECT_FALSE(window.gridVisible());
    // Index 7 in the zoom list is 2x, and index 0 is 16x, as the large-picture test shows.
    window.setZoomIndex(7); // 2x: no grid even when ticked
    EXPECT_TRUE(window.gridBox()->isChecked());
    EXPECT_FALSE(window.gridVisible());

    const int scroll = window.scrollArea()->verticalScrollBar()->value();
    auto wheel = [this](int delta, Qt::KeyboardModifiers mods) {
        const QPoint p = window.canvas()->rect().center();
        QWheelEvent e(p, window.canvas()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.canvas(), &e);
    };
    // Ctrl+wheel up steps 2x to 4x, where the grid shows again, and Ctrl+wheel down steps back to
    // 2x.
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(window.zoom(), 4);
    EXPECT_TRUE(window.gridVisible());
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(window.zoom(), 2);
    wheel(-120, Qt::NoModifier); // never scrolls, never zooms
    EXPECT_EQ(window.zoom(), 2);
    EXPECT_EQ(window.scrollArea()->verticalScrollBar()->value(), scroll);
}

TEST_F(PaintWindowTest, LargePictureAtSixteenTimesAndWithoutUndo)
{
    // Beyond the memory budget of the undo ring: no undo, redo or mirroring.
    open(3000, 3000);
    for (const char *name : {"SpeedButton_UndoBwd", "SpeedButton_UndoFwd", "SpeedButton_SpiegelnH", "SpeedButton_SpiegelnV"})
        EXPECT_FALSE(window.button(QLatin1String(name))->isVisible()) << name;
    window.setZoomIndex(0);
    // At index 0 the zoom is 16x, so the canvas is 3000 x 16 + 1 = 48001 dots on each side.
    EXPECT_EQ(window.canvas()->size(), QSize(3000 * 16 + 1, 3000 * 16 + 1));
    const QImage view = window.grab().toImage(); // draws only what is in view
    EXPECT_FALSE(view.isNull());
    window.button(QStringLiteral("SpeedButton_Invertieren"))->click();
    // Invert still works without undo and reaches the last dot.
    EXPECT_TRUE(window.model().isBlack(2999, 2999));
}

TEST_F(PaintWindowTest, BottomPanelDragsAndToggles)
{
    open();
    const QSize before = window.size();
    QWidget *bottom = window.bottomPanelWidget();
    QTest::mousePress(bottom, Qt::LeftButton, {}, QPoint(5, 5));
    // The move is built by hand so that it carries the left button as held, which the bottom panel
    // needs in order to resize.
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), bottom->mapToGlobal(QPointF(45, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bottom, &move);
    QTest::mouseRelease(bottom, Qt::LeftButton, {}, QPoint(45, 25));
    const QSize work = window.screen()->availableGeometry().size();
    // Dragging from (5, 5) to (45, 25) grows the window by 40 x 20, but it never grows past the
    // screen's available area.
    EXPECT_EQ(window.width(), std::min(before.width() + 40, work.width()));
    EXPECT_EQ(window.height(), std::min(before.height() + 20, work.height()));

    const QRect kept = window.geometry();
    // Full size fills the available screen with the window frame, and toggling again restores the
    // earlier geometry exactly.
    window.toggleFullSize();
    EXPECT_EQ(window.frameGeometry(), window.screen()->availableGeometry());
    window.toggleFullSize();
    EXPECT_EQ(window.geometry(), kept);
}

TEST_F(PaintWindowTest, ToolColoursThicknessAndClipboardStayUndoStartsAfresh)
{
    open();
    window.toolButton(Tool::Line)->click();
    // Index 2 of the thickness list is thickness 3.
    window.setThicknessIndex(2);
    // SpeedButton_WS swaps the colours, so black is no longer on the left.
    window.button(QStringLiteral("SpeedButton_WS"))->click();
    window.transparentBox()->setChecked(false);
    window.state().clipboard = graphic::whitePicture(2, 2);
    click(1, 1);
    window.hide();

    // A new load keeps the tool, thickness, colour order, transparency and clipboard from the
    // shared state. It goes back to 6x and starts with an empty undo, so the earlier click cannot
    // be undone.
    ASSERT_EQ(window.load(graphic::whitePicture(5, 5)), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Malvoro (5 x 5)"));
    EXPECT_TRUE(window.toolButton(Tool::Line)->isChecked());
    EXPECT_EQ(window.state().thickness, 3);
    EXPECT_EQ(window.thicknessList()->currentText(), QStringLiteral("3"));
    EXPECT_FALSE(window.state().blackOnLeft);
    EXPECT_FALSE(window.state().transparent);
    EXPECT_TRUE(window.toolButton(Tool::Paste)->isEnabled());
    EXPECT_EQ(window.zoom(), 6);
    EXPECT_FALSE(window.button(QStringLiteral("SpeedButton_UndoBwd"))->isEnabled());
    EXPECT_FALSE(window.model().undo());
}
