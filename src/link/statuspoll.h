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
//
// With a transfer journal set, a printer found in state 5 ('PC') that a
// failed transfer of this program left there (the journal's last record
// of the port says so) is put back into the state that transfer found: the
// following ticks run the recovery machine, one request each, and the
// journal records the heal.
#include "link/commandtransferprinter.h"
#include "link/printerrecovery.h"
#include "link/printercommands.h"
#include "link/printersearch.h"
#include "link/printerstate.h"

#include <QObject>
#include <QString>

#include <memory>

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

    // The journal whose failed transfers the poll heals; `program` names
    // this program in the heal's line. Empty: none.
    void setJournal(const QString &path, const QString &program);
    // The poll is putting a printer left in 'PC' back.
    bool healing() const { return m_heal != nullptr; }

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
    void startHealIfLeftInPc();
    void tickHeal();

    PrinterCommands &m_commands;
    PrinterSearch *m_search;
    PrinterStateTexts m_texts = PrinterStateTexts::defaults();
    bool m_screenPrint = false;
    bool m_installer = false;
    bool m_transfer = false;
    int m_state = 0;
    bool m_attention = false;
    QString m_caption;
    QString m_journalPath;
    QString m_program;
    bool m_pcLooked = false; // the journal was asked about this stay in 'PC'
    CommandTransferPrinter m_printer{m_commands};
    std::unique_ptr<PrinterRecovery> m_heal;
    QString m_healedId;
    int m_healFound = 0;
};

} // namespace tamrix::link
