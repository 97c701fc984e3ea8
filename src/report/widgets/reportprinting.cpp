/*
 * Runs the report commands (group report, service report and window copy), each as a print job
 * through the shared runJob. A command holds the printing flag for its whole life through
 * PrintingFlag. It builds its planned pages first, so window images are grabbed before the print
 * dialog opens. runJob then asks for the printer, prints with progress in the busy window and
 * reports a failure or an oversized copy. The flag is counted so that nested commands keep it set,
 * and it also pauses the printer link and the service frame. installReports creates the object and
 * connects it to the main window's commands.
 */
#include "report/widgets/reportprinting.h"

#include "model/colors.h"
#include "widgets/appservices.h"
#include "app/widgets/busymessagewindow.h"
#include "app/widgets/helpmenu.h"
#include "app/widgets/infowindow.h"
#include "app/widgets/mainwindow.h"
#include "lang/languagechoice.h"
#include "widgets/printerlinkaccess.h"
#include "widgets/servicepages.h"
#include "widgets/messages.h"
#include "lang/textregistry.h"
#include "report/widgets/reportdialog.h"
#include "report/windowcopy.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace tamrix {

namespace {

const QString kReportTextKey = QStringLiteral("FormRapport->");

// Null unless the service frame exists, is a ServicePages and is visible; callers take null to
// mean there is no service report to print.
ServicePages *shownServiceFrame(MainWindow &main)
{
    QWidget *frame = main.workFrame(WorkFrameKind::Service);
    auto *pages = dynamic_cast<ServicePages *>(frame);
    return pages && frame->isVisible() ? pages : nullptr;
}

void pauseBeforeClosing(int ms)
{
    if (ms <= 0)
        return;
    // A local event loop waits out the pause while painting continues; user input is held back, so
    // nothing can be clicked before the busy window closes.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool systemPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

ReportPrinting::ReportPrinting(MainWindow &mainWindow)
    : QObject(&mainWindow)
    , m_main(mainWindow)
{
    // The busy window is parented to the main window, which also owns this object.
    m_busy = new BusyMessageWindow(&mainWindow);
}

ReportPrinting::~ReportPrinting() = default;

void ReportPrinting::setHelpMenu(HelpMenu *help)
{
    m_help = help;
}

ReportDialog *ReportPrinting::reportDialog() const
{
    return m_dialog.data();
}

bool ReportPrinting::isPrinting() const
{
    return m_main.isReportPrinting();
}

// The info window of the help menu, filled in the language in force.
QWidget *ReportPrinting::infoWindow()
{
    if (!m_help)
        return nullptr;
    // The texts are refreshed first, so a copy of the window shows the language now in force.
    InfoWindow *info = m_help->infoWindow();
    info->refreshTexts();
    return info;
}

void ReportPrinting::setPrinting(bool on)
{
    // Commands nest (Ctrl+P in the report dialog): the flag stays set until
    // the outermost one ends.
    m_printingDepth = std::max(0, m_printingDepth + (on ? 1 : -1));
    // The depth is clamped at zero, so an extra "off" cannot make it negative. Two nested commands
    // give depth 2; the inner one ending leaves 1, and the flag stays set.
    m_main.setReportPrinting(m_printingDepth > 0);
    if (m_link)
        m_link->setScreenPrintRunning(m_printingDepth > 0);
    // The service frame's reading pauses as well.
    if (auto *service = dynamic_cast<ServicePages *>(m_main.workFrame(WorkFrameKind::Service)))
        service->hold(m_printingDepth > 0);
}

void ReportPrinting::showProgress(const QString &text)
{
    m_busy->showMessage(QStringLiteral("Tamrix"), text, false, colors::yellow);
    // Pending non-input events are run, so the new percentage paints while printing blocks the
    // event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReportPrinting::closeProgress()
{
    // Closes only when either check says it shows, so a second call does nothing.
    if (m_busy->isShowing() || m_busy->isVisible())
        m_busy->close();
}

report::ReportLanguage ReportPrinting::language()
{
    // Maps the UI language onto the report language; anything other than German or French becomes
    // English.
    switch (currentUiLanguage()) {
    case UiLanguage::German: return report::ReportLanguage::German;
    case UiLanguage::French: return report::ReportLanguage::French;
    case UiLanguage::English: break;
    }
    return report::ReportLanguage::English;
}

ReportPrinting::Headings ReportPrinting::headingsOf(QWidget *window) const
{
    const QString data = report::dataHeading(language());
    // For the main window, group view gives the data heading twice. With the service frame
    // showing, the first part becomes the current page caption, " - " and the frame heading, with
    // '&' mnemonic marks stripped from the caption.
    if (window == &m_main) {
        if (m_main.isGroupView())
            return {data, data};
        const QString frameHeading = m_main.workFrameHeading();
        if (ServicePages *service = shownServiceFrame(m_main)) {
            const QString page = service->pageCaption(service->currentPage()).remove(QLatin1Char('&'));
            return {page + QStringLiteral(" - ") + frameHeading, frameHeading};
        }
        return {frameHeading, frameHeading};
    }
    // Windows that the main window names by one of its menu entries or by
    // its "Öffnen" button.
    QString heading = QStringLiteral("?");
    // Other windows keep "?" unless their object name is one of the three for which the main
    // window has a menu entry or button text; '&' marks are removed from that text.
    const QString name = window->objectName();
    if (name == QLatin1String("FormInfo"))
        heading = m_main.menuEntryText(MainCommand::Info);
    else if (name == QLatin1String("FormServiceModusTamrix20"))
        heading = m_main.menuEntryText(MainCommand::OperatingMode);
    else if (name == QLatin1String("Form_FileDialog"))
        heading = m_main.openButtonText();
    return {window->windowTitle().trimmed(), heading.remove(QLatin1Char('&'))};
}

QImage ReportPrinting::windowImage(QWidget *window)
{
    // A visible window is grabbed exactly as it stands on screen.
    if (window->isVisible())
        return window->grab().toImage();
    // Not showing: shown off-screen for the copy, never as a modal window.
    const bool offScreen = window->testAttribute(Qt::WA_DontShowOnScreen);
    // WA_DontShowOnScreen lets show() lay out and paint the window for grab() without it
    // appearing. The earlier value is restored afterwards, so the window keeps its own setting.
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    window->show();
    const QImage image = window->grab().toImage();
    window->hide();
    window->setAttribute(Qt::WA_DontShowOnScreen, offScreen);
    return image;
}

report::PlannedPage ReportPrinting::windowPage(QWidget *window)
{
    const Headings h = headingsOf(window);
    const QImage image = windowImage(window);
    // The image and title are captured by value, so the page prints the window as it was at
    // planning time. this is captured too, because the draw sets m_tooLarge during printing for
    // runJob to read afterwards. A null grab returns false, which marks the page as failed.
    return report::PlannedPage{h.heading, [this, image, title = h.title](QPainter &p, const report::PageGeometry &g) {
                                   const report::WindowCopyFit fit = report::fitWindowCopy(g, image.size());
                                   if (fit.tooLarge)
                                       m_tooLarge = true;
                                   report::drawWindowImagePage(p, g, title, fit, image);
                                   return !image.isNull();
                               }};
}

report::PlannedPage ReportPrinting::infoPage()
{
    if (QWidget *info = infoWindow())
        return windowPage(info);
    // Without a help menu, the information page is drawn from the version lines instead of a copy
    // of the info window.
    return report::infoTextPage(QStringLiteral("Info"), QStringLiteral("Info"), report::programInfoLines());
}

void ReportPrinting::runJob(const QString &documentTitle, const Job &job)
{
    const report::ReportLanguage lang = language();
    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode makes the device coordinates span the whole paper, which the page geometry
    // assumes.
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCreator(QStringLiteral("Tamrix"));
    // The system dialog suggests a PDF file named after the document in the
    // current folder: the group's name in the folder last printed to (or
    // DATA); the job keeps its own title.
    const report::PrintFileSuggestion suggestion =
        report::printFileSuggestion(m_main.groupPath(), m_main.folder(Folder::Data), m_lastPrintFolder);
    printer.setDocName(suggestion.name);
    const QString workingFolder = QDir::currentPath();
    // The current folder is switched only while the dialog is open, so its file suggestion starts
    // there; it is restored whether or not the dialog is accepted.
    QDir::setCurrent(suggestion.folder);
    const bool accepted = m_printDialog ? m_printDialog(printer, &m_main) : systemPrintDialog(printer, &m_main);
    QDir::setCurrent(workingFolder);
    if (!accepted)
        return;
    // Only PDF output with a file name updates the remembered folder.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        m_lastPrintFolder = QFileInfo(printer.outputFileName()).absolutePath();
    // Full page, orientation and name are set again after the dialog, which may have changed them;
    // the document now takes the job title, since the suggestion only served to name the file.
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(documentTitle);
    int copies = 1;
    // When the printer cannot make copies itself, the job prints the pages that many times and the
    // printer is set to one copy, so nothing is multiplied twice. A request for 3 copies gives
    // copies = 3 and copyCount 1.
    if (!printer.supportsMultipleCopies()) {
        copies = std::max(1, printer.copyCount());
        printer.setCopyCount(1);
    }

    // Reset for each job, because the window-copy pages set it while they are drawn.
    m_tooLarge = false;
    report::ReportOutcome outcome;
    bool thrown = false;
    showProgress(report::progressText(lang));
    // Any exception from creating the document or printing is caught here, so the progress window
    // still closes below.
    try {
        report::ReportDocument document(printer);
        document.setPageCheck(m_pageCheck);
        document.setAbort([&printer] { printer.abort(); });
        // After each progress update, the optional page observer is also called.
        outcome = job(document, copies, [this, lang](int percent) {
            showProgress(report::progressText(lang, percent));
            if (m_pageObserver)
                m_pageObserver();
        });
    } catch (...) {
        thrown = true;
        outcome.ok = false;
    }
    // Only a successful job shows 100 % and then holds for m_finishPauseMs before the window
    // closes.
    if (outcome.ok) {
        showProgress(report::progressText(lang, 100));
        pauseBeforeClosing(m_finishPauseMs);
    }
    closeProgress();

    if (!outcome.ok) {
        // A half-written file is no report.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        // A page number is shown only when the job itself reported a failed page; an exception or
        // a failure at the start gets the general start message.
        const QString message = outcome.failedPage > 0 && !thrown
                                    ? tx(kReportTextKey + QStringLiteral("AnsiString_Fehler")).arg(outcome.failedPage)
                                    : tx(kReportTextKey + QStringLiteral("AnsiString_FehlerStart"));
        showMessage(&m_main, MsgIcon::Error, message);
    } else if (m_tooLarge) {
        showMessage(&m_main, MsgIcon::Error, tx(kReportTextKey + QStringLiteral("AnsiString_ErrorSize")));
    }
}

namespace {
// Sets the printing flag for the life of a command.
class PrintingFlag {
public:
    // Turns the flag on when constructed and off when destroyed, so every return and exception
    // path of a command clears it exactly once. Copying is deleted to keep "on" and "off" paired.
    explicit PrintingFlag(std::function<void(bool)> set)
        : m_set(std::move(set))
    {
        m_set(true);
    }
    ~PrintingFlag() { m_set(false); }
    PrintingFlag(const PrintingFlag &) = delete;
    PrintingFlag &operator=(const PrintingFlag &) = delete;

private:
    std::function<void(bool)> m_set;
};
} // namespace

void ReportPrinting::printGroupReport()
{
    PrintingFlag flag([this](bool on) { setPrinting(on); });
    try {
        // Created once and kept, so the ticks carry over between reports.
        if (!m_dialog)
            m_dialog = new ReportDialog(&m_main);
        // When m_reportDialog is set, it decides instead of exec().
        const bool ok = m_reportDialog ? m_reportDialog(*m_dialog) : m_dialog->exec() == QDialog::Accepted;
        if (!ok)
            return;
        report::GroupReportJob job;
        job.group = &m_main.group();
        job.options = m_dialog->options();
        job.labels = report::currentOverlayLabels();
        job.language = language();
        // The info page is grabbed now, before the print dialog opens.
        if (job.options.info)
            job.infoPage = infoPage();
        // job is captured by reference, which holds because runJob calls the lambda before
        // returning. The print time is read only when printing starts, after the dialog.
        runJob(QString::fromLatin1(report::kGroupReportTitle),
               [&job](report::ReportDocument &document, int copies, const report::ReportProgress &progress) {
                   return report::printGroupReport(document, job, copies, QDateTime::currentDateTime(), progress);
               });
    } catch (...) {
        // Reached by exceptions raised outside runJob's own catch, such as while creating the
        // dialog or grabbing the info page.
        closeProgress();
        showMessage(&m_main, MsgIcon::Error, tx(kReportTextKey + QStringLiteral("AnsiString_FehlerStart")));
    }
}

void ReportPrinting::printServiceReport()
{
    ServicePages *service = shownServiceFrame(m_main);
    if (!service)
        return;
    PrintingFlag flag([this](bool on) { setPrinting(on); });
    // The open page is remembered, because each report page is shown in turn so that the main
    // window can be copied.
    const int openPage = service->currentPage();
    try {
        // The three printer pages as the main window shows them, then the
        // info window.
        QList<report::PlannedPage> plannedPages;
        for (int page : service->reportPages()) {
            service->showPageOnly(page);
            // Repainting before the grab makes the copy show the page just switched to.
            m_main.repaint();
            plannedPages.append(windowPage(&m_main));
        }
        // Restored before the print dialog opens, and once more after the try, so an exception
        // while planning still leaves the user's page showing.
        service->showPageOnly(openPage);
        plannedPages.append(infoPage());
        const report::ReportLanguage lang = language();
        runJob(QString::fromLatin1(report::kServiceReportTitle),
               [&](report::ReportDocument &document, int copies, const report::ReportProgress &progress) {
                   return report::printPages(document, plannedPages, copies, lang, QDateTime::currentDateTime(), progress);
               });
    } catch (...) {
        closeProgress();
        showMessage(&m_main, MsgIcon::Error, tx(kReportTextKey + QStringLiteral("AnsiString_FehlerStart")));
    }
    service->showPageOnly(openPage);
}

void ReportPrinting::printWindowCopy(QWidget *window)
{
    // A null window means the main window.
    if (!window)
        window = &m_main;
    PrintingFlag flag([this](bool on) { setPrinting(on); });
    try {
        const QList<report::PlannedPage> plannedPages{windowPage(window)};
        const report::ReportLanguage lang = language();
        runJob(QString::fromLatin1(report::kWindowCopyTitle),
               [&](report::ReportDocument &document, int copies, const report::ReportProgress &progress) {
                   return report::printPages(document, plannedPages, copies, lang, QDateTime::currentDateTime(), progress);
               });
    } catch (...) {
        closeProgress();
        showMessage(&m_main, MsgIcon::Error, tx(kReportTextKey + QStringLiteral("AnsiString_FehlerStart")));
    }
}

void ReportPrinting::printReport()
{
    // A disabled main window ignores the report command; otherwise group view prints the group
    // report, and any other view the service report.
    if (!m_main.isEnabled())
        return;
    if (m_main.isGroupView()) {
        printGroupReport();
        return;
    }
    printServiceReport();
}

ReportPrinting *installReports(MainWindow &mainWindow, PrinterLinkAccess *link, HelpMenu *help)
{
    auto *reports = new ReportPrinting(mainWindow);
    reports->setPrinterLink(link);
    reports->setHelpMenu(help);
    // The handlers keep the raw pointer; the object is a child of the main window, so it lives as
    // long as the window that calls them.
    mainWindow.setCommandHandler(MainCommand::Report, [reports] { reports->printReport(); });
    mainWindow.setCommandHandler(MainCommand::ServiceReport, [reports] { reports->printServiceReport(); });
    mainWindow.setCommandHandler(MainCommand::ScreenPrint, [reports] { reports->printWindowCopy(nullptr); });
    // Any window can be copied through AppServices; a null window falls back to the main window in
    // printWindowCopy.
    AppServices::setWindowPrinter([reports](QWidget *window) { reports->printWindowCopy(window); });
    return reports;
}

} // namespace tamrix
