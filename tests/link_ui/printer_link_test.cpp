// The printer link of the application against simulated printers: search,
// status caption and attention, transfers through the printer frame, the
// transfer guard and the hand-back to the search.
#include "printer_fixture.h"

#include "link/transferjournal.h"
#include "base/settingsfile.h"

#include "model/datetext.h"
#include "app/widgets/groupcommands.h"
#include "model/groupfile.h"
#include "model/objectdraw.h"
#include "widgets/printelement.h"
#include "widgets/printframe.h"
#include "ser2netprocess.h"
#include "testutil.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace tamrix::printer_ui {

namespace {
const char *const kStop = "Drucker im Zustand 'Stop']";
const QString kDownloadDone = QStringLiteral("Download erfolgreich beendet.");
const QString kDownloadFailed = QStringLiteral("Download war nicht erfolgreich.");
const QString kUploadDone = QStringLiteral("Upload erfolgreich beendet.");
const QString kDateDiffers = QStringLiteral("Datum und Zeit von Computer und Drucker stimmen nicht überein.");

// Gives print text `number` a small picture so that its slot differs.
void fillPicture(MainWindow &w, int number, int bars)
{
    QImage img(80, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int b = 0; b < bars; ++b)
        for (int y = 0; y < 30; ++y)
            img.setPixelColor(4 + b * 8, y, Qt::black);
    PrintFrame *f = w.printFrame(number);
    PrintObject *o = f->text().insertObject(kKindGraphic, 20, 10);
    o->setPicture(img);
    f->text().setMode(0);
    f->syncFromText();
}

bool allSlotsFilled(SimProcess &sim)
{
    const QJsonArray empty = sim.status().value(QStringLiteral("slotEmpty")).toArray();
    if (empty.size() != 8)
        return false;
    for (const QJsonValue &v : empty)
        if (v.toBool())
            return false;
    return true;
}
} // namespace

TEST_F(PrinterUiTest, StartupFindsPrinterAndPollsItsState)
{
    SimProcess &sim = addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    EXPECT_TRUE(indicatorGreen());
    EXPECT_FALSE(w.searchTimer()->isActive());
    EXPECT_EQ(portHint(), QStringLiteral("COM3"));
    EXPECT_EQ(w.printerState(), 3);
    EXPECT_FALSE(w.flashFlag());
    EXPECT_TRUE(waitFor([&] { return w.linkQualityLabel()->text() == QStringLiteral("100%"); }, 3000));

    // Error state 12: its error number in the caption, and the window flashes
    // once per date-timer tick.
    sim.command(QStringLiteral("state 12"));
    ASSERT_TRUE(waitForCaption(caption("Drucker im Zustand 'Fehler' - E21]")));
    EXPECT_TRUE(w.flashFlag());
    const int flashes = flashCount();
    EXPECT_TRUE(waitFor([&] { return flashCount() >= flashes + 2; }, 5000));

    sim.command(QStringLiteral("state 3"));
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    EXPECT_FALSE(w.flashFlag());
}

// A port the user may not open: the red indicator's hint names it and the
// group dialout; once the port may be opened the printer is found.
TEST_F(PrinterUiTest, APortWithoutPermissionIsNamedInTheIndicatorHint)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open every port";
    SimProcess &sim = addPrinter(3);
    const QByteArray device = QFile::encodeName(sim.device());
    ASSERT_EQ(::chmod(device.constData(), 0), 0);
    MainWindow &w = start();
    ASSERT_TRUE(waitFor([&] { return portHint().contains(QStringLiteral("dialout")); })) << portHint().toStdString();
    EXPECT_TRUE(portHint().contains(sim.device()));
    EXPECT_TRUE(w.searchTimer()->isActive());
    EXPECT_FALSE(indicatorGreen());

    ::chmod(device.constData(), 0600);
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    EXPECT_EQ(portHint(), QStringLiteral("COM3"));
}

TEST_F(PrinterUiTest, GroupGoesToThePrinterAndComesBack)
{
    SimProcess &sim = addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    for (int n = 1; n <= 8; ++n)
        fillPicture(w, n, n);

    // With TAMRIX_SCREENSHOT_DIR the printer frame during the download and
    // the group window after the upload are saved for a look by eye.
    const QString shots = testutil::screenshotDir();
    bool shotTaken = false;
    int maxProgress = 0;
    // Beside the progress bar: the print text being sent, "n / 8".
    QSet<QString> positionsSeen;
    auto checkPosition = [&] {
        if (!ui->frame()->isTransferRunning())
            return;
        const QLabel *position = ui->frame()->groupPositionLabel();
        EXPECT_TRUE(position->isVisible());
        EXPECT_EQ(position->text(), QStringLiteral("%1 / 8").arg(w.currentNumber()));
        positionsSeen.insert(position->text());
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        checkPosition();
        maxProgress = std::max(maxProgress, ui->frame()->progressBar()->value());
        if (!shots.isEmpty() && !shotTaken && ui->frame()->isTransferRunning() && w.currentNumber() == 3 && ui->frame()->progressBar()->value() > 1500) {
            shotTaken = true;
            w.grab().save(shots + QStringLiteral("/printer_frame_download.png"));
        }
        if (ui->frame()->isTransferRunning()) {
            EXPECT_FALSE(ui->frame()->okButton()->isEnabled());
            EXPECT_FALSE(w.isGroupView());
        }
    });
    watch.start(20);
    QTest::keyClick(&w, Qt::Key_F5);
    ASSERT_TRUE(waitForMessage(kDownloadDone, 120000));
    watch.stop();
    EXPECT_GT(maxProgress, 0);
    EXPECT_GE(positionsSeen.size(), 3) << "the position follows the print text sent";
    EXPECT_TRUE(positionsSeen.contains(QStringLiteral("8 / 8")));
    EXPECT_TRUE(w.isGroupView()) << "a successful download closes the printer frame";
    EXPECT_TRUE(allSlotsFilled(sim));
    EXPECT_EQ(sim.stats().value(QStringLiteral("writesOutsidePc")).toInt(), 0);
    // The group window shows what was sent.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(ui->groupWindow()->printFrame(n)->text().objectCount(), 1) << n;
    // The printer is back in state 3 and polled again.
    ASSERT_TRUE(waitForCaption(caption(kStop)));

    // F6 reads all eight slots back into the group window, shown modally.
    for (int n = 1; n <= 8; ++n)
        ui->groupWindow()->printFrame(n)->clear();
    bool shown = false;
    std::array<int, 8> objects{};
    std::array<int, 8> lengths{};
    std::array<QString, 8> titles{};
    QString printerFrameTitle;
    ui->frame()->beforeGroupWindow = [&](ReadGroupWindow *g) {
        shown = true;
        printerFrameTitle = ui->frame()->printFrame()->overlayValue(QStringLiteral("Panel_ShowParameterTitel"));
        for (int n = 1; n <= 8; ++n) {
            objects[size_t(n - 1)] = g->printFrame(n)->text().objectCount();
            lengths[size_t(n - 1)] = g->printFrame(n)->parameters().printLength;
            titles[size_t(n - 1)] = g->printFrame(n)->overlayValue(QStringLiteral("Panel_ShowParameterTitel"));
        }
        QTimer::singleShot(shots.isEmpty() ? 50 : 500, g, [g, shots] {
            if (!shots.isEmpty())
                g->grab().save(shots + QStringLiteral("/group_window_upload.png"));
            QTest::keyClick(g, Qt::Key_Escape);
        });
    };
    messages.clear();
    positionsSeen.clear();
    QTimer watchUpload;
    QObject::connect(&watchUpload, &QTimer::timeout, checkPosition);
    watchUpload.start(20);
    QTest::keyClick(&w, Qt::Key_F6);
    ASSERT_TRUE(waitFor([&] { return shown && w.isGroupView(); }, 120000));
    watchUpload.stop();
    EXPECT_GE(positionsSeen.size(), 3) << "the position follows the print text read";
    EXPECT_TRUE(positionsSeen.contains(QStringLiteral("8 / 8")));
    EXPECT_TRUE(sawMessage(kUploadDone));
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(objects[size_t(n - 1)], 1) << "one picture per slot, " << n;
        EXPECT_EQ(lengths[size_t(n - 1)], 42) << n;
        EXPECT_EQ(titles[size_t(n - 1)], QStringLiteral("Parameter X  (Gesamtlänge 42 mm)")) << n;
    }
    EXPECT_EQ(printerFrameTitle, QStringLiteral("Parameter X  (Gesamtlänge 42 mm)"))
        << "the title of the last print text read, not the \"?\" shown while reading it";
    // The picture read back holds the bars that were sent (one column each).
    const QImage back = ui->groupWindow()->printFrame(3)->text().object(0)->picture;
    int dark = 0;
    for (int x = 0; x < back.width(); ++x)
        if (qGray(back.pixel(x, 25)) < 128)
            ++dark;
    EXPECT_EQ(dark, 3);
}

TEST_F(PrinterUiTest, SingleUploadShowsTheSlotInThePrinterFrame)
{
    SimProcess &sim = addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    fillPicture(w, 1, 4);
    w.printFrame(1)->text().setParameters(PrintParameters{.copies = 2, .orientation = 1, .printLength = 30});
    w.transferCommand(MainCommand::TextToPrinter);
    ASSERT_TRUE(waitForMessage(kDownloadDone));
    ASSERT_TRUE(w.isGroupView());

    // An empty slot: success, the frame stays open and empty, parameters unknown.
    PrinterFrame *frame = ui->frame();
    w.setCurrentPrintFrame(2);
    messages.clear();
    w.transferCommand(MainCommand::TextFromPrinter);
    ASSERT_TRUE(waitForMessage(kUploadDone));
    EXPECT_FALSE(w.isGroupView());
    EXPECT_FALSE(frame->groupPositionLabel()->isVisible()) << "a single transfer has no group position";
    EXPECT_EQ(frame->printFrame()->text().objectCount(), 0);
    EXPECT_EQ(frame->parameterEdit(QStringLiteral("Anzahl"))->text(), QStringLiteral("?"));
    EXPECT_TRUE(frame->okButton()->isEnabled());
    EXPECT_TRUE(frame->actionButton(PrinterFrame::Transfer::Upload)->isEnabled());
    EXPECT_FALSE(frame->actionButton(PrinterFrame::Transfer::Download)->isEnabled());
    QTest::mouseClick(frame->okButton(), Qt::LeftButton);
    EXPECT_TRUE(w.isGroupView());

    // The slot written before, read with a printer whose date differs: the
    // success message, then the warning; the print text is shown all the same.
    sim.command(QStringLiteral("clock-offset -172800"));
    w.setCurrentPrintFrame(1);
    messages.clear();
    w.transferCommand(MainCommand::TextFromPrinter);
    ASSERT_TRUE(waitForMessage(kDateDiffers));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, kUploadDone);
    EXPECT_EQ(messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(frame->printFrame()->text().objectCount(), 1);
    EXPECT_EQ(frame->printFrame()->numberCaption(), QStringLiteral("1"));
    EXPECT_EQ(frame->parameterEdit(QStringLiteral("Anzahl"))->text(), QStringLiteral("2"));
    EXPECT_EQ(frame->parameterEdit(QStringLiteral("DrucktextLaenge"))->text(), QStringLiteral("30"));
    EXPECT_EQ(frame->parameterGroup()->title(), QStringLiteral("X (Gesamtlänge 70 mm)"));
    // The print frame's own title names the total of the values read, not
    // the "?" shown while they were on the way.
    EXPECT_EQ(frame->printFrame()->overlayValue(QStringLiteral("Panel_ShowParameterTitel")),
              QStringLiteral("Parameter X  (Gesamtlänge 70 mm)"));
    EXPECT_EQ(frame->printFrame()->parameters().orientation, 1);
    QTest::mouseClick(frame->okButton(), Qt::LeftButton);
    EXPECT_TRUE(w.isGroupView());
}

TEST_F(PrinterUiTest, ViewButtonsSwitchThePrinterFrameOverTheTextReadBackAndKeepItsDateValues)
{
    addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    fillPicture(w, 1, 5);
    PrintObject *date = w.printFrame(1)->text().insertObject(kKindDate, 300, 10);
    date->dateFormat = 1;
    date->dateOffset = 3;
    updateDateText(*date);
    drawObject(*date);
    w.printFrame(1)->text().setParameters(PrintParameters{.copies = 2, .printLength = 30});
    w.printFrame(1)->syncFromText();
    w.transferCommand(MainCommand::TextToPrinter);
    ASSERT_TRUE(waitForMessage(kDownloadDone));

    // A single read-back: the frame stays open with the print text read,
    // under the parameter overlay first.
    messages.clear();
    w.transferCommand(MainCommand::TextFromPrinter);
    ASSERT_TRUE(waitForMessage(kUploadDone));
    PrintFrame *read = ui->frame()->printFrame();
    QToolButton *param = w.button(QStringLiteral("SpeedButton_ShowParameterX"));
    QToolButton *dateButton = w.button(QStringLiteral("SpeedButton_ShowDatum"));
    const QString shots = qEnvironmentVariable("TAMRIX_SCREENSHOT_DIR");
    auto keep = [&](const char *name) {
        if (!shots.isEmpty())
            w.grab().save(shots + QLatin1Char('/') + QLatin1String(name));
    };
    EXPECT_TRUE(param->isChecked());
    EXPECT_TRUE(read->parameterOverlay()->isVisible());
    EXPECT_EQ(read->overlayValue(QStringLiteral("Panel_ShowParameterTitel")),
              QStringLiteral("Parameter X  (Gesamtlänge 70 mm)"));
    keep("printer_frame_read_parameters.png");

    // The date overlay names the date values read: the picture read holds
    // no date object, and switching must not put "-" in their place.
    QTest::mouseClick(dateButton, Qt::LeftButton);
    EXPECT_FALSE(param->isChecked());
    EXPECT_TRUE(read->dateOverlay()->isVisible());
    EXPECT_FALSE(read->parameterOverlay()->isVisible());
    EXPECT_EQ(read->overlayValue(QStringLiteral("Label_FormatWert")), dateFormatEntry(1));
    EXPECT_EQ(read->overlayValue(QStringLiteral("Label_DatierungWert")), QStringLiteral("3 Tage"));
    keep("printer_frame_read_date.png");

    // All buttons up: the picture read, as the printer prints it.
    QTest::mouseClick(dateButton, Qt::LeftButton);
    EXPECT_FALSE(read->dateOverlay()->isVisible());
    EXPECT_FALSE(read->parameterOverlay()->isVisible());
    ASSERT_EQ(read->text().objectCount(), 1);
    EXPECT_TRUE(read->elements().front()->isVisible());
    keep("printer_frame_read_picture.png");

    // And back: the values are still those read.
    QTest::mouseClick(param, Qt::LeftButton);
    EXPECT_TRUE(read->parameterOverlay()->isVisible());
    EXPECT_EQ(read->overlayValue(QStringLiteral("Label_AnzahlWert")), QStringLiteral("2"));
    QTest::mouseClick(dateButton, Qt::LeftButton);
    EXPECT_EQ(read->overlayValue(QStringLiteral("Label_DatierungWert")), QStringLiteral("3 Tage"));
    QTest::mouseClick(ui->frame()->okButton(), Qt::LeftButton);
    EXPECT_TRUE(w.isGroupView());
}

TEST_F(PrinterUiTest, GroupWindowOpensWhollyOnTheScreenAndItsButtonClosesIt)
{
    MainWindow &w = start();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window pushed towards the bottom right corner: centred on it,
    // the group window would reach beyond the screen.
    w.move(avail.right() - 300, avail.bottom() - 200);
    ReadGroupWindow *g = ui->groupWindow();
    bool checked = false;
    QTimer::singleShot(0, g, [&] {
        EXPECT_TRUE(avail.contains(g->frameGeometry())) << "window " << g->frameGeometry().x() << ","
                                                        << g->frameGeometry().y() << " "
                                                        << g->frameGeometry().width() << "x"
                                                        << g->frameGeometry().height();
        QPushButton *ok = g->okButton();
        EXPECT_TRUE(ok->isVisible());
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_TRUE(g->rect().contains(QRect(ok->mapTo(g, QPoint(0, 0)), ok->size())));
        checked = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, g, &QDialog::reject);
    guard.start(20000);
    EXPECT_EQ(g->exec(), QDialog::Accepted) << "the OK button closes the window";
    EXPECT_TRUE(checked);
}

TEST_F(PrinterUiTest, DateValuesThePrinterCannotDateAreRefusedAndTheFrameCloses)
{
    // A printer that dates only -28..+28 days and knows no change modes from 4 on.
    SimProcess &sim = addPrinter(3, {QStringLiteral("--profile"), QStringLiteral("KAL-old")});
    MainWindow &w = start();
    ASSERT_TRUE(waitFor([&] { return w.windowTitle().startsWith(caption("Drucker im Zustand '")); }));
    // Older firmware reports every state but PC mode as printing.
    const int stateBefore = w.printerState();
    struct Case {
        int offset;
        int changeMode;
        const char *message;
    };
    const Case cases[] = {
        {30, 0, "Drucker unterstützt nur Datierung von -28..+28 Tagen."},
        {0, 5, "Drucker unterstützt den Datumswechselmodus nicht."},
    };
    for (const Case &c : cases) {
        PrintFrame *f = w.printFrame(1);
        f->clear();
        PrintObject *d = f->text().insertObject(kKindDate, 10, 5);
        d->dateOffset = static_cast<std::int8_t>(c.offset);
        d->changeMode = static_cast<std::uint8_t>(c.changeMode);
        updateDateText(*d);
        drawObject(*d);
        f->text().setMode(0);
        f->syncFromText();
        messages.clear();
        w.transferCommand(MainCommand::TextToPrinter);
        const QString expected = QString::fromUtf8(c.message);
        ASSERT_TRUE(waitForMessage(expected)) << c.message;
        EXPECT_EQ(messages.back().icon, MsgIcon::Error);
        EXPECT_TRUE(w.isGroupView());
        // The state kept before the transfer was given back before the message.
        EXPECT_EQ(sim.status().value(QStringLiteral("state")).toInt(), stateBefore);
        EXPECT_TRUE(sim.status().value(QStringLiteral("slotEmpty")).toArray().at(0).toBool());
    }
}

TEST_F(PrinterUiTest, DifferentDateIsRefusedBeforeAnythingIsWritten)
{
    SimProcess &sim = addPrinter(3, {QStringLiteral("--clock-offset"), QStringLiteral("-2d")});
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    sim.command(QStringLiteral("reset-stats"));
    w.transferCommand(MainCommand::GroupToPrinter);
    ASSERT_TRUE(waitForMessage(kDateDiffers));
    EXPECT_EQ(messages.back().icon, MsgIcon::Error);
    EXPECT_TRUE(w.isGroupView());
    const QJsonObject stats = sim.stats();
    EXPECT_EQ(stats.value(QStringLiteral("writeRequests")).toInt(), 0);
    EXPECT_EQ(stats.value(QStringLiteral("stateSets")).toInt(), 0);
}

TEST_F(PrinterUiTest, PulledCableEndsDownloadAndRetryWaitsForThePrinter)
{
    SimProcess &sim = addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    fillPicture(w, 1, 5);

    int failures = 0;
    onMessage = [&](const MessageRecord &m) {
        if (!m.text.startsWith(kDownloadFailed))
            return MsgAnswer::Ok;
        ++failures;
        EXPECT_EQ(m.buttons, MsgButtons::RetryCancel);
        EXPECT_EQ(m.icon, MsgIcon::Error);
        // Cable back in: retry once the printer answers and the indicator is green.
        EXPECT_TRUE(waitFor(
            [&] { return sim.status().value(QStringLiteral("silentMs")).toInt() == 0 && indicatorGreen(); }, 20000));
        return MsgAnswer::Retry;
    };
    // At the frame's own pace, so that the cable is pulled while the raster is written.
    ui->frame()->setTickInterval(PrinterFrame::kTickMs);
    w.transferCommand(MainCommand::TextToPrinter);
    ASSERT_TRUE(ui->frame()->isTransferRunning());
    ASSERT_TRUE(waitFor([&] { return ui->frame()->progressBar()->value() >= 250; }, 30000));
    // Transfer ticks and status polls share the dead link (about 110 ms per
    // request): ten failed transfer steps take a little over 2 s.
    sim.command(QStringLiteral("silent 4"));
    ASSERT_TRUE(waitForMessage(kDownloadDone, 60000));
    EXPECT_GE(failures, 1);
    EXPECT_TRUE(w.isGroupView());
    EXPECT_FALSE(sim.status().value(QStringLiteral("slotEmpty")).toArray().at(0).toBool());

    // The journal holds the failed attempt and the retry that succeeded.
    const QList<JournalRecord> journal = TransferJournal(TransferJournal::pathIn(w.folders().baseFolder())).read();
    ASSERT_EQ(journal.size(), failures + 1);
    EXPECT_EQ(journal.first().result, QStringLiteral("failed"));
    EXPECT_EQ(journal.first().message, QStringLiteral("Download war nicht erfolgreich."));
    EXPECT_EQ(journal.last().result, QStringLiteral("ok"));
    for (const JournalRecord &r : journal) {
        EXPECT_EQ(r.operation, QStringLiteral("send"));
        EXPECT_EQ(r.program, QStringLiteral("tamrix"));
        EXPECT_EQ(r.slotNumbers, QList<int>{1});
        EXPECT_EQ(r.port, sim.device());
    }
}

TEST_F(PrinterUiTest, CancelAfterFailureClosesTheFrame)
{
    SimProcess &sim = addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    sim.command(QStringLiteral("silent 3"));
    w.transferCommand(MainCommand::TextToPrinter);
    ASSERT_TRUE(waitForMessage(kDownloadFailed, 60000));
    EXPECT_EQ(messages.back().buttons, MsgButtons::RetryCancel);
    EXPECT_TRUE(waitFor([&] { return w.isGroupView(); }, 2000));
    EXPECT_FALSE(ui->frame()->isTransferRunning());
}

TEST_F(PrinterUiTest, DateUpdateRefusesAllFourTransfers)
{
    SimProcess &sim = addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    sim.command(QStringLiteral("date-update 30"));
    ASSERT_TRUE(waitForCaption(caption("Drucker im Zustand 'Update Datum']")));
    EXPECT_TRUE(w.flashFlag());
    const QString refusal = QStringLiteral("Der Drucker ist mit dem 'Datum Update' beschäftigt.\n\n"
                                           "Bitte warten Sie, bis dies beendet ist.");
    for (MainCommand c : {MainCommand::GroupToPrinter, MainCommand::TextToPrinter, MainCommand::GroupFromPrinter,
                          MainCommand::TextFromPrinter}) {
        messages.clear();
        w.transferCommand(c);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, refusal);
        EXPECT_EQ(messages[0].icon, MsgIcon::Information);
        EXPECT_TRUE(w.isGroupView());
        EXPECT_FALSE(ui->frame()->isTransferRunning());
    }
}

TEST_F(PrinterUiTest, LostPrinterHandsBackToSearchWhichGoesOnAfterTheLostPort)
{
    SimProcess &first = addPrinter(3);
    addPrinter(5);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    ASSERT_EQ(portHint(), QStringLiteral("COM3"));

    // The hand-over is taken from the poll itself: when the next printer
    // answers at once, the search finds it before its caption is ever shown.
    qint64 searchStartedAfter = -1;
    QElapsedTimer lost;
    QObject::connect(&ui->poll(), &link::StatusPoll::searchStarted, &w, [&] {
        if (searchStartedAfter < 0)
            searchStartedAfter = lost.elapsed();
    });
    lost.start();
    first.command(QStringLiteral("silent 60"));
    // A few lost replies change nothing visible.
    QTest::qWait(800);
    EXPECT_EQ(w.windowTitle(), caption(kStop));
    EXPECT_TRUE(indicatorGreen());
    // After 30 failed polls the search takes over.
    ASSERT_TRUE(waitFor([&] { return searchStartedAfter >= 0; }, 60000));
    EXPECT_GE(searchStartedAfter, 2900);
    // The printer on the next port answers.
    ASSERT_TRUE(waitFor([&] { return portHint() == QStringLiteral("COM5"); }, 60000));
    EXPECT_TRUE(indicatorGreen());
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    EXPECT_EQ(ui->search().lastTriedPort(), 5);
}

TEST_F(PrinterUiTest, SearchCaptionAnimatesWhileNoPrinterAnswers)
{
    addPrinter(3, {QStringLiteral("--silent"), QStringLiteral("60")});
    MainWindow &w = start();
    QSet<QString> seen;
    waitFor(
        [&] {
            seen.insert(w.windowTitle());
            return seen.size() >= 3;
        },
        5000);
    EXPECT_TRUE(seen.contains(QStringLiteral("Tamrix - Verlano AG    [Drucker wird gesucht.]")) || seen.contains(QStringLiteral("Tamrix - Verlano AG    [Drucker wird gesucht..]")));
    EXPECT_FALSE(indicatorGreen());
    EXPECT_TRUE(portHint().isEmpty());
}

TEST_F(PrinterUiTest, DownloadCheckedWhenTheSettingAsksFindsAChangedSlot)
{
    SimProcess &sim = addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    fillPicture(w, 1, 4);
    Settings settings;
    settings.verifyAfterDownload = true;
    ASSERT_TRUE(writeSettingsFile(w.folder(Folder::Config) + QLatin1String(kSettingsFileName), settings));

    w.transferCommand(MainCommand::TextToPrinter);
    ASSERT_TRUE(waitForMessage(QString::fromUtf8("Download erfolgreich beendet und geprüft.")));
    EXPECT_TRUE(w.isGroupView());

    // The dots of slot 1 change behind the program's back; the next
    // download writes nothing (the checksums match) and its check finds it.
    ASSERT_TRUE(sim.command(QStringLiteral("poke 0x%1 00FF").arg(0x2080 + 39 + 500, 0, 16))
                    .value(QStringLiteral("ok"))
                    .toBool());
    messages.clear();
    w.transferCommand(MainCommand::TextToPrinter);
    const QString differs =
        QString::fromUtf8("Drucktext 1 auf dem Drucker stimmt nicht mit dem gesendeten überein (Druckbild).");
    ASSERT_TRUE(waitForMessage(differs));
    EXPECT_FALSE(sawMessage(kDownloadDone));

    const QList<JournalRecord> journal = TransferJournal(TransferJournal::pathIn(w.folders().baseFolder())).read();
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[0].result, QStringLiteral("ok"));
    EXPECT_TRUE(journal[0].verified);
    EXPECT_EQ(journal[1].result, QStringLiteral("mismatch"));
    EXPECT_EQ(journal[1].message, differs);
}

// A group whose print text did not load is not sent in its place: the
// print text stands empty, and the group download and the download of that
// print text alone name its file and write nothing.
TEST_F(PrinterUiTest, APrintTextThatDidNotLoadIsNeverSentInItsFilesPlace)
{
    SimProcess &sim = addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    const QString groupPath = tmp.filePath(QStringLiteral("Eier.tmg"));
    Group group;
    for (int n = 1; n <= Group::kSize; ++n)
        group.text(n).insertObject(kKindText, 10 * n, 5, QStringLiteral("Ei %1").arg(n));
    ASSERT_EQ(saveGroup(group, groupPath), 0);
    ASSERT_TRUE(QFile::remove(tmp.filePath(QStringLiteral("Eier_03.tmx"))));
    w.groupCommands().openGroupFile(groupPath, false);
    ASSERT_EQ(w.group().text(3).objectCount(), 0);

    auto refusedNaming = [&](const QString &file) {
        return waitFor([&] {
            for (const MessageRecord &m : messages)
                if (m.icon == MsgIcon::Error && m.text.contains(file))
                    return true;
            return false;
        });
    };
    sim.command(QStringLiteral("reset-stats"));
    messages.clear();
    w.transferCommand(MainCommand::GroupToPrinter);
    EXPECT_TRUE(refusedNaming(QStringLiteral("Eier_03.tmx"))) << (messages.empty() ? "" : messages.back().text.toStdString());
    messages.clear();
    w.setCurrentPrintFrame(3);
    w.transferCommand(MainCommand::TextToPrinter);
    EXPECT_TRUE(refusedNaming(QStringLiteral("Eier_03.tmx"))) << (messages.empty() ? "" : messages.back().text.toStdString());
    const QJsonObject stats = sim.stats();
    EXPECT_EQ(stats.value(QStringLiteral("writeRequests")).toInt(), 0);
    EXPECT_EQ(stats.value(QStringLiteral("stateSets")).toInt(), 0);

    // Once it has content of its own, it is the user's print text and goes.
    w.group().text(3).insertObject(kKindText, 0, 0, QStringLiteral("neu"));
    w.printFrame(3)->syncFromText();
    messages.clear();
    w.transferCommand(MainCommand::TextToPrinter);
    EXPECT_TRUE(waitForMessage(kDownloadDone));
}

// A short outage in the middle of a download: before the failure is shown,
// the printer prints again, and the journal says so and that the slot is
// empty (its checksums were invalidated first).
TEST_F(PrinterUiTest, AShortOutagePutsThePrinterBackBeforeTheFailureIsShown)
{
    SimProcess &sim = addPrinter(3);
    sim.command(QStringLiteral("state 4"));
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption("Drucker im Zustand 'Drucken']")));
    fillPicture(w, 1, 5);

    int stateAtMessage = 0;
    onMessage = [&](const MessageRecord &m) {
        if (m.text.startsWith(kDownloadFailed))
            stateAtMessage = sim.status().value(QStringLiteral("state")).toInt();
        return MsgAnswer::Cancel;
    };
    ui->frame()->setTickInterval(PrinterFrame::kTickMs);
    w.transferCommand(MainCommand::TextToPrinter);
    ASSERT_TRUE(waitFor([&] { return ui->frame()->progressBar()->value() >= 250; }, 30000));
    sim.command(QStringLiteral("silent 2.5"));
    ASSERT_TRUE(waitForMessage(kDownloadFailed, 60000));
    EXPECT_EQ(stateAtMessage, 4);
    ASSERT_TRUE(ui->frame()->lastLeft());
    EXPECT_EQ(ui->frame()->lastLeft()->state, 4);
    // The message says so too.
    EXPECT_EQ(messages.back().text, kDownloadFailed + QStringLiteral("\n\nDrucker im Zustand 'Drucken'.\nSpeicherplätze danach: 1 leer."));

    const QList<JournalRecord> journal = TransferJournal(TransferJournal::pathIn(w.folders().baseFolder())).read();
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal[0].result, QStringLiteral("failed"));
    EXPECT_EQ(journal[0].stateFound, 4);
    EXPECT_EQ(journal[0].stateLeft, 4);
    EXPECT_EQ(journal[0].slotResults, (QList<std::pair<int, QString>>{{1, QStringLiteral("empty")}}));
}

// A printer that a failed transfer left in 'PC' is put back by the status
// poll, which journals it; a later stay in 'PC' is not touched.
TEST_F(PrinterUiTest, TheStatusPollPutsBackAPrinterAFailedTransferLeftInPc)
{
    SimProcess &sim = addPrinter(3);
    sim.command(QStringLiteral("state 5"));
    TransferJournal journal(TransferJournal::pathIn(base));
    JournalRecord failed;
    failed.operation = QStringLiteral("send");
    failed.program = QStringLiteral("tamrix");
    failed.port = sim.device();
    failed.slotNumbers = {2};
    failed.stateFound = 4;
    ASSERT_TRUE(journal.begin(failed));
    failed.result = QString::fromLatin1(kJournalFailed);
    failed.stateLeft = 5;
    ASSERT_TRUE(journal.finish(failed));

    start();
    ASSERT_TRUE(waitFor([&] { return sim.status().value(QStringLiteral("state")).toInt() == 4; }, 30000));
    ASSERT_TRUE(waitForCaption(caption("Drucker im Zustand 'Drucken']")));
    ASSERT_TRUE(waitFor([&] { return !ui->poll().healing(); }, 5000));
    const JournalRecord heal = journal.read().last();
    EXPECT_EQ(heal.operation, QStringLiteral("heal"));
    EXPECT_EQ(heal.healedId, failed.id);
    EXPECT_EQ(heal.program, QStringLiteral("tamrix"));
    EXPECT_EQ(heal.stateLeft, 4);

    sim.command(QStringLiteral("state 5"));
    ASSERT_TRUE(waitForCaption(caption("Drucker im Zustand 'PC']")));
    QTest::qWait(500);
    EXPECT_EQ(sim.status().value(QStringLiteral("state")).toInt(), 5);
}

} // namespace tamrix::printer_ui

namespace tamrix::printer_ui {

// Two printers behind two serial device servers, no cable port: the search
// finds the first of the list, the hint names it, and a group goes to it and
// comes back.
TEST_F(PrinterUiTest, NetworkPrintersAreSearchedAndServeTransfers)
{
    if (ser2net::program().isEmpty())
        GTEST_SKIP() << "ser2net is not installed";
    SimProcess line1, line2;
    ASSERT_TRUE(line1.start());
    ASSERT_TRUE(line2.start());
    ser2net::Server server1, server2;
    ASSERT_TRUE(server1.start(line1.device(), ser2net::Mode::Rfc2217)) << server1.output().constData();
    ASSERT_TRUE(server2.start(line2.device(), ser2net::Mode::Raw)) << server2.output().constData();
    const QString nobody = QStringLiteral("tcp://127.0.0.1:%1").arg(ser2net::freeTcpPort());

    MainWindow &w = start();
    // Before "LAN + WAN" is ticked nothing is found.
    ui->setNetworkPrinters({{nobody, QStringLiteral("Line 0")},
                            {server1.address(), QStringLiteral("Line 1")},
                            {server2.address(), QStringLiteral("Line 2")}},
                           false);
    QTest::qWait(500);
    EXPECT_FALSE(indicatorGreen());
    ui->setNetworkPrinters({{nobody, QStringLiteral("Line 0")},
                            {server1.address(), QStringLiteral("Line 1")},
                            {server2.address(), QStringLiteral("Line 2")}},
                           true);
    ASSERT_TRUE(waitForCaption(caption(kStop)));
    EXPECT_EQ(portHint(), QStringLiteral("Line 1 (%1)").arg(server1.address()));
    EXPECT_EQ(ui->foundPrinterText(), portHint());
    EXPECT_EQ(link->openDevicePath(), server1.address());

    for (int n = 1; n <= 8; ++n)
        fillPicture(w, n, n);
    QTest::keyClick(&w, Qt::Key_F5);
    ASSERT_TRUE(waitForMessage(kDownloadDone, 120000));
    EXPECT_TRUE(allSlotsFilled(line1));
    EXPECT_FALSE(allSlotsFilled(line2));
    ASSERT_TRUE(waitForCaption(caption(kStop)));

    for (int n = 1; n <= 8; ++n)
        ui->groupWindow()->printFrame(n)->clear();
    bool shown = false;
    ui->frame()->beforeGroupWindow = [&](ReadGroupWindow *g) {
        shown = true;
        QTimer::singleShot(50, g, [g] { QTest::keyClick(g, Qt::Key_Escape); });
    };
    messages.clear();
    QTest::keyClick(&w, Qt::Key_F6);
    ASSERT_TRUE(waitFor([&] { return shown && w.isGroupView(); }, 120000));
    EXPECT_TRUE(sawMessage(kUploadDone));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(ui->groupWindow()->printFrame(n)->text().objectCount(), 1) << n;

    // The server of line 1 goes away: the printer is lost as with a pulled
    // cable, and the search goes on to line 2.
    server1.stop();
    ASSERT_TRUE(waitFor([&] { return portHint() == QStringLiteral("Line 2 (%1)").arg(server2.address()); }))
        << portHint().toStdString();
    ASSERT_TRUE(waitForCaption(caption(kStop)));
}

} // namespace tamrix::printer_ui
