#include "mainwindow_fixture.h"

#include "testutil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

using namespace tamrix;
using tamrix::testing_ui::MainWindowTest;

TEST_F(MainWindowTest, OpenDialogShowsGroupsAndOtherFilesButNoPrintTexts)
{
    MainWindow &w = start();
    const QString data = base + QStringLiteral("/DATA/");
    for (const char *name : {"Eier.tmg", "Eier_01.tmx", "bild.png"})
        testutil::writeFile(data + QLatin1String(name), "x");
    const FileDialogRequest open = w.groupCommands().openGroupRequest();
    EXPECT_EQ(FileDialog::nameFilters(open), (QStringList{QStringLiteral("*.tmg (*.tmg)"), QStringLiteral("* (*)")}));
    EXPECT_EQ(FileDialog::nameFilters(w.groupCommands().saveGroupRequest()), QStringList{QStringLiteral("*.tmg (*.tmg)")});
    EXPECT_EQ(open.workFolder, base + QStringLiteral("/TMP/TMG"));

    QStringList shown;
    QString title;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // Let the file system model read the folder.
        for (int i = 0; i < 100 && shown.size() < 2; ++i) {
            QTest::qWait(20);
            shown.clear();
            for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>(QStringLiteral("listView"))) {
                QAbstractItemModel *m = view->model();
                const QModelIndex root = view->rootIndex();
                for (int r = 0; r < m->rowCount(root); ++r)
                    shown.append(m->index(r, 0, root).data().toString());
            }
        }
        const QString dir = testutil::screenshotDir();
        if (!dir.isEmpty())
            dialog->grab().save(dir + QStringLiteral("/filedialog.png"));
        dialog->reject();
    });
    const FileDialogAnswer answer = FileDialog::execute(open, &w);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(title, QStringLiteral("Öffnen Gruppe"));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Eier.tmg"), QStringLiteral("bild.png")}));
}
