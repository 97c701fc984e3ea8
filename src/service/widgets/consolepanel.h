#pragma once
// The console page of the service frame: the command line ComboBox_CmdCLI
// (upper case, with the known commands and the history of typed commands),
// the button SpeedButton_SendCmdCLI and the response memo Memo_ReturnCLI,
// on the console of serviceconsole.h. The memo is yellow while a command
// runs, silver after success and red after an error.
#include "service/serviceconsole.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QToolButton;

namespace tamrix {

class ServiceFrame;

class ConsolePanel : public QWidget {
    Q_OBJECT
public:
    // Fills the frame's console page and answers its entry question.
    ConsolePanel(ServiceFrame &frame, link::PrinterCommands &commands, std::function<bool()> linkReady);

    // Executes a line as the button does; `typed` lines join the history.
    void execute(const QString &line, bool typed = true);
    // Escape in the command line.
    void escape();

    QComboBox *commandLine() const { return m_line; }
    QPlainTextEdit *memo() const { return m_memo; }
    QToolButton *executeButton() const { return m_button; }
    service::ServiceConsole &console() { return m_console; }

    // Asks before FORMAT (Yes/No, No the default); replaced in tests.
    std::function<bool()> askFormat;
    // Asks on entering the page (Yes/No); replaced in tests.
    std::function<bool()> askEntry;
    // Waits while the memo shows "Please wait..." (replaced in tests).
    std::function<void(int ms)> pause;

    static QString entryWarning();
    static QString formatQuestion();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The page shows with the focus in the command line.
    void showEvent(QShowEvent *event) override;

private:
    void setMemoColour(const QColor &colour);
    void appendLines(const QStringList &lines);

    service::ServiceConsole m_console;
    QComboBox *m_line = nullptr;
    QToolButton *m_button = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    bool m_running = false;
};

// Creates the console on the frame's console page.
ConsolePanel *installConsolePanel(ServiceFrame &frame, link::PrinterCommands &commands,
                                  std::function<bool()> linkReady);

} // namespace tamrix
