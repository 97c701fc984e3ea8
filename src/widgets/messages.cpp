/*
 * Sends every message to the first of three answerers: an installed in-process handler, then the
 * TAMRIX_MESSAGE_ANSWER environment variable, then a real application-modal QMessageBox. The
 * handler is a function-local static created on first use, so setMessageHandler() and
 * showMessage() share it. Beeps and window flashes are counted in file-level integers that tests
 * read back through beepCount() and flashCount().
 */
#include "widgets/messages.h"

#include "lang/languagekeys.h"
#include "lang/textregistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

namespace tamrix {

namespace {
MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}
int g_beeps = 0;
int g_flashes = 0;

MsgAnswer answerFromEnvironment(const MessageRecord &m, bool *handled)
{
    // The value is lowercased, so YES and Yes both match. Any non-empty value answers the box; a
    // question is answered Yes or Retry only by yes, so ok or no give No or Cancel.
    const QByteArray answer = qgetenv("TAMRIX_MESSAGE_ANSWER").toLower();
    *handled = !answer.isEmpty();
    if (!*handled)
        return MsgAnswer::Ok;
    // Newlines are written as \n so that each message stays on one stderr line.
    std::fprintf(stderr, "message: [%s] %s\n", qPrintable(m.caption),
                 qPrintable(QString(m.text).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    std::fflush(stderr);
    if (m.buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    if (m.buttons == MsgButtons::RetryCancel)
        return answer == "yes" ? MsgAnswer::Retry : MsgAnswer::Cancel;
    return answer == "yes" ? MsgAnswer::Yes : MsgAnswer::No;
}
} // namespace

QString wrappableText(const QString &text)
{
    // A zero-width space after each separator lets the box wrap a long path
    // at its folders instead of growing past the screen.
    QString shown;
    // Reserves room for about one inserted space per eight characters: a 40-character path
    // reserves 45.
    shown.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        shown.append(c);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            shown.append(QChar(0x200B));
    }
    return shown;
}

QString messageCaption()
{
    return tx(lang::applicationTitleKey());
}

MsgAnswer showMessage(QWidget *parent, MsgIcon icon, const QString &text, MsgButtons buttons,
                      const QString &caption)
{
    // An empty caption takes the program title from the text registry.
    const MessageRecord record{icon, buttons, caption.isEmpty() ? messageCaption() : caption, text};
    // An installed handler wins over the environment variable, and neither shows a box.
    if (handler())
        return handler()(record);
    bool handled = false;
    const MsgAnswer envAnswer = answerFromEnvironment(record, &handled);
    if (handled)
        return envAnswer;

    QMessageBox box(parent);
    box.setWindowTitle(record.caption);
    // Only the shown text gets the zero-width spaces; the record given to a handler or written to
    // stderr keeps the text as passed.
    box.setText(wrappableText(text));
    box.setWindowModality(Qt::ApplicationModal);
    switch (icon) {
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // YesNo makes Return answer Yes and YesNoDefaultNo makes it answer No, which is what
        // askBeforeDiscarding relies on.
        box.setDefaultButton(buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::No);
    } else if (buttons == MsgButtons::RetryCancel) {
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int r = box.exec();
    // An Ok box always answers Ok, however it was closed.
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    if (buttons == MsgButtons::RetryCancel)
        return r == QMessageBox::Retry ? MsgAnswer::Retry : MsgAnswer::Cancel;
    // Any result other than Yes counts as No.
    return r == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

bool askYesNo(QWidget *parent, MsgIcon icon, const QString &text)
{
    return showMessage(parent, icon, text, MsgButtons::YesNo) == MsgAnswer::Yes;
}

bool askBeforeDiscarding(QWidget *parent, MsgIcon icon, const QString &text)
{
    return showMessage(parent, icon, text, MsgButtons::YesNoDefaultNo) == MsgAnswer::Yes;
}

void setMessageHandler(MessageHandler h)
{
    // An empty function tests false in showMessage, which brings back the environment and box
    // paths.
    handler() = std::move(h);
}

void beep(BeepKind)
{
    // Counted before the sound, so every call is seen by tests even where the platform plays
    // nothing.
    ++g_beeps;
    QApplication::beep();
}

int beepCount()
{
    return g_beeps;
}

void flashWindow(QWidget *window)
{
    ++g_flashes;
    // A null window is still counted but nothing flashes; the alert goes to the top-level window
    // for 300 ms.
    if (window)
        QApplication::alert(window->window(), 300);
}

int flashCount()
{
    return g_flashes;
}

} // namespace tamrix
