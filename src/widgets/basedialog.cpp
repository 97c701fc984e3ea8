#include "widgets/basedialog.h"

#include "widgets/appservices.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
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

BaseDialog::BaseDialog(QWidget *parent)
    : QDialog(parent ? parent : AppServices::mainWindow())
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

void BaseDialog::settleLayouts()
{
    // Texts replaced while the dialog was hidden leave the layouts of its
    // inner widgets waiting; each settles only when shown and then asks its
    // parent again, one level per event. Settling them here, innermost
    // first, gives the dialog its size before it is placed and painted.
    QList<QWidget *> widgets = findChildren<QWidget *>();
    auto depth = [this](const QWidget *w) {
        int d = 0;
        for (; w && w != this; w = w->parentWidget())
            ++d;
        return d;
    };
    std::stable_sort(widgets.begin(), widgets.end(),
                     [&](const QWidget *a, const QWidget *b) { return depth(a) > depth(b); });
    for (QWidget *w : std::as_const(widgets)) {
        if (w->layout() && !w->isWindow())
            w->layout()->activate();
    }
    if (layout())
        layout()->activate();
}

void BaseDialog::showEvent(QShowEvent *event)
{
    settleLayouts();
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
