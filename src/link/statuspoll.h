#pragma once
// The status poll: once the printer has been found, the main window calls
// tick() every 100 ms. Each tick reads the printer's state and turns it
// into the window caption, the attention flag (flash the taskbar button)
// and the link quality; when the printer has stopped answering (link
// quality 0, or no port open) it hands the link back to the search.
//
// A tick does nothing while the search is active, a screen print runs or
// the firmware installer is installing. While a transfer runs, a tick sends
// no request of its own: the transfer's requests read the state anyway
// (every memory request first reads it), and the tick shows the state they
// read last, so that the poll costs the transfer no time on the line.
#include "link/printercommands.h"
#include "link/printersearch.h"
#include "link/printerstate.h"

#include <QObject>
#include <QString>

namespace tamrix::link {

class StatusPoll : public QObject {
    Q_OBJECT
public:
    explicit StatusPoll(PrinterCommands &commands, PrinterSearch *search = nullptr, QObject *parent = nullptr);

    void setTexts(const PrinterStateTexts &texts) { m_texts = texts; }
    const PrinterStateTexts &texts() const { return m_texts; }
    void setScreenPrintRunning(bool running) { m_screenPrint = running; }
    void setInstallerBusy(bool busy) { m_installer = busy; }
    void setTransferRunning(bool running) { m_transfer = running; }

    // One poll. False when the tick was skipped.
    bool tick();

    // The state of the last successful poll (0 before the first).
    int printerState() const { return m_state; }
    bool attention() const { return m_attention; }
    // The caption the poll set last (empty before the first success).
    QString caption() const { return m_caption; }
    // The transfer guard: false while the printer updates its date.
    bool transferAllowed() const { return link::transferAllowed(m_state); }

signals:
    void captionChanged(const QString &caption);
    void attentionChanged(bool attention);
    // The link quality after each poll, 0..30 (SerialLink::linkQualityText
    // gives the label text).
    void linkQualityChanged(int quality);
    // The poll lost the printer and made the search active.
    void searchStarted();

private:
    void setAttention(bool attention);
    void showState(int state);

    PrinterCommands &m_commands;
    PrinterSearch *m_search;
    PrinterStateTexts m_texts = PrinterStateTexts::defaults();
    bool m_screenPrint = false;
    bool m_installer = false;
    bool m_transfer = false;
    int m_state = 0;
    bool m_attention = false;
    QString m_caption;
};

} // namespace tamrix::link
