// The report commands in the application: the group report, the service
// report and window copies printed to PDF files, the print dialog answered
// by the test; what every ending leaves behind.
#include "../app_ui/mainwindow_fixture.h"

#include "widgets/appservices.h"
#include "widgets/basedialog.h"
#include "link/portcatalogue.h"
#include "link/seriallink.h"
#include "link/widgets/printerlinkui.h"
#include "app/widgets/busymessagewindow.h"
#include "report/widgets/reportdialog.h"
#include "report/widgets/reportprinting.h"
#include "service/widgets/serviceframe.h"
#include "service/widgets/serviceui.h"

#include "testutil.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace tamrix;
using testutil::run;

namespace {

// One tick of a timer's handler.
void tick(QTimer *timer)
{
    // Invoking the signal by name runs the connected handlers at once, whether or not the timer is
    // running or its interval has passed.
    QMetaObject::invokeMethod(timer, "timeout");
}

struct PdfFacts {
    // -1 means pdfinfo gave no "Pages:" line.
    int pages = -1;
    QString title;
    QString text;
    int images = 0;
};

PdfFacts readPdf(const QString &file)
{
    // With TAMRIX_SCREENSHOT_DIR set, each test's PDF is kept there.
    if (const QString dir = testutil::screenshotDir(); !dir.isEmpty()) {
        const QString name = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QFile::remove(dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        QFile::copy(file, dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    }
    PdfFacts f;
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}).out);
    const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    if (pages.hasMatch())
        f.pages = pages.captured(1).toInt();
    const auto title = QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption).match(info);
    if (title.hasMatch())
        f.title = title.captured(1).trimmed();
    f.text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}).out);
    // The two header lines of pdfimages -list are subtracted, leaving one count per image.
    f.images = static_cast<int>(
                   QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out)
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       .size())
               - 2;
    return f;
}

class ReportUi : public testing_ui::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Beeps of the busy window are silenced for the test and restored in TearDown.
        BusyMessageWindow::setBeeper([](BeepKind) {});
        start();
        for (int n = 1; n <= 8; ++n)
            fillText(window->printFrame(n), QStringLiteral("Ei %1").arg(n));
        reports = installReports(*window);
        // No pause after a finished job, so each command returns as soon as it has printed.
        reports->setFinishPause(0);
        // The print dialog is replaced: every call is counted, printAnswer false acts as a cancel,
        // and otherwise output goes to the PDF file with the chosen copy count.
        reports->setPrintDialog([this](QPrinter &printer, QWidget *) {
            ++printDialogs;
            if (!printAnswer)
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setCopyCount(copies);
            return true;
        });
        // Runs once per printed page; printingSeen stays true only if every page saw the job
        // printing, the busy window shown and the main window disabled.
        reports->setPageObserver([this] {
            // What holds while a page prints.
            ++pagesSeen;
            printingSeen = printingSeen && reports->isPrinting() && reports->busyWindow()->isVisible() && !window->isEnabled();
            // Ticking the status timer here lets the tests check that no status poll runs while a
            // page prints.
            tick(window->statusTimer());
        });
        // Counts status polls instead of sending them to a printer.
        window->setCommandHandler(MainCommand::StatusPoll, [this] { ++polls; });
        window->searchTimer()->stop(); // the printer counts as found: the poll runs
        window->show();
    }

    void TearDown() override
    {
        BusyMessageWindow::setBeeper({});
        MainWindowTest::TearDown();
    }

    // The state after any ending of a command.
    void expectIdle()
    {
        EXPECT_FALSE(reports->isPrinting());
        EXPECT_FALSE(reports->busyWindow()->isVisible());
        EXPECT_TRUE(window->isEnabled());
        const int before = polls;
        tick(window->statusTimer());
        EXPECT_EQ(polls, before + 1) << "the status poll runs again";
    }

    ReportPrinting *reports = nullptr;
    // Lies in the fixture's temporary directory, so each test starts without it.
    QString pdf = tmp.path() + QStringLiteral("/out.pdf");
    bool printAnswer = true;
    int copies = 1;
    int printDialogs = 0;
    int pagesSeen = 0;
    bool printingSeen = true;
    int polls = 0;
};

TEST_F(ReportUi, GroupReportWithTheSwitchesOfTheDialog)
{
    // The print texts box is always checked and cannot be changed; the date overlay is switched
    // off and the dialog accepted.
    reports->setReportDialog([](ReportDialog &d) {
        EXPECT_TRUE(d.printTextsBox()->isChecked());
        EXPECT_FALSE(d.printTextsBox()->isEnabled());
        d.dateBox()->setChecked(false);
        return true;
    });
    copies = 2;
    window->action(QStringLiteral("PrintRapport"))->trigger();

    const PdfFacts f = readPdf(pdf);
    EXPECT_EQ(f.title, QStringLiteral("Tamrix23_Data"));
    // Two copies of the print texts and the information page.
    EXPECT_EQ(f.pages, 4);
    EXPECT_EQ(f.text.count(QStringLiteral("Seite 1 von 2")), 2);
    EXPECT_EQ(f.text.count(QStringLiteral("Seite 2 von 2")), 2);
    EXPECT_TRUE(f.text.contains(QStringLiteral("Vorlauf:")));
    EXPECT_FALSE(f.text.contains(QStringLiteral("Wechsel:")));
    // Eight print text pictures in each of two copies.
    EXPECT_EQ(f.images, 16);
    EXPECT_EQ(pagesSeen, 4);
    EXPECT_TRUE(printingSeen);
    EXPECT_EQ(polls, 0) << "no poll while printing";
    expectIdle();
    EXPECT_TRUE(messages.empty());
}

TEST_F(ReportUi, ThePrinterLinksPollPausesWhilePrinting)
{
    // A serial link with an empty port catalogue, so no real port is opened.
    link::SerialLink serial([] { return link::PortCatalogue(QList<link::PortEntry>{}); });
    link::PrinterCommands commands(serial);
    PrinterLinkUi *ui = installPrinterLink(*window, &commands);
    reports->setPrinterLink(ui);
    ui->search().setActive(false);
    QList<bool> ticks;
    // Records whether the printer link's poll would run while a page prints: once, and paused.
    reports->setPageObserver([&] { ticks.append(ui->poll().tick()); });
    window->action(QStringLiteral("PrintScreen"))->trigger();
    EXPECT_EQ(ticks, QList<bool>{false});
    // After the job the poll runs again.
    EXPECT_TRUE(ui->poll().tick());
    delete ui;
}

TEST_F(ReportUi, CancelledDialogsPrintNothing)
{
    // A cancelled report dialog ends the command before the print dialog is asked.
    reports->setReportDialog([](ReportDialog &) { return false; });
    window->action(QStringLiteral("PrintRapport"))->trigger();
    EXPECT_EQ(printDialogs, 0);

    reports->setReportDialog([](ReportDialog &) { return true; });
    // The report dialog accepts but the print dialog declines: nothing is written and no page
    // prints.
    printAnswer = false;
    window->action(QStringLiteral("PrintRapport"))->trigger();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(pagesSeen, 0);
    expectIdle();
    EXPECT_TRUE(messages.empty());
}

TEST_F(ReportUi, AFailedPageShowsTheErrorAndLeavesNothingRunning)
{
    reports->setReportDialog([](ReportDialog &) { return true; });
    // Page 2 fails, so the job stops with one error message naming that page.
    reports->setPageCheck([](int page) { return page != 2; });
    window->action(QStringLiteral("PrintRapport"))->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Seite 2"))) << messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(pdf)) << "no half report";
    expectIdle();

    // A page that throws ends the same way.
    messages.clear();
    // A throwing check also ends in exactly one error message.
    reports->setPageCheck([](int) -> bool { throw std::runtime_error("broken"); });
    window->action(QStringLiteral("PrintRapport"))->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
    expectIdle();
}

TEST_F(ReportUi, CtrlPInTheReportDialogPrintsACopyOfIt)
{
    QString copyTitle;
    // Ctrl+P prints a copy of the dialog while the report command is still running; the lambda
    // reads that copy, then returns false so the report itself prints nothing and the file stays
    // the copy.
    reports->setReportDialog([&](ReportDialog &d) {
        d.show();
        QTest::keyClick(&d, Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(reports->isPrinting()) << "still inside the report command";
        copyTitle = readPdf(pdf).title;
        d.hide();
        return false;
    });
    window->action(QStringLiteral("PrintRapport"))->trigger();
    EXPECT_EQ(copyTitle, QStringLiteral("Corvex10"));
    const PdfFacts f = readPdf(pdf);
    EXPECT_EQ(f.pages, 1);
    EXPECT_TRUE(f.text.contains(QStringLiteral("Seite 1")));
    // A single page carries only its number, without a total.
    EXPECT_FALSE(f.text.contains(QStringLiteral("Seite 1 von")));
    EXPECT_TRUE(f.text.contains(QStringLiteral("Rapport drucken"))) << "the dialog's caption is the title";
    EXPECT_EQ(f.images, 1);
    expectIdle();
}

TEST_F(ReportUi, ScreenCopyOfTheMainWindowAndOfAHiddenWindow)
{
    window->action(QStringLiteral("PrintScreen"))->trigger();
    PdfFacts f = readPdf(pdf);
    EXPECT_EQ(f.title, QStringLiteral("Corvex10"));
    EXPECT_EQ(f.pages, 1);
    EXPECT_GE(f.text.count(QStringLiteral("Daten")), 2) << "heading and title of the group view";
    EXPECT_EQ(f.images, 1);

    // A window that is not showing is copied without being shown.
    BaseDialog hidden(window.get());
    hidden.setWindowTitle(QStringLiteral("Versteckt"));
    hidden.resize(300, 200);
    auto *label = new QLabel(QStringLiteral("Inhalt"), &hidden);
    label->move(20, 20);
    int shownOnScreen = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { shownOnScreen += hidden.isVisible() && !hidden.testAttribute(Qt::WA_DontShowOnScreen); });
    watch.start(0);
    AppServices::printWindowCopy(&hidden);
    EXPECT_EQ(shownOnScreen, 0);
    EXPECT_FALSE(hidden.isVisible());
    // The attribute used while copying is taken off again afterwards.
    EXPECT_FALSE(hidden.testAttribute(Qt::WA_DontShowOnScreen));
    f = readPdf(pdf);
    EXPECT_TRUE(f.text.contains(QStringLiteral("Versteckt")));
    EXPECT_EQ(f.images, 1);
    const QImage image = ReportPrinting::windowImage(&hidden);
    // The window's picture has the window's own size.
    EXPECT_EQ(image.size(), QSize(300, 200));
    expectIdle();
}

TEST_F(ReportUi, WindowsTheMainWindowNamesTakeItsHeading)
{
    struct Case {
        const char *objectName;
        QString heading;
    };
    // Object names the main window knows map to their headings; any other name gets "?". The title
    // is always the trimmed window title.
    const Case cases[] = {
        {"FormInfo", QStringLiteral("Info")},
        {"FormServiceModusTamrix20", QStringLiteral("Bedienungsmodus")},
        {"Form_FileDialog", QStringLiteral("Öffnen")},
        {"FormSonstwas", QStringLiteral("?")},
    };
    for (const Case &c : cases) {
        BaseDialog dialog(window.get());
        dialog.setObjectName(QLatin1String(c.objectName));
        dialog.setWindowTitle(QStringLiteral(" Titel "));
        const ReportPrinting::Headings h = reports->headingsOf(&dialog);
        EXPECT_EQ(h.heading, c.heading) << c.objectName;
        EXPECT_EQ(h.title, QStringLiteral("Titel")) << c.objectName;
    }
}

TEST_F(ReportUi, ServiceReportCopiesThreePagesAndTheInfoAndKeepsTheOpenPage)
{
    ServiceUi *serviceUi = installServiceFrame(*window);
    ServiceFrame &service = *serviceUi->frame();
    serviceUi->openFrame();
    ASSERT_TRUE(service.isVisible());
    // The open page before the report, which must be open again afterwards.
    service.setPage(ServiceFrame::ControllerPage);

    QList<int> shown;
    bool held = true;
    // Per printed page: which service page is shown, and whether the frame's reading stays held
    // throughout.
    reports->setPageObserver([&] {
        shown.append(service.pages()->currentIndex());
        held = held && service.machine().held();
    });
    auto *reportButton = service.findChild<QPushButton *>(QStringLiteral("BitBtn_Rapport"));
    ASSERT_TRUE(reportButton);
    reportButton->click();
    const PdfFacts f = readPdf(pdf);
    EXPECT_EQ(f.title, QStringLiteral("Tamrix23_Printer"));
    EXPECT_EQ(f.pages, 4);
    // Three copied pages plus the information page, each numbered against the total of 4.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(f.text.contains(QStringLiteral("Seite %1 von 4").arg(n))) << n;
    for (const char *page : {"Drucker -", "Drava++ -", "PC -"})
        EXPECT_TRUE(f.text.contains(QString::fromUtf8(page))) << page;
    EXPECT_TRUE(f.text.contains(QStringLiteral("Version: Tamrix " TAMRIX_VERSION)));
    EXPECT_TRUE(held) << "the service frame's reading pauses while printing";
    // The hold ends with the job.
    EXPECT_FALSE(service.machine().held());
    EXPECT_EQ(service.pages()->currentIndex(), int(ServiceFrame::ControllerPage)) << "the page that was open";
    EXPECT_TRUE(service.tabButton(ServiceFrame::ControllerPage)->isChecked());
    expectIdle();
}

TEST_F(ReportUi, ReportDialogDefaults)
{
    // Only the parameters box is switched off; the date and info options keep their defaults.
    ReportDialog d(window.get());
    EXPECT_TRUE(d.okButton()->isDefault());
    d.parametersBox()->setChecked(false);
    d.show();
    // The cancel button gets the focus on show, even though OK is the default button.
    EXPECT_EQ(d.focusWidget(), d.cancelButton());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Rapport drucken"));
    const report::GroupReportOptions o = d.options();
    EXPECT_FALSE(o.parameters);
    EXPECT_TRUE(o.date);
    EXPECT_TRUE(o.info);
}

} // namespace
