// The preview window: size modes, resolutions, raster, coordinates, the
// simulated run and the number selector; opened from the main window.
#include "lang/textregistry.h"
#include "model/printtextfile.h"
#include "widgets/printframe.h"
#include "preview/widgets/previewinstall.h"
#include "preview/widgets/previewwindow.h"
#include "preview/widgets/stripimage.h"
#include "edit/widgets/editinstall.h"
#include "edit/widgets/editframe.h"

#include "../app_ui/mainwindow_fixture.h"
#include "renderhelpers.h"
#include "testutil.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::preview;

namespace {

// Lead 10, length 42, count 1, gap 10, trail 0: a 624-dot strip.
void fill624(PrintText &text)
{
    // The parameters are in millimetres at 12 dots per millimetre, and the strip width is lead
    // plus copies times length plus gaps between copies plus trail: 10 × 12 + 42 × 12 = 120 + 504
    // = 624, with no gap or trail dots for one copy.
    PrintParameters p;
    p.lead = 10;
    p.printLength = 42;
    p.copies = 1;
    p.gap = 10;
    p.trail = 0;
    text.setParameters(p);
    // Graphic x offsets count from the start of the printed area, not the strip. This 200-wide
    // block therefore covers strip columns 140 to 339, which the run and long-strip tests rely on.
    rendertest::addGraphic(text, 20, 5, rendertest::filled(200, 30, 0xFF000000u));
    rendertest::addGraphic(text, 300, 10, rendertest::picture({QStringLiteral("#.#.#."), QStringLiteral(".#.#.#")}));
}

class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame is filled and synced before the strip is built from it. The number selector is
        // switched off, so the window shows the frame's own number, 3.
        fill624(frame.text());
        frame.syncFromText();
        window.buildStrip(frame);
        window.setNumberSelector(false);
        window.show();
        // Processing events lets the shown window lay out, so viewport sizes are real before any
        // test measures them.
        QCoreApplication::processEvents();
    }
    template <class T>
    T *child(const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }
    QToolButton *button(const char *name) const { return child<QToolButton>(name); }
    QComboBox *dpi() const { return child<QComboBox>("ComboBox_DPI"); }

    // Number 3 is what Panel_Nummer must show while the number selector is off.
    PrintFrame frame{3, nullptr};
    PreviewWindow window;
};

} // namespace

TEST_F(PreviewWindowTest, ShowingStartsAtFitWidthWithFullResolutionAndNoRaster)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Druckvorschau"));
    EXPECT_EQ(window.sizeMode(), SizeMode::FitWidth);
    EXPECT_TRUE(button("SpeedButton_SizeHorizontalFit")->isChecked());
    // At fit width the strip fills the viewport minus the left panel margin on both sides and two
    // more pixels, so no horizontal scroll bar is needed.
    EXPECT_EQ(window.shownSize().width, window.scrollBox()->viewport()->width() - 2 * PreviewWindow::kStripPanelLeft - 2);
    EXPECT_FALSE(window.scrollBox()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(dpi()->currentIndex(), 0);
    EXPECT_EQ(dpi()->itemText(4), QStringLiteral("150x150 DPI (R1)"));
    EXPECT_EQ(window.raster(), RasterKind::None);
    EXPECT_EQ(window.rasterStep(), 12);
    EXPECT_EQ(window.tickInterval(), 1);
    EXPECT_FALSE(child<QWidget>("Panel_Parameter")->isVisible());
    EXPECT_EQ(child<QLabel>("Panel_Nummer")->text(), QStringLiteral("3"));
    EXPECT_EQ(window.strip().width(), 624);
    // The legend takes the print frame's captions.
    EXPECT_EQ(child<QLabel>("Label_VorlaufWert")->text(), QStringLiteral("10 mm"));
    EXPECT_EQ(child<QLabel>("Label_LageWert")->text(), frame.overlayValue(QStringLiteral("Label_LageWert")));
    // A language file relabels the window.
    TextRegistry::instance().setText(QStringLiteral("Form_Vorschau->Caption"), QStringLiteral("Print preview"));
    TextRegistry::instance().setText(QStringLiteral("Form_Vorschau->SpeedLow->Caption"), QStringLiteral("Slow"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Print preview"));
    EXPECT_EQ(window.findChild<QAction *>(QStringLiteral("SpeedLow"))->text(), QStringLiteral("Slow"));
    // Resetting restores the German defaults so later tests see them; the title check confirms the
    // window follows the reset too.
    TextRegistry::instance().resetToDefaults();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Druckvorschau"));
}

TEST_F(PreviewWindowTest, ResolutionsAreShownOnlyWhereEachDotHasAPixel)
{
    window.applySizeMode(SizeMode::Percent100);
    // At 100 % the 624 × 50 dot strip is shown at about 0.42 of its size in both directions: 263 ×
    // 21.
    EXPECT_EQ(window.shownSize(), (ShownSize{263, 21}));
    // A resolution that needs one pixel per dot forces the 1:1 size mode and the full 624 × 50
    // size.
    window.chooseResolution(4); // "150x150 DPI (R1)": switches to 1:1
    EXPECT_EQ(window.sizeMode(), SizeMode::OneToOne);
    EXPECT_EQ(window.shownSize(), (ShownSize{624, 50}));
    EXPECT_EQ(window.resolution(), 4);
    EXPECT_TRUE(button("SpeedButton_Size11")->isChecked());

    window.applySizeMode(SizeMode::Percent100);
    EXPECT_EQ(window.resolution(), 0);
    // At 100 % that entry has no pixel per dot, so the choice falls back to entry 0 and the size
    // mode stays.
    window.chooseResolution(6); // "0 DPI" at 100 %: back to entry 0
    EXPECT_EQ(window.resolution(), 0);
    EXPECT_EQ(window.sizeMode(), SizeMode::Percent100);

    window.applySizeMode(SizeMode::FitHeight);
    window.chooseResolution(2);
    EXPECT_EQ(window.sizeMode(), SizeMode::FitHeight);
    EXPECT_EQ(window.resolution(), 2);
    // The height fills the client area the horizontal scroll bar leaves.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.shownSize().height, window.scrollBox()->viewport()->height() - 2 * PreviewWindow::kStripPanelTop);
    EXPECT_FALSE(window.scrollBox()->verticalScrollBar()->isVisible());
}

TEST_F(PreviewWindowTest, RasterAtFitWidthSwitchesToOneToOneAndFitWidthSwitchesItOff)
{
    // A raster cannot be shown at fit width, so choosing one switches to 1:1.
    button("SpeedButton_RasterGitter")->click();
    EXPECT_EQ(window.sizeMode(), SizeMode::OneToOne);
    EXPECT_EQ(window.raster(), RasterKind::Grid);
    // Column 24 is a multiple of the 12-dot step, so a grid line passes there; at step 60 it does
    // not.
    EXPECT_EQ(window.shownPicture().pixel(24, 7), kRasterColour);
    window.chooseRasterStep(60);
    EXPECT_EQ(window.rasterStep(), 60);
    EXPECT_NE(window.shownPicture().pixel(24, 7), kRasterColour);
    button("SpeedButton_RasterPunkte")->click(); // the other raster button is released
    EXPECT_EQ(window.raster(), RasterKind::Dots);
    EXPECT_FALSE(button("SpeedButton_RasterGitter")->isChecked());
    window.applySizeMode(SizeMode::FitWidth);
    EXPECT_EQ(window.raster(), RasterKind::None);
    EXPECT_FALSE(button("SpeedButton_RasterPunkte")->isChecked());
}

TEST_F(PreviewWindowTest, CoordinatesFollowTheMouseAndVanishAfterTwoSeconds)
{
    window.applySizeMode(SizeMode::OneToOne);
    // While the coordinate button is up, mouse moves show nothing.
    window.stripMouseMoved(QPoint(12, 0));
    EXPECT_FALSE(child<QLabel>("Panel_Koordinaten")->isVisible()); // button up: nothing
    button("SpeedButton_Koordinaten")->click();
    window.chooseUnit(CoordinateUnit::Cm);
    QTest::mouseMove(window.stripImage(), QPoint(12, 0));
    window.stripMouseMoved(QPoint(12, 0));
    auto *label = child<QLabel>("Panel_Koordinaten");
    EXPECT_TRUE(label->isVisible());
    const QString point = QLocale::system().decimalPoint();
    // Mouse x 12 is 12 dots, which at 12 dots per millimetre gives 0.10 cm; the decimal point
    // comes from the system locale.
    EXPECT_EQ(label->text(), QStringLiteral(" x = 0") + point + QStringLiteral("10 cm / y = 0") + point + QStringLiteral("00 cm "));
    EXPECT_TRUE(child<QWidget>("Shape_KreuzVertikal")->isVisible());
    EXPECT_EQ(child<QWidget>("Shape_KreuzVertikal")->x(), 13);
    auto *timer = child<QTimer>("Timer_Koordinaten");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);
    // This is called directly instead of waiting the two seconds for the timer.
    window.hideCoordinates(); // what the timer does
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(child<QWidget>("Shape_KreuzHorizontal")->isVisible());
}

TEST_F(PreviewWindowTest, SimulatedRunEndsAfter633TicksAndRestoresTheStrip)
{
    window.applySizeMode(SizeMode::OneToOne);
    const QImage start = window.shownPicture();
    // Before a run, the painted widget matches the shown picture pixel for pixel.
    EXPECT_EQ(window.stripImage()->grab().toImage().convertToFormat(QImage::Format_RGB32), start);

    button("SpeedButton_PrintPlay")->click();
    EXPECT_FALSE(child<QWidget>("Panel_DT")->isEnabled());
    EXPECT_FALSE(button("SpeedButton_PrintScreen")->isEnabled());
    EXPECT_TRUE(button("SpeedButton_PrintPause")->isEnabled());
    EXPECT_FALSE(window.maskShown());
    // Drive the ticks here rather than through the timer.
    child<QTimer>("Timer_Print")->stop();
    int ticks = 0;
    // The cap of 1000 ends the loop if the run never stops.
    while (window.simulation().showsRun() && ticks < 1000) {
        window.simulationTick();
        child<QTimer>("Timer_Print")->stop();
        ++ticks;
        if (ticks == 300) {
            // Half way: the painted strip shows the run (blank ahead of the head).
            const QImage mid = window.stripImage()->grab().toImage();
            // Columns ahead of the head are blank. Behind it, the block at columns 140 to 339 is
            // already black.
            EXPECT_EQ(mid.pixel(500, 20), 0xFFFFFFFFu);
            EXPECT_EQ(mid.pixel(300, 20), PrintSimulation::kHeadColour); // R1
            EXPECT_EQ(mid.pixel(291, 21), PrintSimulation::kHeadColour); // R2, nine columns behind
            EXPECT_EQ(mid.pixel(250, 20), 0xFF000000u);
        }
    }
    // At tick 300, R1 is at column 300 and R2 trails by nine columns. The run lasts until R2 has
    // crossed all 624 columns: 624 + 9 = 633 ticks.
    EXPECT_EQ(ticks, 633);
    EXPECT_TRUE(button("SpeedButton_PrintStop")->isChecked());
    // After the run the strip picture is restored exactly.
    EXPECT_EQ(window.shownPicture(), start);
    EXPECT_TRUE(child<QWidget>("Panel_DT")->isEnabled());
    EXPECT_FALSE(button("SpeedButton_PrintPause")->isEnabled());
}

TEST_F(PreviewWindowTest, PauseThenStopStartsTheNextRunFromTheLeft)
{
    window.chooseSpeed(PreviewWindow::kTickLow);
    window.playClicked();
    window.simulationTick();
    window.simulationTick();
    window.pauseClicked();
    // Two ticks moved the head two columns; pausing keeps that position and stops the timer.
    EXPECT_EQ(window.simulation().column(), 2);
    EXPECT_FALSE(child<QTimer>("Timer_Print")->isActive());
    EXPECT_TRUE(button("SpeedButton_PrintScreen")->isEnabled());
    EXPECT_FALSE(child<QWidget>("Panel_DT")->isEnabled());
    // Stop discards the paused position, so the next play starts from column 0 on a blank strip.
    window.stopClicked();
    window.playClicked();
    EXPECT_EQ(window.simulation().column(), 0);
    EXPECT_EQ(window.shownPicture().pixel(0, 0), 0xFFFFFFFFu); // blank strip
    // The low speed gives a 640 ms tick.
    EXPECT_EQ(child<QTimer>("Timer_Print")->interval(), 640);
    window.close();
    // Closing the window stops a running simulation.
    EXPECT_FALSE(child<QTimer>("Timer_Print")->isActive());
}

TEST_F(PreviewWindowTest, WindowShowsWhatTheCommandLineWrites)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.tmx"));
    savePrintText(frame.text(), file);
    const QString png = dir.filePath(QStringLiteral("t.png"));
    // The command-line tool writes its rendering at resolution 5 to a PNG.
    const auto r = testutil::runCtl({QStringLiteral("preview"), file, QStringLiteral("--png"), png,
                                     QStringLiteral("--resolution"), QStringLiteral("5")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    window.chooseResolution(5);
    ASSERT_EQ(window.sizeMode(), SizeMode::OneToOne);
    // Both images are converted to RGB32 so only their pixels are compared, not their formats.
    const QImage painted = window.stripImage()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, QImage(png).convertToFormat(QImage::Format_RGB32));
}

TEST_F(PreviewWindowTest, NumberSelectorWrapsClampsAndDisablesPlayWhenEmpty)
{
    std::vector<int> chosen;
    PrintFrame other(8, nullptr);
    // The callback records each number asked for and returns the other frame for 8 and the
    // fixture's frame for anything else.
    window.setNumberSelector(true, 3, [&](int n) -> const PrintFrame * {
        chosen.push_back(n);
        return n == 8 ? &other : &frame;
    });
    auto *edit = child<QLineEdit>("Edit_DT");
    // An empty entry disables play without asking for a print text.
    edit->setText(QString());
    EXPECT_FALSE(button("SpeedButton_PrintPlay")->isEnabled());
    EXPECT_TRUE(chosen.empty());
    // Entry 12 is above the top of the range, so it is clamped to 8 and the callback runs once,
    // with 8.
    edit->setText(QStringLiteral("12"));
    EXPECT_EQ(edit->text(), QStringLiteral("8"));
    EXPECT_TRUE(button("SpeedButton_PrintPlay")->isEnabled());
    EXPECT_EQ(chosen, std::vector<int>{8});
    EXPECT_EQ(child<QLabel>("Panel_Nummer")->text(), QStringLiteral("8"));
    // The other frame has default parameters: 42 mm × 12 = 504 dots.
    EXPECT_EQ(window.strip().width(), 504);      // the other, empty print text
    child<QToolButton>("UpDown_DT_Up")->click(); // 8 wraps to 1
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    EXPECT_EQ(chosen.back(), 1);
}

TEST_F(PreviewWindowTest, LongestStripIsDrawnOnlyWhereVisible)
{
    PrintParameters p;
    p.copies = 50;
    // Each value of 500 mm is 6000 dots.
    p.lead = p.gap = p.trail = 500;
    frame.text().setParameters(p);
    window.buildStrip(frame);
    window.applySizeMode(SizeMode::OneToOne);
    // The width is 6000 lead + 50 × 504 + 49 × 6000 gaps + 6000 trail = 331200.
    EXPECT_EQ(window.shownSize(), (ShownSize{331200, 50}));
    // Far to the right, in the 31st copy (lead 6000, then 504 + 6000 per
    // copy): the viewport shows the strip's own dots there.
    const int column = 6000 + 30 * 6504 + 200;
    // The scroll value also counts the panel's left margin and one pixel, so strip column (column
    // − 100) lands at the viewport's left edge.
    window.scrollBox()->horizontalScrollBar()->setValue(column - 100 + PreviewWindow::kStripPanelLeft + 1);
    QCoreApplication::processEvents();
    QWidget *viewport = window.scrollBox()->viewport();
    const QImage visible = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(visible.isNull());
    int checked = 0;
    // Each sampled viewport pixel is mapped back to strip coordinates and must equal the strip's
    // own dot there, proving the far-right part is drawn.
    for (const QPoint at : {QPoint(100, 30), QPoint(100, 12), QPoint(400, 40), QPoint(10, 20)}) {
        const QPoint dot = window.stripImage()->mapFrom(viewport, at);
        ASSERT_TRUE(window.stripImage()->rect().contains(dot)) << at.x() << "," << at.y();
        EXPECT_EQ(visible.pixel(at), window.strip().pixel(dot.x(), dot.y())) << dot.x() << "," << dot.y();
        ++checked;
    }
    // Column lies 200 dots into the 31st copy, inside the black block, so the sampled region is
    // not blank.
    EXPECT_EQ(window.strip().pixel(column, 30 - PreviewWindow::kStripPanelTop - 1), kBlack);
    EXPECT_EQ(checked, 4);
    window.applySizeMode(SizeMode::FitWidth);
    EXPECT_EQ(window.shownSize().height, 1);
    // At fit width both sides are one fiftieth of the 331200 × 50 strip: 6624 × 1.
    EXPECT_EQ(window.shownSize().width, 6624);
}

namespace {
using tamrix::testing_ui::MainWindowTest;
class PreviewInMainWindowTest : public MainWindowTest { };
} // namespace

TEST_F(PreviewInMainWindowTest, MagnifierOpensThePreviewOfTheCurrentPrintText)
{
    MainWindow &main = start();
    installEditFrame(main);
    PreviewWindow *preview = installPreviewWindow(main);
    fill624(main.printFrame(2)->text());
    main.printFrame(2)->syncFromText();
    main.setCurrentPrintFrame(2);
    main.show();
    bool seen = false;
    // togglePreview returns only after the preview has closed, so the checks run from a timer
    // while it is open. The Escape key at the end is what lets togglePreview return.
    QTimer::singleShot(50, preview, [&] {
        seen = preview->isVisible();
        EXPECT_EQ(preview->strip().width(), 624);
        EXPECT_TRUE(preview->findChild<QWidget *>(QStringLiteral("Panel_DT"))->isVisible());
        EXPECT_EQ(preview->findChild<QLineEdit *>(QStringLiteral("Edit_DT"))->text(), QStringLiteral("2"));
        EXPECT_TRUE(main.button(QStringLiteral("SpeedButton_ShowVorschau"))->isChecked());
        // Choosing print text 5 makes it the main window's current one.
        preview->findChild<QLineEdit *>(QStringLiteral("Edit_DT"))->setText(QStringLiteral("5"));
        // Choosing a number in the preview changes the main window's current print text.
        EXPECT_EQ(main.currentNumber(), 5);
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    main.togglePreview();
    EXPECT_TRUE(seen);
    // Closing the preview releases the main window's preview button.
    EXPECT_FALSE(main.button(QStringLiteral("SpeedButton_ShowVorschau"))->isChecked());
    EXPECT_EQ(beepCount(), 0);

    // From the edit frame: the working print text, no number selector.
    main.setCurrentPrintFrame(2);
    // Editing the print text opens the edit frame, so the next preview shows the working copy.
    main.editPrintText();
    ASSERT_FALSE(main.isGroupView());
    seen = false;
    QTimer::singleShot(50, preview, [&] {
        seen = preview->isVisible();
        EXPECT_EQ(preview->strip().width(), 624);
        EXPECT_FALSE(preview->findChild<QWidget *>(QStringLiteral("Panel_DT"))->isVisible());
        // Return closes the preview as Escape does.
        QTest::keyClick(preview, Qt::Key_Return);
    });
    main.togglePreview();
    EXPECT_TRUE(seen);
}
