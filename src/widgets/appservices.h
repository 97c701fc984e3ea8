#pragma once
// What every window of the program may ask of the application: the main
// window, its panel colour, and the shared actions behind Ctrl+P (print a copy
// of a window) and F1 (open the user manual). The parts that provide an action
// install it here; until then the action beeps.
#include <QColor>
#include <functional>

class QWidget;

namespace tamrix {

class AppServices {
public:
    // The main window (null before it exists, e.g. in widget tests).
    static QWidget *mainWindow();
    static void setMainWindow(QWidget *window);

    // The panel colour for bottom panels (button face less 9 per channel).
    static QColor panelColour();
    // The main window's background (button face less 27 per channel).
    static QColor darkerFaceColour();

    // Ctrl+P: prints a copy of the given window.
    static void printWindowCopy(QWidget *window);
    static void setWindowPrinter(std::function<void(QWidget *)> printer);

    // F1: opens the user manual.
    static void openUserManual();
    static void setManualOpener(std::function<void()> opener);
};

} // namespace tamrix
