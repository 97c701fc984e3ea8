// The view buttons with every part of the application installed, started
// through the start-up timer as the program starts: the group window, a
// child of the main window, carries view buttons of the same names, and the
// main window's buttons must still switch the group view's overlays.
#include "mainwindow_fixture.h"

#include "app/widgets/helpmenu.h"
#include "edit/widgets/editinstall.h"
#include "lang/widgets/languagecontroller.h"
#include "link/widgets/printerlinkui.h"
#include "archive/widgets/archivecommands.h"
#include "widgets/printframe.h"
#include "preview/widgets/previewinstall.h"
#include "report/widgets/reportprinting.h"
#include "service/widgets/serviceui.h"
#include "update/widgets/updatecontrol.h"
#include "testutil.h"

#include <QTest>
#include <QToolButton>

using namespace tamrix;
using tamrix::testing_ui::MainWindowTest;

TEST_F(MainWindowTest, ViewButtonsSwitchTheOverlaysWithTheWholeApplicationInstalled)
{
    MainWindow &w = start(true);
    HelpMenu *help = installHelpMenu(w);
    LanguageController *language = installLanguage(w);
    PrinterLinkUi *link = installPrinterLink(w);
    installEditFrame(w);
    installArchiveCommands(w);
    installUpdate(w);
    installPreviewWindow(w);
    installServiceFrame(w, link, language);
    installReports(w, link, help);
    bool started = false;
    QObject::connect(&w, &MainWindow::startupFinished, [&] { started = true; });
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 20000));

    QToolButton *param = w.button(QStringLiteral("SpeedButton_ShowParameterX"));
    QToolButton *date = w.button(QStringLiteral("SpeedButton_ShowDatum"));
    ASSERT_EQ(param->window(), &w);
    ASSERT_EQ(date->window(), &w);
    QTest::mouseClick(param, Qt::LeftButton);
    EXPECT_TRUE(param->isChecked());
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(w.printFrame(n)->parameterOverlay()->isVisible()) << n;
    const QString shots = testutil::screenshotDir();
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/view-parameters-installed.png"));
    QTest::mouseClick(date, Qt::LeftButton);
    EXPECT_FALSE(param->isChecked());
    EXPECT_TRUE(w.printFrame(1)->dateOverlay()->isVisible());
    EXPECT_FALSE(w.printFrame(1)->parameterOverlay()->isVisible());
    QTest::mouseClick(date, Qt::LeftButton);
    EXPECT_FALSE(w.printFrame(1)->dateOverlay()->isVisible());
}
