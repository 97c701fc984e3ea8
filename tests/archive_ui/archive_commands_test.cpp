/*
 * Drives the archive menu commands that installArchiveCommands adds to a MainWindow.
 * MessageCapture records message boxes, and a file-dialog hook records each FileDialogRequest and
 * returns dialogAnswer. A thread observer shortens each worker's pauses and attaches a QSignalSpy
 * to its done signal. Tests run runGroupExport, runGroupImport, runOldTextImport or
 * runPictureExport, call waitForThread when a thread runs, and then check dialogs, messages,
 * beeps, the window's locked state and the resulting group.
 */
#include "app/widgets/mainwindow.h"
#include "archive/archive.h"
#include "archive/widgets/archivecommands.h"
#include "archive/widgets/archivethreads.h"
#include "edit/widgets/editframe.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "messagecapture.h"
#include "testutil.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zip.h>

#include <memory>

using namespace tamrix;

namespace {

// Black falls where x*y mod 4 is 1, such as (1,1), (1,5) and (5,1); all other pixels are white.
QImage bars(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (x * y) % 4 == 1 ? 0 : 1);
    return img;
}

class ArchiveCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TAMRIX_NO_SOUND", "1");
        base = tmp.filePath("base");
        QDir().mkpath(base + "/BIN");
        answer = MsgAnswer::Yes;
        // The hook reads dialogAnswer when the dialog is requested, so a test sets it before
        // running a command.
        setArchiveFileDialog([this](const FileDialogRequest &r) {
            requests.push_back(r);
            return dialogAnswer;
        });
        // Called for each started thread: the spy is replaced, so it always watches the latest
        // thread, and threads counts how many have started.
        setArchiveThreadObserver([this](ArchiveThreadBase *t) {
            t->setStepPause(1);
            if (auto *import = qobject_cast<GroupImportThread *>(t))
                import->setLoadPause(0);
            spy = std::make_unique<QSignalSpy>(t, &ArchiveThreadBase::done);
            ++threads;
        });

        MainWindowOptions o;
        o.startFolder = base + "/BIN";
        o.baseFolder = base;
        o.startTimers = false;
        window = std::make_unique<MainWindow>(o);
        window->runStartup();
        installArchiveCommands(*window);
        // While a thread runs: is the window locked and the panel shown?
        QObject::connect(window->searchProgress(), &QProgressBar::valueChanged, [this](int) {
            lockedDuringRun = lockedDuringRun && !window->isEnabled() && !window->searchPanel()->isHidden();
        });
    }
    void TearDown() override
    {
        // The window goes first, while the hooks that capture this fixture are still valid.
        window.reset();
        setArchiveFileDialog({});
        setArchiveThreadObserver({});
    }

    // Saves the window's group with print text n holding n graphic objects.
    QString saveSampleGroup(const QString &name)
    {
        Group &g = window->group();
        for (int n = 1; n <= Group::kSize; ++n) {
            // Each text is cleared and refilled with n graphics at x = 0, 12, 24, ...;
            // syncFromText brings the print frame in line with its changed text.
            g.text(n).clear();
            for (int i = 0; i < n; ++i)
                g.text(n).insertObject(kKindGraphic, 12 * i, 2)->setPicture(bars(6, 5));
            g.text(n).setMode(0);
            window->printFrame(n)->syncFromText();
        }
        const QString path = tmp.filePath(name);
        EXPECT_TRUE(window->groupCommands().saveGroupWithPause(path, 0));
        return path;
    }

    // Waits for the thread's end; answers its `ok`.
    bool waitForThread()
    {
        // A null spy means no thread was started.
        EXPECT_TRUE(spy);
        if (!spy)
            return false;
        // If done has already fired, no wait is needed; otherwise wait up to 20 seconds.
        if (spy->isEmpty()) {
            EXPECT_TRUE(spy->wait(20000));
        }
        // The first argument of done is the thread's ok flag; the import tests also read the
        // second one, the GroupImportEnd.
        return !spy->isEmpty() && spy->first().at(0).toBool();
    }

    MessageCapture boxes;
    std::vector<MessageRecord> &messages = boxes.messages;
    MsgAnswer &answer = boxes.yesNoAnswer; // Yes unless a test says otherwise
    QTemporaryDir tmp;
    QString base;
    std::unique_ptr<MainWindow> window;
    std::vector<FileDialogRequest> requests;
    FileDialogAnswer dialogAnswer;
    std::unique_ptr<QSignalSpy> spy;
    int threads = 0;
    bool lockedDuringRun = true;
};

} // namespace

TEST_F(ArchiveCommandsTest, MenuEntriesAreWired)
{
    for (const char *name : {"DrucktextgruppeExportierenNach", "DrucktextgruppeImportieren", "ImportOldDrucktext"}) {
        QAction *a = window->action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    EXPECT_TRUE(window->hasCommandHandler(MainCommand::ExportObject));
}

TEST_F(ArchiveCommandsTest, ExportOfANewGroupIsRefused)
{
    // A new group has no path, so export stops with one error message before any dialog or thread.
    window->groupCommands().newGroup();
    messages.clear();
    runGroupExport(*window);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Gruppe ist noch nicht gespeichert."));
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(threads, 0);
}

TEST_F(ArchiveCommandsTest, ExportThenImportGivesTheGroupBackUnsaved)
{
    const QString groupPath = saveSampleGroup("Eier.tmg");
    ASSERT_FALSE(window->isGroupChanged());
    const QString archive = tmp.filePath("Eier.ztmg");
    dialogAnswer = {true, archive};
    // A successful export beeps once.
    const int beeps = beepCount();
    runGroupExport(*window);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Exportieren Gruppe"));
    EXPECT_EQ(requests[0].defaultExtension, QStringLiteral("ztmg"));
    EXPECT_EQ(requests[0].initialName, QStringLiteral("Eier"));
    EXPECT_TRUE(requests[0].save);
    ASSERT_TRUE(waitForThread());
    EXPECT_TRUE(lockedDuringRun);
    // The progress bar ends at kArchiveSteps; afterwards the window is unlocked and the panel is
    // hidden again.
    EXPECT_EQ(window->searchProgress()->value(), kArchiveSteps);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->searchPanel()->isHidden());
    EXPECT_EQ(beepCount(), beeps + 1);
    QStringList names;
    {
        int err = 0;
        // The archive entry names, in stored order, must equal groupMemberNames exactly, with no
        // extra entries.
        zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
        ASSERT_NE(za, nullptr);
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
            names << QString::fromUtf8(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
        zip_discard(za);
    }
    EXPECT_EQ(names, groupMemberNames(groupPath));

    // Another group, unsaved, with a copied (empty) print text: the import
    // asks first.
    window->groupCommands().newGroup();
    // The copied print text is written as Kopie.tmx in the Tmp folder, which the import's cleanup
    // must leave alone.
    window->groupCommands().copyPrintText();
    const QString clipboard = window->folder(Folder::Tmp) + "Kopie.tmx";
    const QByteArray copied = testutil::readFile(clipboard);
    ASSERT_FALSE(copied.isEmpty());
    messages.clear();
    requests.clear();
    // The spy is reset, so waitForThread fails if the import starts no thread.
    spy.reset();
    // The group is unsaved, so a warning asks first; answer is Yes, so the open dialog follows,
    // without an initial name.
    runGroupImport(*window);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages[0].text, QStringLiteral("Gruppe ist noch nicht gespeichert.\n\nSoll dennoch eine Gruppe importiert werden?"));
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNoDefaultNo);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_TRUE(requests[0].initialName.isEmpty());
    ASSERT_TRUE(waitForThread());
    EXPECT_EQ(spy->first().at(1).toInt(), static_cast<int>(GroupImportEnd::Loaded));
    EXPECT_EQ(window->groupName(), QStringLiteral("Eier.tmg"));
    EXPECT_TRUE(window->groupPath().isEmpty());
    EXPECT_TRUE(window->isGroupChanged());
    for (int n = 1; n <= Group::kSize; ++n) {
        EXPECT_EQ(window->printFrame(n)->text().objectCount(), n);
        EXPECT_TRUE(window->printFrame(n)->filePath().isEmpty());
    }
    EXPECT_TRUE(window->isEnabled());
    // The unpacked files are gone; the copied print text stays and pastes.
    const QStringList left =
        QDir(window->folder(Folder::Tmp)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // No unpacked member and no Import entry may remain in the Tmp folder.
    EXPECT_TRUE(left.filter(QStringLiteral("Eier")).isEmpty()) << left.join(' ').toStdString();
    EXPECT_FALSE(left.contains(QStringLiteral("Import"))) << left.join(' ').toStdString();
    EXPECT_EQ(testutil::readFile(clipboard), copied);
    const int current = window->currentNumber();
    ASSERT_EQ(window->printFrame(current)->text().objectCount(), current);
    // Pasting the empty copy replaces the current frame's n objects with none.
    window->groupCommands().pastePrintText();
    EXPECT_EQ(window->printFrame(current)->text().objectCount(), 0);
}

TEST_F(ArchiveCommandsTest, ImportIsAbandonedOrFailsWithoutTouchingTheGroup)
{
    const QString groupPath = saveSampleGroup("Alt.tmg");
    const QString archive = tmp.filePath("other.ztmg");
    ASSERT_TRUE(exportGroupArchive(groupPath, archive, {}, "another password").ok());

    // Changed group and "Nein": nothing happens.
    window->markGroupChanged();
    answer = MsgAnswer::No;
    dialogAnswer = {true, archive};
    runGroupImport(*window);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(threads, 0);

    // A saved group is imported over without a question; the wrong password
    // fails with the error beep and leaves the group.
    ASSERT_TRUE(window->groupCommands().saveGroupWithPause(groupPath, 0));
    messages.clear();
    const int beeps = beepCount();
    runGroupImport(*window);
    EXPECT_TRUE(messages.empty());
    // Unpacking fails on the foreign password, so ok is false.
    EXPECT_FALSE(waitForThread());
    EXPECT_EQ(spy->first().at(1).toInt(), static_cast<int>(GroupImportEnd::ArchiveFailed));
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(window->groupPath(), groupPath);
    EXPECT_FALSE(window->isGroupChanged());
    EXPECT_EQ(window->printFrame(3)->text().objectCount(), 3);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(ArchiveCommandsTest, OldPrintTextGoesIntoTheCurrentPrintFrame)
{
    PrintText old;
    old.insertObject(kKindGraphic, 7, 3)->setPicture(bars(9, 4));
    const QString oldFolder = tmp.filePath("old");
    QDir().mkpath(oldFolder);
    const QString file = oldFolder + "/Eier.tmo";
    savePrintText(old, file);

    saveSampleGroup("G.tmg");
    // The old print text goes only into frame 2; frame 1 keeps its single object.
    window->setCurrentPrintFrame(2);
    dialogAnswer = {true, file};
    runOldTextImport(*window);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Importieren Drucktext von alten Tamrix-Versionen"));
    EXPECT_EQ(requests[0].defaultExtension, QStringLiteral("tmo"));
    // The first dialog offers the file system root as its first place.
    EXPECT_EQ(requests[0].places.value(0).folder, QDir::rootPath()); // the computer folder at first
    PrintFrame *f = window->printFrame(2);
    ASSERT_EQ(f->text().objectCount(), 1);
    EXPECT_EQ(f->text().object(0)->left, 7);
    EXPECT_EQ(f->filePath(), file);
    EXPECT_TRUE(window->isGroupChanged());
    EXPECT_EQ(window->printFrame(1)->text().objectCount(), 1);

    // The next dialog starts in that folder; a damaged file changes nothing.
    QByteArray bad = testutil::readFile(file);
    bad[bad.size() - 1] = char(bad.back() ^ 1);
    testutil::writeFile(oldFolder + "/bad.tmo", bad);
    dialogAnswer = {true, oldFolder + "/bad.tmo"};
    const int beeps = beepCount();
    runOldTextImport(*window);
    // The second dialog starts in the folder of the last import; the damaged file beeps and leaves
    // frame 2 as it was.
    EXPECT_EQ(requests[1].places.value(0).folder, oldFolder);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(f->filePath(), file);
    EXPECT_EQ(f->text().objectCount(), 1);
}

TEST_F(ArchiveCommandsTest, ObjectPictureIsSavedWithoutTheFocusMark)
{
    saveSampleGroup("G.tmg");
    auto *edit = new EditFrame(window.get());
    edit->setTempFolder(window->folder(Folder::Tmp));
    window->installWorkFrame(WorkFrameKind::Edit, edit, QString::fromLatin1(EditFrame::kTitleKey));
    edit->beginEdit(window->printFrame(1));
    PrintText &work = edit->workingFrame()->text();
    ASSERT_EQ(work.objectCount(), 1);
    const QImage clean = work.object(0)->picture;
    edit->selection().select(work.object(0));
    // drawMark paints the selection mark into the object's picture, so the picture now differs
    // from clean.
    edit->selection().drawMark();
    ASSERT_NE(work.object(0)->picture, clean);

    const QString bmp = tmp.filePath("object.bmp");
    dialogAnswer = {true, bmp};
    // The saved bitmap must match the picture without the mark, and the mark is drawn again
    // afterwards.
    runPictureExport(*window);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Exportieren Objekt als Grafik"));
    EXPECT_EQ(requests[0].places.value(0).folder, window->folder(Folder::Bmp));
    const QImage saved(bmp, "BMP");
    ASSERT_EQ(saved.size(), clean.size());
    for (int y = 0; y < clean.height(); ++y)
        for (int x = 0; x < clean.width(); ++x)
            EXPECT_EQ(qGray(saved.pixel(x, y)) == 0, qGray(clean.pixel(x, y)) == 0) << x << "," << y;
    EXPECT_TRUE(edit->selection().isMarked()); // drawn again

    // Nothing selected: the error beep, no file.
    edit->selection().clear();
    const int beeps = beepCount();
    dialogAnswer = {true, tmp.filePath("none.bmp")};
    runPictureExport(*window);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("none.bmp")));
}
