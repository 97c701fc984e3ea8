// Opening, saving and managing groups never writes over files the program
// did not read, and never replaces a group without asking.
#include "mainwindow_fixture.h"

#include "model/groupfile.h"
#include "model/grouprename.h"
#include "testutil.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

using namespace tamrix;
using tamrix::testing_ui::MainWindowTest;

class GroupSafetyTest : public MainWindowTest {
protected:
    // Saves the window's group as DATA/<name>/<name>.tmg, print text n holding "<name> n".
    QString saveGroupNamed(MainWindow &w, const QString &name)
    {
        for (int n = 1; n <= Group::kSize; ++n)
            fillText(w.printFrame(n), QStringLiteral("%1 %2").arg(name).arg(n));
        QDir().mkpath(base + QStringLiteral("/DATA"));
        dialogAnswer = {true, base + QStringLiteral("/DATA/%1.tmg").arg(name)};
        answers.push_back(MsgAnswer::Yes); // into a folder of its own
        w.groupCommands().saveGroupAs();
        return base + QStringLiteral("/DATA/%1/%1.tmg").arg(name);
    }
};

TEST_F(GroupSafetyTest, AGroupThatStopsOpeningPartWayIsNamedAndNeverSavedOverItsFiles)
{
    MainWindow &w = start();
    const QString eier = saveGroupNamed(w, QStringLiteral("Eier"));
    ASSERT_FALSE(w.isGroupChanged());
    // Another group is current when the damaged one is opened.
    const QString enten = saveGroupNamed(w, QStringLiteral("Enten"));
    ASSERT_EQ(w.groupPath(), enten);

    const QString second = groupTextPath(eier, 2);
    QByteArray bytes = testutil::readFile(second);
    ASSERT_GT(bytes.size(), 10);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    testutil::writeFile(second, bytes);
    QList<QByteArray> before;
    for (int n = 1; n <= Group::kSize; ++n)
        before.append(testutil::readFile(groupTextPath(eier, n)));
    const QByteArray groupFileBefore = testutil::readFile(eier);

    messages.clear();
    dialogAnswer = {true, eier};
    w.groupCommands().openGroup();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Drucktext 2"))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Eier_02.tmx"))) << messages[0].text.toStdString();
    // Print text 1 was read; nothing of the other group stays behind.
    EXPECT_EQ(w.printFrame(1)->text().objectCount(), 1);
    for (int n = 2; n <= Group::kSize; ++n)
        EXPECT_EQ(w.printFrame(n)->text().objectCount(), 0) << n;
    EXPECT_TRUE(w.groupPath().isEmpty());
    EXPECT_TRUE(w.isGroupChanged());

    // Ctrl+S asks for a place; cancelling it writes nothing.
    const size_t asked = requests.size();
    dialogAnswer = {false, QString()};
    w.groupCommands().saveGroupCommand();
    EXPECT_EQ(requests.size(), asked + 1);
    EXPECT_TRUE(requests.back().save);
    for (int n = 1; n <= Group::kSize; ++n)
        EXPECT_EQ(testutil::readFile(groupTextPath(eier, n)), before[n - 1]) << n;
    EXPECT_EQ(testutil::readFile(eier), groupFileBefore);
    EXPECT_TRUE(w.isGroupChanged());
}

TEST_F(GroupSafetyTest, SaveAsOntoAGroupInItsOwnFolderAsksFirst)
{
    MainWindow &w = start();
    const QString eier = saveGroupNamed(w, QStringLiteral("Eier"));
    const QByteArray third = testutil::readFile(groupTextPath(eier, 3));

    // A new group saved as DATA/Eier.tmg "into a folder": that is the existing group.
    w.groupCommands().newGroup(); // the saved group is unchanged: no question
    messages.clear();
    dialogAnswer = {true, base + QStringLiteral("/DATA/Eier.tmg")};
    answers.push_back(MsgAnswer::Yes); // into a folder of its own
    answers.push_back(MsgAnswer::No);  // do not replace it
    w.groupCommands().saveGroupAs();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].buttons, MsgButtons::YesNoDefaultNo); // Return keeps the group
    EXPECT_TRUE(messages[1].text.contains(QStringLiteral("Eier.tmg"))) << messages[1].text.toStdString();
    EXPECT_EQ(testutil::readFile(groupTextPath(eier, 3)), third);
    EXPECT_TRUE(w.groupPath().isEmpty());
    EXPECT_TRUE(w.isGroupChanged());

    // Yes replaces it.
    answers.push_back(MsgAnswer::Yes);
    answers.push_back(MsgAnswer::Yes);
    w.groupCommands().saveGroupAs();
    EXPECT_EQ(messages.size(), 4u);
    EXPECT_EQ(w.groupPath(), eier);
    EXPECT_NE(testutil::readFile(groupTextPath(eier, 3)), third);
    EXPECT_FALSE(w.isGroupChanged());
}

// Renaming and deleting a group in the program's file dialog takes its
// print-text files along.
TEST_F(GroupSafetyTest, TheFileDialogRenamesAndDeletesAGroupWithItsPrintTexts)
{
    MainWindow &w = start();
    const QString eier = saveGroupNamed(w, QStringLiteral("Eier"));
    const QString folder = QFileInfo(eier).absolutePath() + QLatin1Char('/');
    testutil::writeFile(folder + QStringLiteral("Ente.tmg"), "x"); // a name that is taken
    FileDialogRequest open = w.groupCommands().openGroupRequest();
    open.startFolder = folder;
    messages.clear();

    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        QAbstractItemModel *m = view->model();
        auto find = [&](const QString &name) {
            for (int i = 0; i < 100; ++i) {
                for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
                    const QModelIndex index = m->index(r, 0, view->rootIndex());
                    if (index.data().toString() == name)
                        return index;
                }
                QTest::qWait(20);
            }
            return QModelIndex();
        };
        QModelIndex index = find(QStringLiteral("Eier.tmg"));
        ASSERT_TRUE(index.isValid());
        // A taken name and a name that is no group are refused with a message.
        EXPECT_FALSE(m->setData(index, QStringLiteral("Ente.tmg")));
        EXPECT_FALSE(m->setData(index, QStringLiteral("Huhn.txt")));
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Eier_01.tmx")));
        // A free name moves the print texts along.
        EXPECT_TRUE(m->setData(index, QStringLiteral("Huhn.tmg")));
        index = find(QStringLiteral("Huhn.tmg"));
        ASSERT_TRUE(index.isValid());
        view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        auto *remove = dialog->findChild<QAction *>(QStringLiteral("qt_delete_action"));
        ASSERT_NE(remove, nullptr);
        remove->setEnabled(true); // as the context menu does for a file that may be deleted
        answers.push_back(MsgAnswer::No);
        remove->trigger();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Huhn.tmg")));
        answers.push_back(MsgAnswer::Yes);
        remove->trigger();
        dialog->reject();
    });
    EXPECT_FALSE(FileDialog::execute(open, &w).ok);
    for (int n = 1; n <= Group::kSize; ++n)
        EXPECT_FALSE(QFileInfo::exists(groupTextPath(eier, n))) << n;
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Huhn.tmg")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Huhn_01.tmx")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Ente.tmg")));
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_TRUE(messages[3].text.contains(QStringLiteral("Huhn.tmg"))) << messages[3].text.toStdString();
}

TEST(GroupRename, TextsMoveWithTheGroupAndNothingMovesWhenATargetIsTaken)
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/A.tmg");
    const QString to = dir.path() + QStringLiteral("/B.tmg");
    for (int n : {1, 3})
        testutil::writeFile(groupTextPath(from, n), QByteArray::number(n));
    testutil::writeFile(groupTextPath(to, 3), "taken");
    GroupFileChange change = renameGroupTexts(from, to);
    EXPECT_FALSE(change.ok);
    EXPECT_EQ(change.file, groupTextPath(to, 3));
    EXPECT_TRUE(QFileInfo::exists(groupTextPath(from, 1)));

    QFile::remove(groupTextPath(to, 3));
    change = renameGroupTexts(from, to);
    EXPECT_TRUE(change.ok);
    EXPECT_EQ(testutil::readFile(groupTextPath(to, 1)), "1");
    EXPECT_EQ(testutil::readFile(groupTextPath(to, 3)), "3");
    EXPECT_FALSE(QFileInfo::exists(groupTextPath(from, 1)));
}

// Renaming a group renames its print-text files and rewrites the group
// file's lines that name them (they kept the old names), keeping its other
// lines; nothing moves when the new name is taken.
TEST(GroupRename, TheGroupFileNamesTheRenamedTexts)
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/A.tmg");
    const QString to = dir.path() + QStringLiteral("/Eier 2.tmg");
    QStringList lines = groupFileLines(from);
    lines << QStringLiteral("COMMENT: kept");
    writeTextLines(from, lines);
    testutil::writeFile(groupTextPath(from, 2), "2");

    writeTextLines(to, {QStringLiteral("taken")});
    EXPECT_FALSE(renameGroup(from, to).ok);
    EXPECT_TRUE(QFileInfo::exists(groupTextPath(from, 2)));
    EXPECT_EQ(readTextLines(from), lines);
    QFile::remove(to);

    ASSERT_TRUE(renameGroup(from, to).ok);
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(testutil::readFile(groupTextPath(to, 2)), "2");
    const QStringList renamed = readTextLines(to);
    ASSERT_EQ(renamed.size(), 10);
    EXPECT_EQ(renamed.mid(0, 9), groupFileLines(to));
    EXPECT_EQ(renamed[2], QStringLiteral("FILE_PATH_02: Eier 2_02.tmx"));
    EXPECT_EQ(renamed[9], QStringLiteral("COMMENT: kept"));
}
