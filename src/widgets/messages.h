#pragma once
// Message boxes and beeps of the whole program. Every message goes through
// showMessage(): the system-style box with the program's caption, modal for
// the application. Tests (and unattended runs) answer boxes without showing
// them: setMessageHandler() in process, or the environment variable
// TAMRIX_MESSAGE_ANSWER=yes|no|ok, which prints each message to stderr and
// answers it.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace tamrix {

enum class MsgIcon {
    Error,
    Warning,
    Question,
    Information
};
enum class MsgButtons {
    Ok,
    YesNo,
    RetryCancel,
    YesNoDefaultNo
}; // YesNoDefaultNo: Return answers No
enum class MsgAnswer {
    Ok,
    Yes,
    No,
    Retry,
    Cancel
};

struct MessageRecord {
    MsgIcon icon;
    MsgButtons buttons;
    QString caption;
    QString text;
};

// The text as a box shows it: a long path may break after each separator.
QString wrappableText(const QString &text);

// The caption of every message box unless a caller gives another.
QString messageCaption();

MsgAnswer showMessage(QWidget *parent, MsgIcon icon, const QString &text,
                      MsgButtons buttons = MsgButtons::Ok, const QString &caption = {});
inline MsgAnswer showMessage(MsgIcon icon, const QString &text, MsgButtons buttons = MsgButtons::Ok)
{
    return showMessage(nullptr, icon, text, buttons);
}
// A Yes/No question; true only for Yes.
bool askYesNo(QWidget *parent, MsgIcon icon, const QString &text);
// A question whose Yes discards or destroys work (unsaved changes, files):
// Return answers No, so that one hurried key press loses nothing.
bool askBeforeDiscarding(QWidget *parent, MsgIcon icon, const QString &text);

// Replaces the boxes: the handler sees every message and answers it. An empty
// function restores the boxes.
using MessageHandler = std::function<MsgAnswer(const MessageRecord &)>;
void setMessageHandler(MessageHandler handler);

enum class BeepKind {
    Error,
    Warning,
    Information
};
// The system beep of the kind. Beeps are counted for tests.
void beep(BeepKind kind);
int beepCount();

// Flashes the window's caption bar / taskbar button once.
void flashWindow(QWidget *window);
int flashCount();

} // namespace tamrix
