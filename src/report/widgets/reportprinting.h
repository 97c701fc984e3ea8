#pragma once
// The report commands of the main window: the group report (Ctrl+Q in the
// group view), the service report (Ctrl+Q with the service frame open) and
// the copy of a window (Ctrl+P in the main window and in every dialog).
//
// Each command sets the main window's printing flag (which pauses the status
// poll, and the printer link's poll) for as long as it runs.
// Whatever ends a print job - success, a failed page, an exception, a
// cancelled dialog - the busy window is closed, the main window is enabled
// again and the flag is cleared; a failure is shown.
#include "report/reportjob.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QPrinter;
class QWidget;

namespace tamrix {

class MainWindow;
class BusyMessageWindow;
class HelpMenu;
class PrinterLinkAccess;
class ReportDialog;

class ReportPrinting : public QObject {
    Q_OBJECT
public:
    explicit ReportPrinting(MainWindow &mainWindow);
    ~ReportPrinting() override;

    // The printer link, whose poll pauses while anything prints.
    void setPrinterLink(PrinterLinkAccess *link) { m_link = link; }
    // The help menu, whose info window the info page copies (without one,
    // the info page lists the program's info lines).
    void setHelpMenu(HelpMenu *help);

    // The three commands.
    void printGroupReport();
    void printServiceReport();
    void printWindowCopy(QWidget *window);
    // What Ctrl+Q does: the group report in the group view, the service
    // report with the service frame open, nothing otherwise (and nothing
    // while the main window is disabled).
    void printReport();

    // The print flag of the main window.
    bool isPrinting() const;

    // --- for tests ------------------------------------------------------------
    // Answers the print dialog: true prints with the printer as set up.
    using PrintDialogFunction = std::function<bool(QPrinter &printer, QWidget *parent)>;
    void setPrintDialog(PrintDialogFunction dialog) { m_printDialog = std::move(dialog); }
    // Answers the report dialog (shown modally without one).
    using ReportDialogFunction = std::function<bool(ReportDialog &dialog)>;
    void setReportDialog(ReportDialogFunction dialog) { m_reportDialog = std::move(dialog); }
    // Makes pages fail (see ReportDocument::setPageCheck).
    void setPageCheck(std::function<bool(int page)> check) { m_pageCheck = std::move(check); }
    // Called before each page, while the busy window shows.
    void setPageObserver(std::function<void()> observer) { m_pageObserver = std::move(observer); }
    // The pause after 100 % (500 ms).
    void setFinishPause(int ms) { m_finishPauseMs = ms; }
    BusyMessageWindow *busyWindow() const { return m_busy; }
    // The dialog of the last group report (created on first use).
    ReportDialog *reportDialog() const;

    // The language of the page texts: that of the language in force.
    static report::ReportLanguage language();
    // Title and right-hand heading of a copy of `window`.
    struct Headings {
        QString title;
        QString heading;
    };
    Headings headingsOf(QWidget *window) const;
    // A window's image; a window that is not showing is shown off-screen for
    // the moment of the copy.
    static QImage windowImage(QWidget *window);

private:
    using Job = std::function<report::ReportOutcome(report::ReportDocument &document, int copies,
                                                    const report::ReportProgress &progress)>;
    // The common frame of the commands: print dialog, busy window, the job,
    // 100 %, closing and the failure message. `tooLarge` is set by window
    // copies that did not fit.
    void runJob(const QString &documentTitle, const Job &job);
    report::PlannedPage windowPage(QWidget *window);
    report::PlannedPage infoPage();
    QWidget *infoWindow();
    void setPrinting(bool on);
    // The busy window with `text` on yellow, not modal; and its closing.
    void showProgress(const QString &text);
    void closeProgress();

    MainWindow &m_main;
    PrinterLinkAccess *m_link = nullptr;
    QPointer<HelpMenu> m_help;
    QPointer<ReportDialog> m_dialog;
    BusyMessageWindow *m_busy = nullptr;
    PrintDialogFunction m_printDialog;
    QString m_lastPrintFolder; // where "print to file" wrote last
    ReportDialogFunction m_reportDialog;
    std::function<bool(int)> m_pageCheck;
    std::function<void()> m_pageObserver;
    int m_finishPauseMs = 500;
    bool m_tooLarge = false;
    int m_printingDepth = 0;
};

// Puts the report commands into the main window: the menu entries and keys
// of the report and of the screen copy, and Ctrl+P of every dialog. `link`
// and `help` as for setPrinterLink() and setHelpMenu().
ReportPrinting *installReports(MainWindow &mainWindow, PrinterLinkAccess *link = nullptr, HelpMenu *help = nullptr);

} // namespace tamrix
