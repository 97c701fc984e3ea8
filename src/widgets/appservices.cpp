/*
 * Holds the state behind AppServices in file-scope globals: the main window, and the optional
 * print and manual actions. The main window is kept in a QPointer, so mainWindow reads null once
 * that window is destroyed. Each action gives an information beep while no function is set. Both
 * colours are derived from the application palette's button colour each time they are asked for.
 */
#include "widgets/appservices.h"

#include "model/colors.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace tamrix {

namespace {
QPointer<QWidget> g_mainWindow;
std::function<void(QWidget *)> g_printer;
std::function<void()> g_manual;

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}
} // namespace

QWidget *AppServices::mainWindow()
{
    return g_mainWindow.data();
}

void AppServices::setMainWindow(QWidget *window)
{
    g_mainWindow = window;
}

QColor AppServices::panelColour()
{
    return colors::panelColour(buttonFace());
}

QColor AppServices::darkerFaceColour()
{
    return colors::darkerFace(buttonFace());
}

void AppServices::printWindowCopy(QWidget *window)
{
    // An empty function, whether never set or set empty, counts as not installed.
    if (g_printer)
        g_printer(window);
    else
        beep(BeepKind::Information);
}

void AppServices::setWindowPrinter(std::function<void(QWidget *)> printer)
{
    g_printer = std::move(printer);
}

void AppServices::openUserManual()
{
    if (g_manual)
        g_manual();
    else
        beep(BeepKind::Information);
}

void AppServices::setManualOpener(std::function<void()> opener)
{
    g_manual = std::move(opener);
}

} // namespace tamrix
