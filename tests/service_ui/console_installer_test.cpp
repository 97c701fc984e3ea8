// The console page and the firmware installer window in the main window,
// against the simulated printer.
#include "service_fixture.h"

#include "base/settingsfile.h"
#include "model/colors.h"
#include "service/firmwarecatalogue.h"
#include "service/widgets/consolepanel.h"
#include "service/widgets/firmwareinstallerwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <zip.h>

using namespace tamrix;
using namespace tamrix::service_ui;

namespace {

// Reads the memo's Base colour, which the console uses as its result signal: silver after a known
// command or a cleared line, red after an unknown command.
QColor memoBase(ConsolePanel *p)
{
    return p->memo()->palette().color(QPalette::Base);
}

// Types into the widget that has the focus, as a keyboard does: the combo
// box, not its line edit.
void typeLine(ConsolePanel *p, const QString &text)
{
    // Keys are sent to whichever widget has the focus, so the line is typed where a keyboard would
    // type it. The assertion checks that the panel gave the focus to the combo box. A failed
    // ASSERT here only leaves this helper; the caller goes on.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_EQ(focus, p->commandLine());
    // Clears any text left from an earlier line, so the new keys are not appended to it.
    p->commandLine()->clearEditText();
    QTest::keyClicks(focus, text);
    QTest::keyClick(focus, Qt::Key_Return);
}

// Writes a zip holding a single member, overwriting any file at path. The member is encrypted with
// AES-256 and the default package password, which is the form the installer opens.
void writeInstallerPackage(const QString &path, const QByteArray &member, const QByteArray &bytes)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    // The final 0 tells libzip not to free the buffer. bytes is only read at zip_close, and it
    // lives until the helper returns.
    zip_source_t *src = zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    const zip_int64_t idx = zip_file_add(za, member.constData(), src, ZIP_FL_ENC_RAW);
    ASSERT_GE(idx, 0);
    zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, service::kPackagePasswordDefault);
    // zip_close is where the archive is actually written, so its result decides whether the
    // package exists at all.
    ASSERT_EQ(zip_close(za), 0);
}

} // namespace

TEST_F(ServiceUiTest, ConsolePageRunsCommandsWithItsColoursAndHistory)
{
    // Starts a simulated printer at position 3 with the "configured" preset.
    SimProcess &sim = addPrinter(3, {QStringLiteral("--preset"), QStringLiteral("configured")});
    MainWindow &w = startService();
    ASSERT_TRUE(waitFor([&] { return indicatorGreen(); }));
    service->openFrame();
    // Uses a level at which the console tab can be opened, as the steps below show.
    service->applyAccessLevel(20);

    // Refusing the warning leaves the console page unshown.
    frame().setPage(ServiceFrame::ConsolePage);
    // Until onMessage is replaced, the warning gets its default answer. That answer refuses, so
    // the current page is unchanged.
    EXPECT_NE(frame().pages()->currentIndex(), int(ServiceFrame::ConsolePage));
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.startsWith(QLatin1String("The CLI may only be used")));
    EXPECT_EQ(messages.back().icon, MsgIcon::Warning);

    // Answering Yes to the same warning lets the page switch.
    onMessage = [](const MessageRecord &) { return MsgAnswer::Yes; };
    frame().setPage(ServiceFrame::ConsolePage);
    ASSERT_EQ(frame().pages()->currentIndex(), int(ServiceFrame::ConsolePage));
    ConsolePanel *panel = service->consolePanel();
    ASSERT_NE(panel, nullptr);
    // Replaces the panel's pause hook with one that returns at once.
    panel->pause = [](int) {};
    w.show();
    // The window must be active before a focus widget exists. The wait polls until the panel has
    // given the focus to the command line.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == panel->commandLine(); }));
    EXPECT_EQ(panel->commandLine()->objectName(), QStringLiteral("ComboBox_CmdCLI"));
    // The history starts with 11 entries. After the four lines typed below it holds 12, so only
    // one of those lines became a new entry.
    EXPECT_EQ(panel->commandLine()->count(), 11);

    typeLine(panel, QStringLiteral("status"));
    // The line is shown upper-cased once it has run.
    EXPECT_EQ(panel->commandLine()->currentText(), QStringLiteral("STATUS"));
    EXPECT_EQ(panel->memo()->toPlainText(), QStringLiteral("IstStatusMaschine 003,   IstStatusFlash 0,   StackPointer 0x00"));
    EXPECT_EQ(memoBase(panel), colors::silver);
    typeLine(panel, QStringLiteral("einlauf.filter 250"));
    // Reads one byte at 0x2033 and gets hex 64, that is 100. This is the same value the console
    // reports when the setting is read back below.
    EXPECT_EQ(sim.command(QStringLiteral("peek 0x2033 1")).value("hex").toString(), QStringLiteral("64"));
    // A typed line joins the history once, in its sorted place.
    EXPECT_EQ(panel->commandLine()->findText(QStringLiteral("EINLAUF.FILTER 250")), 5);
    // Typed without a value, the command reports the current setting. It reports 100, not the 250
    // that was typed.
    typeLine(panel, QStringLiteral("EINLAUF.FILTER"));
    EXPECT_TRUE(panel->memo()->toPlainText().endsWith(QLatin1String("EINLAUF.FILTER 100")));
    // No waiting notice is printed, because the pause hook above returns at once.
    EXPECT_FALSE(panel->memo()->toPlainText().contains(QLatin1String("Please wait")));

    // An unknown command turns the memo red and appends the reply in both languages.
    typeLine(panel, QStringLiteral("xyz"));
    EXPECT_EQ(memoBase(panel), colors::red);
    EXPECT_TRUE(panel->memo()->toPlainText().endsWith(QLatin1String("Command not known...\nKommando nicht bekannt...\n")));
    EXPECT_EQ(panel->commandLine()->count(), 12);
    QStringList history;
    for (int i = 0; i < panel->commandLine()->count(); ++i)
        history << panel->commandLine()->itemText(i);
    QStringList sorted = history;
    sorted.sort();
    // The history list is kept sorted. Comparing it with a sorted copy checks every position, not
    // just the new entry.
    EXPECT_EQ(history, sorted);
    shot(w, QStringLiteral("service-cli-commands"));

    // FORMAT asks; No (the default) sends nothing.
    onMessage = [](const MessageRecord &) { return MsgAnswer::No; };
    typeLine(panel, QStringLiteral("FORMAT"));
    // The FORMAT question offers Yes and No with No as the default. With No, nothing is sent.
    EXPECT_EQ(messages.back().buttons, MsgButtons::YesNoDefaultNo);
    // The simulator counts the formats it has received. A count of 0 shows the refused FORMAT
    // never reached it.
    EXPECT_EQ(sim.command(QStringLiteral("stats")).value("stats").toObject().value("formats").toInt(), 0);

    // Escape throws away the line being typed and resets the memo colour to silver, from the red
    // it had after the unknown command.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("CLS"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(panel->commandLine()->currentText().isEmpty());
    EXPECT_EQ(memoBase(panel), colors::silver);

    // After "CLI.CLS 1", the IO reply is the only text in the memo; the earlier output is gone.
    typeLine(panel, QStringLiteral("CLI.CLS 1"));
    typeLine(panel, QStringLiteral("IO"));
    EXPECT_EQ(panel->memo()->toPlainText(), QStringLiteral("Port0 0x05,   Port1 0x00,   Port2 0x00,   Port3 0x14"));
    // Any level applied on the console page, even one that allows it,
    // brings the frame back to its first page.
    service->applyAccessLevel(30);
    // Applying level 30 on the console page sends the frame to the printer page. The console tab
    // stays visible at this level.
    EXPECT_EQ(frame().pages()->currentIndex(), int(ServiceFrame::PrinterPage));
    EXPECT_FALSE(frame().tabButton(ServiceFrame::ConsolePage)->isHidden());
    // Back on the console page, it starts empty.
    onMessage = [](const MessageRecord &) { return MsgAnswer::Yes; };
    // Entering the console page again asks the warning again, so Yes is needed once more.
    frame().setPage(ServiceFrame::ConsolePage);
    ASSERT_EQ(frame().pages()->currentIndex(), int(ServiceFrame::ConsolePage));
    // The memo and the command line are both empty after returning to the page.
    EXPECT_TRUE(panel->memo()->toPlainText().isEmpty());
    EXPECT_TRUE(panel->commandLine()->currentText().isEmpty());
    service->closeFrame();
}

TEST_F(ServiceUiTest, InstallerWindowInstallsThePackage)
{
    // The simulator is started with an install time of 300.
    SimProcess &sim = addPrinter(3, {QStringLiteral("--install-time"), QStringLiteral("300")});
    MainWindow &w = startService();
    ASSERT_TRUE(waitFor([&] { return indicatorGreen(); }));
    FirmwareInstallerWindow *win = service->installerWindow();
    ASSERT_NE(win, nullptr);
    // Entry 8 is the one the window preselects, as the selection index checked below shows.
    const service::FirmwareEntry &entry = service::firmwareCatalogue().at(8);
    // The application image is filled with 0xFF. Its caption and a terminating NUL go in at offset
    // 0x100. replace swaps exactly size()+1 bytes: for a 10-character caption, 11 bytes become 10
    // Latin-1 bytes plus '\0'. The image therefore keeps its full length.
    QByteArray app(service::kApplicationImageSize, char(0xFF));
    app.replace(0x100, entry.caption.size() + 1, entry.caption.toLatin1() + '\0');
    // The loader image is also filled with 0xFF, with two bytes set to other values.
    QByteArray loader(service::kLoaderImageSize, char(0xFF));
    loader[0x20] = 0x11;
    loader[0xB100] = 0x22;
    // The packages lie in a folder the technician chooses, not beside the program.
    QTemporaryDir chosen;
    // Each package is a zip with one member inside, written into the chosen folder rather than the
    // program's folder.
    writeInstallerPackage(chosen.filePath(entry.package), "AP_0250_KAL.BIN", app);
    writeInstallerPackage(chosen.filePath(QStringLiteral("FL.BPP")), "FL.BIN", loader);
    // askFolder is replaced so that no folder dialog opens. Clicking the button stores the answer
    // in the window and in the settings file, and both are read back below.
    win->askFolder = [&](const QString &) { return chosen.path(); };
    win->folderButton()->click();
    EXPECT_EQ(win->chosenFolder(), chosen.path());
    Settings stored;
    ASSERT_TRUE(readSettingsFile(service->settingsPath(), stored));
    EXPECT_EQ(stored.firmwareFolder, chosen.path());

    service->applyAccessLevel(10);
    // With start not allowed, the Start button stays disabled even though the package is present.
    win->setStartAllowed(false);
    win->show();
    // Lets the work queued by show() run before the labels are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(win->objectName(), QStringLiteral("TForm_FirmwareLoader10"));
    EXPECT_EQ(win->selection()->currentIndex(), 8);
    EXPECT_TRUE(win->description()->toPlainText().startsWith(QLatin1String("Version:   Drava++ 24-2.0 V02.50-KAL-8")));
    EXPECT_FALSE(win->startButton()->isEnabled());
    EXPECT_EQ(win->statusLabel()->text(), QString::fromUtf8("Bereit für Installation..."));
    // The label names the package by its full path in the chosen folder.
    EXPECT_EQ(win->packageLabel()->text(), QStringLiteral("Paket: ") + chosen.filePath(entry.package));
    shot(*win, QStringLiteral("firmware-installer"));

    // "No" sends nothing and leaves the window open.
    win->setStartAllowed(true);
    // The log is cleared first, so an empty log afterwards proves the refused start sent nothing.
    sim.command(QStringLiteral("log clear"));
    onMessage = [](const MessageRecord &) { return MsgAnswer::No; };
    // start() asks before doing anything. No leaves the window open and the button enabled.
    win->start();
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(sim.command(QStringLiteral("log")).value("log").toArray().isEmpty());
    EXPECT_TRUE(win->startButton()->isEnabled());

    int shownProgress = 0;
    bool closeRefused = false;
    // Answers Yes to everything. The Information message is the closing one; while it is up, the
    // hook records the progress bar and tries to close the window, and the window stays visible.
    onMessage = [&](const MessageRecord &m) {
        if (m.icon == MsgIcon::Information) {
            shownProgress = win->progressBar()->value();
            win->close();
            closeRefused = win->isVisible();
            shot(*win, QStringLiteral("firmware-installer-done"));
        }
        return MsgAnswer::Yes;
    };
    // start() returns only after the installation and its closing message, so the results can be
    // checked straight afterwards.
    win->start();
    EXPECT_TRUE(win->installer().succeeded()) << win->installer().failureDetail().toStdString();
    // The bar stands at its full total while the closing message is shown.
    EXPECT_EQ(shownProgress, service::kInstallProgressTotal);
    EXPECT_TRUE(closeRefused);
    // After the message, the window closes as Accepted, and its bar and status are reset for the
    // next run.
    EXPECT_EQ(win->result(), int(QDialog::Accepted));
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(win->progressBar()->value(), 0);
    EXPECT_EQ(win->statusLabel()->text(), QString::fromUtf8("Bereit für Installation..."));
    // The simulator reports the newly installed firmware's name as its device name.
    EXPECT_EQ(sim.command(QStringLiteral("status")).value("status").toObject().value("deviceName").toString(),
              QStringLiteral("V02.50-KAL-8"));
    Q_UNUSED(w);
}

TEST_F(ServiceUiTest, InstallerWindowSaysWhyItStops)
{
    // A printer with the default preset.
    SimProcess &sim = addPrinter(3);
    startService();
    ASSERT_TRUE(waitFor([&] { return indicatorGreen(); }));
    FirmwareInstallerWindow *win = service->installerWindow();
    QTemporaryDir chosen;
    // The 18 V package of entry 10, for a controller of 24 V.
    const service::FirmwareEntry &entry18 = service::firmwareCatalogue().at(10);
    // Same image layout as above, with the caption of entry 10.
    QByteArray app(service::kApplicationImageSize, char(0xFF));
    app.replace(0x100, entry18.caption.size() + 1, entry18.caption.toLatin1() + '\0');
    // The caption written here belongs to the 18 V entry. This lets the check against the 24 V
    // controller refuse the package.
    writeInstallerPackage(chosen.filePath(entry18.package), "AP_18V33_0250_KAL.BIN", app);
    writeInstallerPackage(chosen.filePath(QStringLiteral("FL.BPP")), "FL.BIN",
                          QByteArray(service::kLoaderImageSize, char(0x11)));
    // The folder comes from the settings file at start-up.
    Settings settings;
    // The folder is set only through the settings file. readSettings has to hand it to the window.
    settings.firmwareFolder = chosen.path();
    ASSERT_TRUE(writeSettingsFile(service->settingsPath(), settings));
    service->readSettings();
    EXPECT_EQ(win->chosenFolder(), chosen.path());

    win->setStartAllowed(true);
    win->show();
    // Records the message text together with the status label and progress bar as they stand while
    // each error message is up.
    struct Seen {
        QString text, status;
        int progress = 0;
    };
    std::vector<Seen> seen;
    onMessage = [&](const MessageRecord &m) {
        if (m.icon == MsgIcon::Error)
            seen.push_back({m.text, win->statusLabel()->text(), win->progressBar()->value()});
        return MsgAnswer::Yes;
    };

    // A package in neither folder: the message names it and both folders.
    win->selection()->setCurrentIndex(0);
    // Entry 0's package is in neither folder, so the label already says it was not found before
    // start.
    EXPECT_EQ(win->packageLabel()->text(), QStringLiteral("Paket AP_0150_TUMA.BPP: nicht gefunden"));
    win->start();
    ASSERT_EQ(seen.size(), 1u);
    // The message lists the chosen folder first and then the cleaned program folder, and it names
    // the full path searched in the program folder.
    EXPECT_TRUE(seen[0].text.contains(QDir(win->programFolder).filePath(QStringLiteral("AP_0150_TUMA.BPP"))));
    EXPECT_TRUE(seen[0].text.contains(QStringLiteral("Die Datei ist nicht vorhanden.")));
    EXPECT_TRUE(seen[0].text.contains(QStringLiteral("Die Datei ist nicht vorhanden.\n\nGesucht in:\n- %1\n- %2 (Programmordner)")
                                          .arg(chosen.path(), QDir::cleanPath(win->programFolder))))
        << seen[0].text.toStdString();
    // Every refusal ends by saying nothing on the printer was changed.
    EXPECT_TRUE(seen[0].text.endsWith(QString::fromUtf8("Auf dem Drucker wurde nichts geändert.")));

    // The package for another print head is refused before anything is
    // written, and says why; while the message is up the status says the
    // installation was cancelled, and only then is ready again.
    win->selection()->setCurrentIndex(10);
    // Entry 10's package is present, but it is for an 18 V head on a 24 V controller.
    win->start();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].text.startsWith(QString::fromUtf8("Diese Firmware ist für einen 18-Volt-Druckkopf, die Steuerung ist für 24 Volt.")));
    EXPECT_TRUE(seen[1].text.endsWith(QString::fromUtf8("Auf dem Drucker wurde nichts geändert.")));
    // While the message is up, the status says the installation was cancelled. Once it is closed,
    // the status is back to ready and the bar is at 0.
    EXPECT_EQ(seen[1].status, QStringLiteral("Installation wurde abgebrochen!"));
    EXPECT_EQ(win->statusLabel()->text(), QString::fromUtf8("Bereit für Installation..."));
    EXPECT_EQ(win->progressBar()->value(), 0);
    EXPECT_TRUE(win->isVisible());
    // The format count is still 0, so nothing was written to the printer.
    EXPECT_EQ(sim.command(QStringLiteral("stats")).value("stats").toObject().value("formats").toInt(), 0);
    // Closes the window, which is still open after both refusals.
    win->reject();
}
