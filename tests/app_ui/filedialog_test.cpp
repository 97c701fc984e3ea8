/*
 * Tests drive the real modal dialog through FileDialog::execute. A zero-delay timer fires once the
 * modal loop runs, finds the dialog as the active modal widget, and polls its view, because the
 * file system model fills in asynchronously. The timer then optionally saves a screenshot and
 * rejects the dialog so execute returns.
 */
#include "mainwindow_fixture.h"

#include "testutil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QTest>
#include <QTimer>

using namespace tamrix;
using tamrix::testing_ui::MainWindowTest;

TEST_F(MainWindowTest, OpenDialogShowsGroupsAndOtherFilesButNoPrintTexts)
{
    MainWindow &w = start();
    const QString data = base + QStringLiteral("/DATA/");
    // One group file, one print text and one unrelated file, so the listing shows which kinds the
    // dialog hides.
    for (const char *name : {"Eier.tmg", "Eier_01.tmx", "bild.png"})
        testutil::writeFile(data + QLatin1String(name), "x");
    const FileDialogRequest open = w.groupCommands().openGroupRequest();
    EXPECT_EQ(FileDialog::nameFilters(open), (QStringList{QStringLiteral("*.tmg (*.tmg)"), QStringLiteral("* (*)")}));
    EXPECT_EQ(FileDialog::nameFilters(w.groupCommands().saveGroupRequest()), QStringList{QStringLiteral("*.tmg (*.tmg)")});
    // The work folder lies under the base folder's TMP/TMG, not the DATA folder used for the
    // files.
    EXPECT_EQ(open.workFolder, base + QStringLiteral("/TMP/TMG"));

    QStringList shown;
    QString title;
    // Queued with zero delay, this runs only after execute has entered the dialog's event loop, so
    // the dialog is already the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // Let the file system model read the folder.
        for (int i = 0; i < 100 && shown.size() < 2; ++i) {
            // Spins the event loop so the model can read the folder; at most 100 rounds of 20 ms,
            // stopping once two names are listed.
            QTest::qWait(20);
            shown.clear();
            // Looks up the dialog's own list view by its object name and reads the names under its
            // root index.
            for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>(QStringLiteral("listView"))) {
                QAbstractItemModel *m = view->model();
                const QModelIndex root = view->rootIndex();
                for (int r = 0; r < m->rowCount(root); ++r)
                    shown.append(m->index(r, 0, root).data().toString());
            }
        }
        const QString dir = testutil::screenshotDir();
        // Screenshots are taken only when a screenshot folder is set.
        if (!dir.isEmpty())
            dialog->grab().save(dir + QStringLiteral("/filedialog.png"));
        // Rejecting ends the modal loop, so the answer below reports no choice.
        dialog->reject();
    });
    const FileDialogAnswer answer = FileDialog::execute(open, &w);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(title, QStringLiteral("Öffnen Gruppe"));
    // The model's row order is not fixed, so it is sorted before comparing.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Eier.tmg"), QStringLiteral("bild.png")}));
}

// The detail view shows its columns whole, and the date in the language of
// the user interface (German here), not in the system's.
TEST_F(MainWindowTest, DetailViewShowsWholeColumnsAndGermanDates)
{
    MainWindow &w = start();
    const QString data = base + QStringLiteral("/DATA/");
    const QString file = data + QStringLiteral("Eier.tmg");
    // A 30000-byte file gives the size column a multi-digit value to fit.
    testutil::writeFile(file, QByteArray(30000, 'x'));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime));
    }
    QString date;
    std::vector<std::pair<int, int>> widths; // section size, width of its texts
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Detail mode shows the tree view with its size, type and date columns.
        dialog->setViewMode(QFileDialog::Detail);
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        for (int i = 0; i < 100 && date.isEmpty(); ++i) {
            QTest::qWait(20);
            QAbstractItemModel *m = tree->model();
            const QModelIndex root = tree->rootIndex();
            for (int r = 0; r < m->rowCount(root); ++r)
                if (m->index(r, 0, root).data().toString() == QLatin1String("Eier.tmg"))
                    date = m->index(r, 3, root).data().toString();
        }
        // A short extra wait lets the header settle its section sizes before they are measured.
        QTest::qWait(50);
        for (int c = 1; c < 4; ++c)
            widths.emplace_back(tree->header()->sectionSize(c), static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(c));
        const QString dir = testutil::screenshotDir();
        if (!dir.isEmpty())
            dialog->grab().save(dir + QStringLiteral("/filedialog-details.png"));
        dialog->reject();
    });
    FileDialog::execute(w.groupCommands().openGroupRequest(), &w);
    // The fixed modification time set above must read as two-digit day, month and year plus hours
    // and minutes.
    EXPECT_EQ(date, QStringLiteral("05.03.26 14:07"));
    ASSERT_EQ(widths.size(), 3u);
    for (const auto &[size, needed] : widths)
        EXPECT_GE(size, needed);
}
