#pragma once
// The window that shows the progress while a report prints: the progress
// text on yellow, on top of the program. While it shows, the main window
// is disabled; closing it enables the main window again.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace tamrix {

class ReportBusyWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportBusyWindow(QWidget *mainWindow);

    // Shows `text` (and shows the window, disabling the main window).
    void showText(const QString &text);
    // Closes the window and enables the main window.
    void finish();
    QString text() const;

private:
    QPointer<QWidget> m_main;
    QLabel *m_label;
};

} // namespace tamrix
