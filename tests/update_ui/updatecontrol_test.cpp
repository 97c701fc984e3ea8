// The update in the main window: the state in the menu entry and the version
// field, the question on the menu entry, on a click on the version field and
// on closing, and the installer started after the window has closed.
#include "../app_ui/mainwindow_fixture.h"

#include "service/widgets/serviceframe.h"
#include "service/widgets/serviceui.h"
#include "update/updatesignature.h"
#include "update/widgets/updatecontrol.h"
#include "widgets/versionfields.h"

#include <QAction>
#include <QElapsedTimer>
#include <QThread>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tamrix;
using namespace tamrix::testing_ui;

namespace {

const Ed25519KeyPair &releaseKey()
{
    static const Ed25519KeyPair key = *generateEd25519KeyPair();
    return key;
}

// A stand-in for the service frame (another area's window) with its version
// field, installed as the main window's service frame.
class VersionFieldFrame : public QWidget, public VersionFields {
public:
    VersionFieldFrame()
        : m_version(new QLineEdit(this))
    {
        m_version->setObjectName(QStringLiteral("Edit_VersionTamrix20"));
    }
    QLineEdit *version() const { return m_version; }

    QList<QWidget *> updateFields() const override { return {m_version}; }
    void showUpdateColour(const QColor &colour) override
    {
        QPalette p = m_version->palette();
        p.setColor(QPalette::Base, colour);
        m_version->setPalette(p);
    }
    bool leaveAsByOk() override { return false; }

private:
    QLineEdit *m_version;
};

class UpdateControlTest : public MainWindowTest {
protected:
    QString updateFolder() const { return base + QStringLiteral("/UPDATE"); }

    // Puts a checked installer of a newer version into the update folder.
    QString placeReadyInstaller()
    {
        const QByteArray installer(2048, 'i');
        // A release a year after this program's, of a newer version.
        const QByteArray info = updateInfoBytes({kOwnRelease.date + 10000, 800}, QStringLiteral("tamrix_2.1_amd64.deb"),
                                                sha256(installer), QStringLiteral("99.0"));
        QString error;
        testutil_write(updateFolder() + QStringLiteral("/INFO.UPD"), info);
        testutil_write(updateFolder() + QStringLiteral("/INFO.UPD.sig"),
                       signEd25519(releaseKey().privateKeyPem, info, &error));
        const QString path = updateFolder() + QStringLiteral("/tamrix_2.1_amd64.deb");
        testutil_write(path, installer);
        return path;
    }
    static void testutil_write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The window with the update, the server unreachable; the launcher is
    // recorded.
    UpdateControl &startWithUpdate()
    {
        MainWindow &w = start();
        control = new UpdateControl(
            w, UpdateServer{QStringLiteral("ftp://127.0.0.1:1/Tamrix"), {}, {}, releaseKey().publicKey}, updateFolder());
        control->setInstallerLauncher([this](const QString &path) {
            launched << path;
            return true;
        });
        return *control;
    }

    // The service frame's version field (the frame is another part's).
    QLineEdit *installVersionField()
    {
        auto *frame = new VersionFieldFrame;
        window->installWorkFrame(WorkFrameKind::Service, frame, QString());
        return frame->version();
    }

    // Runs the thread until its first pass has been shown.
    void runOnePass()
    {
        QSignalSpy shown(control, &UpdateControl::stateShown);
        control->start(600000);
        ASSERT_TRUE(shown.wait(10000));
    }

    QAction *updateEntry() const { return window->action(QStringLiteral("PopupMenu_Service_Update")); }
    int questions() const
    {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const MessageRecord &m) {
            return m.text == UpdateControl::questionText();
        }));
    }

    UpdateControl *control = nullptr;
    QStringList launched;
};

} // namespace

TEST_F(UpdateControlTest, StateInMenuEntryAndVersionField)
{
    UpdateControl &u = startWithUpdate();
    QLineEdit *version = installVersionField();
    u.setState(UpdateState::Idle);
    EXPECT_FALSE(updateEntry()->isEnabled());
    EXPECT_EQ(version->palette().color(QPalette::Base), QColor(192, 192, 192));

    u.setState(UpdateState::Downloading);
    EXPECT_FALSE(updateEntry()->isEnabled());
    EXPECT_EQ(version->palette().color(QPalette::Base), QColor(255, 255, 0));

    // A checked installer in the folder: the thread's pass says ready even
    // without a server.
    placeReadyInstaller();
    runOnePass();
    EXPECT_TRUE(u.isReady());
    EXPECT_TRUE(updateEntry()->isEnabled());
    EXPECT_EQ(version->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(questions(), 0); // nothing is asked until the user acts
}

TEST_F(UpdateControlTest, QuestionOnClosingAndInstallerAfterwards)
{
    struct Case {
        const char *what;
        MsgAnswer update;
        bool tamper;
        int launchedCount;
        int beeps;
        const char *message; // shown after closing, besides the beep
    };
    const Case cases[] = {
        {"No", MsgAnswer::No, false, 0, 0, nullptr},
        {"Yes", MsgAnswer::Yes, false, 1, 0, nullptr},
        {"Yes, installer changed after the check", MsgAnswer::Yes, true, 0, 1,
         "Die Express-Installation wurde nicht gestartet.\n\nDie neue Version im Update-Ordner %1 wurde verändert oder "
         "ist beschädigt: ihre Signatur oder Prüfsumme stimmt nicht."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        launched.clear();
        messages.clear();
        UpdateControl &u = startWithUpdate();
        const QString installer = placeReadyInstaller();
        runOnePass();
        ASSERT_TRUE(u.isReady());
        answers = {MsgAnswer::Yes /* close the unsaved new group */, c.update};
        EXPECT_TRUE(window->close());
        EXPECT_EQ(questions(), 1);
        EXPECT_EQ(messages.back().icon, MsgIcon::Question);
        EXPECT_EQ(messages.back().buttons, MsgButtons::YesNo);
        EXPECT_TRUE(launched.isEmpty()); // not before the window has closed
        if (c.tamper)
            testutil_write(installer, "changed");
        const int beepsBefore = beepCount();
        const std::size_t messagesBefore = messages.size();
        u.finish();
        if (c.message) {
            ASSERT_EQ(messages.size(), messagesBefore + 1);
            EXPECT_EQ(messages.back().icon, MsgIcon::Error);
            EXPECT_EQ(messages.back().text,
                      QString::fromUtf8(c.message).arg(QDir::toNativeSeparators(QFileInfo(installer).absolutePath())));
        } else {
            EXPECT_EQ(messages.size(), messagesBefore);
        }
        EXPECT_EQ(launched.size(), c.launchedCount);
        if (c.launchedCount) {
            EXPECT_EQ(launched.first(), installer);
        }
        EXPECT_EQ(beepCount() - beepsBefore, c.beeps);
    }
}

TEST_F(UpdateControlTest, MenuEntryAndVersionFieldAsk)
{
    UpdateControl &u = startWithUpdate();
    QLineEdit *version = installVersionField();
    window->show();
    placeReadyInstaller();
    runOnePass();

    // No keeps the program running; the question comes again next time.
    answers = {MsgAnswer::No};
    updateEntry()->trigger();
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(window->isVisible());
    answers = {MsgAnswer::No};
    QTest::mouseClick(version, Qt::LeftButton);
    EXPECT_EQ(questions(), 2);
    EXPECT_TRUE(window->isVisible());

    // Yes closes the window (after its own question about the unsaved
    // group), and closing asks no more.
    answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    updateEntry()->trigger();
    EXPECT_EQ(questions(), 3);
    EXPECT_TRUE(u.hasAgreed());
    EXPECT_FALSE(window->isVisible());
    u.finish();
    EXPECT_EQ(launched.size(), 1);

    // Without a ready installer a click on the field does nothing.
    u.setState(UpdateState::Idle);
    QTest::mouseClick(version, Qt::LeftButton);
    EXPECT_EQ(questions(), 3);
}

// The service frame's version and interface fields: a click while an update
// is ready leaves the frame as its OK does and asks once; Yes ends the
// program for the installer.
TEST_F(UpdateControlTest, ServiceFrameFieldsAskOnceAndLeaveTheFrame)
{
    UpdateControl &u = startWithUpdate();
    ServiceUi *service = installServiceFrame(*window);
    ServiceFrame *frame = service->frame();
    window->show();

    placeReadyInstaller();
    runOnePass();
    ASSERT_TRUE(u.isReady());
    EXPECT_EQ(frame->field(QStringLiteral("Edit_VersionTamrix20"))->palette().color(QPalette::Base), QColor(255, 0, 0));
    for (const char *name : {"Edit_VersionTamrix20", "Edit_Kommunikation"}) {
        SCOPED_TRACE(name);
        service->openFrame();
        frame->setPage(ServiceFrame::PcPage);
        const int before = questions();
        answers = {MsgAnswer::No};
        QTest::mouseClick(frame->field(QLatin1String(name)), Qt::LeftButton);
        EXPECT_EQ(questions(), before + 1);
        EXPECT_TRUE(window->isGroupView()) << "the frame was left";
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(u.hasAgreed());
    }

    service->openFrame();
    frame->setPage(ServiceFrame::PcPage);
    answers = {MsgAnswer::Yes /* the update */, MsgAnswer::Yes /* close the unsaved new group */};
    QTest::mouseClick(frame->field(QStringLiteral("Edit_VersionTamrix20")), Qt::LeftButton);
    EXPECT_EQ(questions(), 3);
    EXPECT_TRUE(u.hasAgreed());
    EXPECT_FALSE(window->isVisible());
    u.finish();
    EXPECT_EQ(launched.size(), 1);
}

// A Debian package goes to "pkexec apt-get install" as one argument of a
// list: a path with blanks and shell characters reaches it unchanged.
TEST(UpdateInstaller, DebianPackageToPkexecAsArguments)
{
    QTemporaryDir tmp;
    const QString bin = tmp.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString record = tmp.filePath(QStringLiteral("args"));
    for (const char *tool : {"pkexec", "apt-get"}) {
        const QString path = bin + QLatin1Char('/') + QLatin1String(tool);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") + record.toUtf8() + "'\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);
    const QString package = tmp.filePath(QStringLiteral("a b;$(touch x)/tamrix_2.1_amd64.deb"));
    const bool started = UpdateControl::launchInstaller(package);
    qputenv("PATH", oldPath);
    ASSERT_TRUE(started);
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(record) && clock.elapsed() < 5000)
        QThread::msleep(20);
    QThread::msleep(100);
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{bin + QStringLiteral("/apt-get"), QStringLiteral("install"), QStringLiteral("-y"), package}));
    EXPECT_FALSE(QFile::exists(QDir::root().filePath(QStringLiteral("x"))));
}
