// Files given to the program: the command line's wait for the end of the
// start-up and ask nothing about the group it made; those handed over later
// ask as "Öffnen" does, and are refused while a work frame is open.
#include "mainwindow_fixture.h"

#include "app/widgets/documentopener.h"
#include "app/widgets/groupcommands.h"
#include "testutil.h"

#include <QFileInfo>

using namespace tamrix;
using namespace tamrix::testing_ui;

namespace {

class DocumentOpenerTest : public MainWindowTest {
protected:
    // A saved group G.tmg whose print text n holds the text "G n" for n in
    // `filled`; the window is new again afterwards.
    QString savedGroup(const QString &name, std::initializer_list<int> filled)
    {
        const QString path = tmp.path() + QLatin1Char('/') + name + QStringLiteral(".tmg");
        for (int n : filled)
            fillText(window->printFrame(n), name + QLatin1Char(' ') + QString::number(n));
        EXPECT_TRUE(window->groupCommands().saveGroupWithPause(path, 0));
        window->groupCommands().newGroup(); // the saved group: no question
        return path;
    }
    static int objects(PrintFrame *f) { return f->text().objectCount(); }
};

} // namespace

TEST_F(DocumentOpenerTest, TheCommandLineWaitsForTheStartupAndAsksNothing)
{
    MainWindow &w = start();
    const QString eggs = savedGroup(QStringLiteral("Eier"), {2, 5});
    DocumentOpener opener(w);
    opener.open({QFileInfo(eggs).path() + QStringLiteral("/Eier_05.tmx")});
    EXPECT_EQ(objects(w.printFrame(5)), 0) << "nothing before the start-up has ended";
    ASSERT_TRUE(w.isGroupChanged()); // a new group counts as changed
    messages.clear();
    opener.ready();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.groupPath(), eggs);
    EXPECT_EQ(objects(w.printFrame(2)), 1);
    EXPECT_EQ(objects(w.printFrame(5)), 1);
    EXPECT_EQ(w.currentNumber(), 5) << "the print text's own number";
}

TEST_F(DocumentOpenerTest, AHandedOverFileAsksAboutAnUnsavedGroup)
{
    MainWindow &w = start();
    const QString eggs = savedGroup(QStringLiteral("Eier"), {1});
    DocumentOpener opener(w);
    opener.ready();
    fillText(w.printFrame(3), QStringLiteral("unsaved"));
    w.markGroupChanged();

    answers.push_back(MsgAnswer::No);
    opener.open({eggs});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(objects(w.printFrame(3)), 1) << "No keeps the unsaved group";
    EXPECT_NE(w.groupPath(), eggs);

    answers.push_back(MsgAnswer::Yes);
    opener.open({eggs});
    EXPECT_EQ(w.groupPath(), eggs);
    EXPECT_EQ(objects(w.printFrame(3)), 0);
    EXPECT_FALSE(w.isGroupChanged());
}

TEST_F(DocumentOpenerTest, RefusedWhileAWorkFrameIsOpen)
{
    MainWindow &w = start();
    const QString eggs = savedGroup(QStringLiteral("Eier"), {1});
    DocumentOpener opener(w);
    opener.ready();
    w.installWorkFrame(WorkFrameKind::Edit, new QWidget, QString());
    w.openWorkFrame(WorkFrameKind::Edit);
    const int beeps = beepCount();
    messages.clear();
    opener.open({eggs});
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(w.groupPath(), eggs);
}

TEST_F(DocumentOpenerTest, APrintTextOfNoGroupBecomesTheFirstOfANewGroup)
{
    MainWindow &w = start();
    const QString eggs = savedGroup(QStringLiteral("Eier"), {4});
    const QString lone = tmp.path() + QStringLiteral("/Einzeln.tmx");
    ASSERT_TRUE(QFile::copy(QFileInfo(eggs).path() + QStringLiteral("/Eier_04.tmx"), lone));
    w.groupCommands().openGroupFile(eggs, false);
    ASSERT_EQ(objects(w.printFrame(4)), 1);
    DocumentOpener opener(w);
    opener.ready();
    opener.open({lone});
    EXPECT_TRUE(messages.empty()) << "the opened group had no unsaved changes";
    EXPECT_EQ(w.groupPath(), QString());
    EXPECT_EQ(objects(w.printFrame(1)), 1);
    EXPECT_EQ(w.printFrame(1)->filePath(), lone);
    EXPECT_EQ(objects(w.printFrame(4)), 0);
    EXPECT_TRUE(w.isGroupChanged());
    EXPECT_EQ(w.currentNumber(), 1);
}

// A binary file named like a group is no group, whatever its line breaks:
// the group that is open stays, and no empty print texts take its place.
TEST_F(DocumentOpenerTest, ABinaryFileNamedLikeAGroupIsNotOpened)
{
    MainWindow &w = start();
    const QString eggs = savedGroup(QStringLiteral("Eier"), {2, 5});
    w.groupCommands().openGroupFile(eggs, false);
    ASSERT_EQ(objects(w.printFrame(5)), 1);
    const QString binary = tmp.path() + QStringLiteral("/Bild.tmg");
    testutil::writeFile(binary, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + QByteArray(12, '\n'));
    EXPECT_FALSE(w.groupCommands().openGroupFile(binary, false));
    EXPECT_EQ(w.groupPath(), eggs);
    EXPECT_EQ(objects(w.printFrame(5)), 1);
}
