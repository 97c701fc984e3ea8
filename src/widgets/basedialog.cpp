#include "widgets/basedialog.h"

#include "widgets/appservices.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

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
