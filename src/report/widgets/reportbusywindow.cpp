/*
 * Shows a fixed-size yellow label on top of the main window while a report prints, and keeps the
 * main window disabled until finish. showText sets the text and, on its first call, centres the
 * window over the main window and shows it; it then repaints and runs pending non-input events so
 * the text appears during long synchronous work. finish must follow to enable the main window
 * again.
 */
#include "report/widgets/reportbusywindow.h"

#include "app/colors.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace tamrix {

ReportBusyWindow::ReportBusyWindow(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_main(mainWindow)
{
    setObjectName(QStringLiteral("FormMessage"));
    setWindowTitle(QStringLiteral(" Tamrix"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Panel_Message"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedSize(593, 80);
    m_label->setAutoFillBackground(true);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::Window, colors::yellow);
    pal.setColor(QPalette::WindowText, Qt::black);
    m_label->setPalette(pal);
    QFont font = m_label->font();
    font.setPointSize(12);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setCursor(Qt::WaitCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setFixedSize(593, 80);
}

void ReportBusyWindow::showText(const QString &text)
{
    m_label->setText(text);
    if (!isVisible()) {
        // m_main is a QPointer, so after the main window is deleted it reads as null; the window
        // then shows without centring and disables nothing.
        if (m_main) {
            m_main->setEnabled(false);
            const QRect area = m_main->frameGeometry();
            QRect own = frameGeometry();
            own.moveCenter(area.center());
            move(own.topLeft());
        }
        show();
    }
    repaint();
    // User input stays queued, so nothing can be clicked while the text updates.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReportBusyWindow::finish()
{
    hide();
    if (m_main)
        m_main->setEnabled(true);
}

QString ReportBusyWindow::text() const
{
    return m_label->text();
}

} // namespace tamrix
