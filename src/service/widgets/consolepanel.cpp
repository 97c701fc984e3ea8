/*
 * Puts the printer console on the service frame's console page: an editable combo box of known
 * commands, an Execute button and a read-only output memo. The commands themselves are run by
 * service::ServiceConsole (m_console). execute locks the controls, shows the console's waiting
 * lines on a yellow memo, pauses, runs the upper-cased line, and replaces the waiting lines with
 * the output. The memo then turns silver on success and red on failure. The confirmations for
 * entering the console and for FORMAT go through the askEntry and askFormat callbacks, and the
 * frame's consoleEntry hook resets the page before asking.
 */
#include "service/widgets/consolepanel.h"

#include "model/colors.h"
#include "widgets/messages.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "service/servicetexts.h"
#include "service/widgets/serviceframe.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace tamrix {

namespace {

// Pause, in milliseconds, between showing the waiting lines and running the command.
constexpr int kConsoleWaitMs = 250;

QString consoleKey(const char *rest)
{
    return service::frameKey(rest);
}

} // namespace

QString ConsolePanel::entryWarning()
{
    // The bilingual default text for entering the console. It is registered under a frame key so a
    // language file can replace it.
    return QStringLiteral(
        "The CLI may only be used by professionals trained by Verlano AG.\n"
        "Through the wrong use of the CLI there is a danger that the Printer gets destroyed and needs to be replaced.\n"
        "\n"
        "Das CLI darf nur von Verlano AG ausgebildeten Fachpersonen verwendet werden.\n"
        "Durch das falsche Verwenden des CLI besteht die Gefahr, dass der Drucker zerstört wird und ersetzt werden muss.\n"
        "\n\n"
        "Do you really want to use the CLI?\n"
        "Wollen Sie das CLI wirklich verwenden?");
}

QString ConsolePanel::formatQuestion()
{
    return QString::fromUtf8(
        "FORMAT löscht alle Drucktexte und alle Konfigurationen auf dem Drucker.\n"
        "FORMAT erases every print text and every configuration on the printer.\n"
        "\n"
        "Wollen Sie den Datenspeicher wirklich formatieren?\n"
        "Do you really want to format the data memory?");
}

ConsolePanel::ConsolePanel(ServiceFrame &frame, link::PrinterCommands &commands, std::function<bool()> linkReady)
    : QWidget(frame.consolePage())
    , m_console(commands, std::move(linkReady))
{
    setObjectName(QStringLiteral("Panel_CLI"));
    TextRegistry &reg = TextRegistry::instance();
    // Both warnings are registered under frame keys. askEntry and askFormat look them up each time
    // they are called, so replaced texts take effect.
    reg.define(consoleKey("AnsiString_CLIWarnung"), entryWarning());
    reg.define(consoleKey("AnsiString_CLIFormat"), formatQuestion());

    QWidget *page = frame.consolePage();
    // The page's existing layout is reused and assumed to be a box layout; only a page without one
    // gets a new vertical layout.
    auto *pageLayout = page->layout() ? static_cast<QBoxLayout *>(page->layout()) : new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *row = new QHBoxLayout;
    m_line = new QComboBox(this);
    m_line->setObjectName(QStringLiteral("ComboBox_CmdCLI"));
    m_line->setEditable(true);
    // Return never adds typed lines by itself, because the history grows only in execute after a
    // successful command.
    m_line->setInsertPolicy(QComboBox::NoInsert);
    m_line->addItems(service::ServiceConsole::knownCommands());
    // No command is chosen at start, so the line is empty.
    m_line->setCurrentIndex(-1);
    m_line->setMaxVisibleItems(20);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("SpeedButton_SendCmdCLI"));
    bindFixedText(m_button, "text", consoleKey("SpeedButton_SendCmdCLI->Caption"), QStringLiteral("Execute"));
    m_button->setMinimumWidth(90);
    row->addWidget(m_line, 1);
    row->addWidget(m_button);
    layout->addLayout(row);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo_ReturnCLI"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPointSize(10);
    m_memo->setFont(courier);
    layout->addWidget(m_memo, 1);
    setMemoColour(colors::silver);

    // All input is upper case.
    connect(m_line->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // The cursor position is saved and restored because setText moves it to the end of the
            // line.
            const int pos = m_line->lineEdit()->cursorPosition();
            m_line->lineEdit()->setText(upper);
            m_line->lineEdit()->setCursorPosition(pos);
        }
    });
    // The combo box holds the focus and hands keys to its line edit by a
    // direct call, which passes no event filter: Return and Escape are
    // caught on the combo box, and on the line edit for keys sent to it.
    m_line->installEventFilter(this);
    m_line->lineEdit()->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] { execute(m_line->currentText()); });

    askFormat = [this] {
        return showMessage(this, MsgIcon::Warning, TextRegistry::instance().text(consoleKey("AnsiString_CLIFormat")),
                           MsgButtons::YesNoDefaultNo)
               == MsgAnswer::Yes;
    };
    askEntry = [this] {
        return showMessage(this, MsgIcon::Warning, TextRegistry::instance().text(consoleKey("AnsiString_CLIWarnung")),
                           MsgButtons::YesNoDefaultNo)
               == MsgAnswer::Yes;
    };
    // Captures commands by reference, so the commands object has to outlive the panel.
    pause = [&commands](int ms) { commands.link().clock().sleepMs(ms); };
    // Without askFormat set, FORMAT is refused.
    m_console.confirmFormat = [this] { return askFormat && askFormat(); };
    frame.consoleEntry = [this] {
        // The page starts empty: no answers, the first command chosen and
        // an empty line.
        m_memo->clear();
        m_line->setCurrentIndex(0);
        m_line->clearEditText();
        // Without askEntry set, entering the console is refused after the reset.
        return askEntry && askEntry();
    };
}

bool ConsolePanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_line || watched == m_line->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Both the main Return key and the keypad Enter run the line.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            execute(m_line->currentText());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            escape();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ConsolePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus goes to the command line each time the page is shown.
    m_line->setFocus();
}

void ConsolePanel::setMemoColour(const QColor &colour)
{
    QPalette pal = m_memo->palette();
    pal.setColor(QPalette::Base, colour);
    // The text stays black on every base colour: silver, yellow or red.
    pal.setColor(QPalette::Text, Qt::black);
    m_memo->setPalette(pal);
}

void ConsolePanel::appendLines(const QStringList &lines)
{
    for (const QString &l : lines)
        m_memo->appendPlainText(l);
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
}

void ConsolePanel::escape()
{
    m_line->setEditText(QString());
    // In the console's clear mode 1, Escape empties the memo as well as the line.
    if (m_console.clearMode() == 1)
        m_memo->clear();
    setMemoColour(colors::silver);
}

void ConsolePanel::execute(const QString &rawLine, bool typed)
{
    // A second call while a command runs returns at once. The controls are disabled too, but the
    // confirmation asked during the command can let events through.
    if (m_running)
        return;
    m_running = true;
    m_button->setEnabled(false);
    m_line->setEnabled(false);
    setMemoColour(colors::yellow);
    if (m_console.clearMode() == 1)
        m_memo->clear();
    // The number of lines before the waiting lines. An empty document still reports one block,
    // hence the 0. Example: if the memo holds 3 lines, blocksBefore is 3, and afterwards the
    // cursor goes to the end of block 2 and selects to the end. That removes the line break and
    // the waiting lines.
    const int blocksBefore = m_memo->document()->isEmpty() ? 0 : m_memo->document()->blockCount();
    appendLines(service::ServiceConsole::waitingLines());
    // Paints the waiting lines now, because the command runs before control returns to the event
    // loop.
    m_memo->repaint();
    if (pause)
        pause(kConsoleWaitMs);
    // Example: " format " becomes "FORMAT", and it is shown in the line as it is run.
    const QString line = rawLine.trimmed().toUpper();
    m_line->setEditText(line);

    const service::ConsoleOutput output = m_console.execute(line);

    // The waiting lines go again before any output.
    if (m_console.clearMode() == 1 || blocksBefore == 0) {
        m_memo->clear();
    } else {
        QTextCursor c(m_memo->document()->findBlockByNumber(blocksBefore - 1));
        c.movePosition(QTextCursor::EndOfBlock);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    if (output.clearMemo)
        m_memo->clear();
    appendLines(output.lines);
    if (output.success) {
        setMemoColour(colors::silver);
        // Only typed lines go into the history, and only new ones by an exact, case-sensitive
        // match. Nothing is added once the list holds kHistoryLimit items.
        if (typed && !line.isEmpty() && m_line->findText(line, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0
            && m_line->count() < service::ServiceConsole::kHistoryLimit) {
            // The drop-down list stays sorted.
            int at = 0;
            // Uses QString's < order. Example: "VER" goes before "XYZ" and after "ABC".
            while (at < m_line->count() && m_line->itemText(at) < line)
                ++at;
            m_line->insertItem(at, line);
            m_line->setEditText(line);
        }
    } else {
        setMemoColour(colors::red);
    }
    m_button->setEnabled(true);
    m_line->setEnabled(true);
    m_line->setFocus();
    // The line stays for another run or a change; typing replaces it.
    m_line->lineEdit()->selectAll();
    m_running = false;
}

ConsolePanel *installConsolePanel(ServiceFrame &frame, link::PrinterCommands &commands,
                                  std::function<bool()> linkReady)
{
    // The panel is parented to the frame's console page, which owns it.
    return new ConsolePanel(frame, commands, std::move(linkReady));
}

} // namespace tamrix
