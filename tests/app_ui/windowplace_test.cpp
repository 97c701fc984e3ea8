/*
 * Checks that the first start centres the main window on the primary screen's available area,
 * allowing one pixel either way because QRect centres are whole pixels.
 */
#include "mainwindow_fixture.h"

#include <QGuiApplication>
#include <QScreen>

using namespace tamrix;
using tamrix::testing_ui::MainWindowTest;

TEST_F(MainWindowTest, TheFirstStartOpensTheWindowInTheMiddleOfTheScreen)
{
    MainWindow &w = start();
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint middle = screen->availableGeometry().center();
    const QPoint centre = w.geometry().center();
    EXPECT_LE(std::abs(centre.x() - middle.x()), 1) << centre.x() << " " << middle.x();
    EXPECT_LE(std::abs(centre.y() - middle.y()), 1) << centre.y() << " " << middle.y();
}
