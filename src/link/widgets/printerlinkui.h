#pragma once
// The printer link in the main window: runs the search thread
// PrinterSearchThread while the main window's search timer is enabled, turns
// its "found" into the green link indicator and the port hint on the
// user-interface thread, runs the status poll on each status-timer tick
// (caption, attention flag, printer state, link-quality label, hand-back to
// the search), and installs the printer frame and the group window with
// the four transfer commands.
//
// installPrinterLink() creates it as a child of the main window; the search
// thread stops (and closes the port) when the main window is destroyed.
#include "link/printercommands.h"
#include "link/printersearch.h"
#include "link/commandtransferprinter.h"
#include "link/statuspoll.h"
#include "widgets/printerlinkaccess.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

namespace tamrix {

class MainWindow;
class PrinterFrame;
class ReadGroupWindow;

class PrinterLinkUi : public QObject, public PrinterLinkAccess {
    Q_OBJECT
public:
    // Creates the search thread (running, idle until the search timer is
    // enabled), the printer frame and the group window, and hands the
    // commands StartSearch, StatusPoll and the four transfers to `main`.
    PrinterLinkUi(MainWindow &main, link::PrinterCommands &commands);
    ~PrinterLinkUi() override;

    link::PrinterCommands &commands() override { return m_commands; }
    link::PrinterSearch &search() { return *m_search; }
    link::StatusPoll &poll() { return *m_poll; }
    link::PrinterSearchThread &thread() { return *m_thread; }
    PrinterFrame *frame() const { return m_frame; }
    ReadGroupWindow *groupWindow() const { return m_groupWindow; }

    // The link indicator is green: the printer was found and the search is off.
    bool linkIndicatorGreen() const override;

    // Starts the printer search: the search timer (100 ms) and the thread.
    void startSearch();

    // Pauses of the poll: a screen print or report runs, the firmware
    // installer installs.
    void setScreenPrintRunning(bool running) override { m_poll->setScreenPrintRunning(running); }
    void setInstallerBusy(bool busy) override { m_poll->setInstallerBusy(busy); }
    void setWantedPortKinds(bool cablePorts, bool bluetoothPorts) override
    {
        m_search->setWantedKinds(cablePorts, bluetoothPorts);
    }
    void setNetworkPrinters(const QList<NetworkPrinter> &printers, bool wanted) override
    {
        m_search->setNetworkPrinters(printers, wanted);
    }
    QString foundPrinterText() const override;

    // One status-timer tick (the main window calls it while polling is allowed).
    void pollStatus();

private:
    void found(int portNumber);
    void applyTexts();

    MainWindow &m_main;
    link::PrinterCommands &m_commands;
    std::unique_ptr<link::PrinterSearch> m_search;
    std::unique_ptr<link::PrinterSearchThread> m_thread;
    std::unique_ptr<link::StatusPoll> m_poll;
    std::unique_ptr<CommandTransferPrinter> m_transferPrinter;
    PrinterFrame *m_frame = nullptr;
    ReadGroupWindow *m_groupWindow = nullptr;
    std::atomic<bool> m_stopping{false};
    QStringList m_deniedPorts; // ports the search may not open, for the indicator's hint
    QString m_foundText;       // the printer found, as the hint names it
};

// Creates the printer link of the main window on `commands` (the process's
// command set by default).
PrinterLinkUi *installPrinterLink(MainWindow &main, link::PrinterCommands *commands = nullptr);

} // namespace tamrix
