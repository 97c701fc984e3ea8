#include "widgets/basedialog.h"

#include "widgets/appservices.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace tamrix {

void fillBackground(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

BaseDialog::BaseDialog(QWidget *parent) : QDialog(parent ? parent : AppServices::mainWindow())
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void BaseDialog::setBottomPanel(QWidget *panel)
{
    m_bottomPanel = panel;
    if (panel)
        fillBackground(panel, AppServices::panelColour());
}

void BaseDialog::centreOnMainWindow()
{
    QRect area;
    if (QWidget *main = AppServices::mainWindow(); main && main != this)
        area = main->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect own = frameGeometry();
    own.moveCenter(area.center());
    // Wholly on the screen, whatever the place of the main window: a window
    // whose top or bottom lies outside shows no way to close it.
    QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        own.moveLeft(std::max(avail.left(), std::min(own.left(), avail.right() + 1 - own.width())));
        own.moveTop(std::max(avail.top(), std::min(own.top(), avail.bottom() + 1 - own.height())));
    }
    move(own.topLeft());
}

void BaseDialog::showEvent(QShowEvent *event)
{
    centreOnMainWindow();
    QDialog::showEvent(event);
}

void BaseDialog::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_P && mods == Qt::ControlModifier) {
        AppServices::printWindowCopy(this);
        return;
    }
    if (event->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        AppServices::openUserManual();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tamrix
