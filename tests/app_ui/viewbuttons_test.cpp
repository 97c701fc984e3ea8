/*
 * Drives the main window through the fixture's start() and checks its view buttons and left-bar
 * menus by object name. The parameter and date buttons lay overlays over the print frames with
 * computed values and release each other, and opening a group releases them. The menus open beside
 * their buttons with fixed entries. Captions change through the process-wide TextRegistry, which
 * is reset before the last test ends.
 */
#include "mainwindow_fixture.h"

#include "lang/textregistry.h"
#include "testutil.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace tamrix;
using tamrix::testing_ui::MainWindowTest;

namespace {
// Pictures for looking at by eye when TAMRIX_SCREENSHOT_DIR names a folder.
void keep(QWidget *w, const char *name)
{
    // An empty result makes keep() do nothing, so a normal run writes no pictures.
    const QString dir = testutil::screenshotDir();
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}
} // namespace

TEST_F(MainWindowTest, ViewButtonsLayTheOverlaysOverEveryPrintText)
{
    MainWindow &w = start();
    fillText(w.printFrame(2), QStringLiteral("Text"));
    // Frame 2 gets lead 10, three copies of 20 mm with 5 mm gaps and trail 7; the 87 mm expected
    // in the title below agrees with 10 + 3 × 20 + 2 × 5 + 7.
    PrintParameters p;
    p.copies = 3;
    p.printLength = 20;
    p.gap = 5;
    p.lead = 10;
    p.trail = 7;
    w.printFrame(2)->setParameters(p);
    w.show();

    QToolButton *param = w.button(QStringLiteral("SpeedButton_ShowParameterX"));
    QToolButton *date = w.button(QStringLiteral("SpeedButton_ShowDatum"));
    QTest::mouseClick(param, Qt::LeftButton);
    // One click shows the overlay on all eight frames, not only the filled one, each at the same
    // rectangle inside its frame.
    for (int n = 1; n <= 8; ++n) {
        EXPECT_TRUE(w.printFrame(n)->parameterOverlay()->isVisible()) << n;
        EXPECT_EQ(w.printFrame(n)->parameterOverlay()->geometry(), QRect(44, 4, 504, 50));
    }
    PrintFrame *f = w.printFrame(2);
    EXPECT_EQ(f->overlayValue(QStringLiteral("Panel_ShowParameterTitel")), QStringLiteral("Parameter X  (Gesamtlänge 87 mm)"));
    EXPECT_EQ(f->overlayValue(QStringLiteral("Label_VorlaufWert")), QStringLiteral("10 mm"));
    EXPECT_EQ(f->overlayValue(QStringLiteral("Label_LageWert")), QStringLiteral("0°"));
    EXPECT_EQ(f->overlayValue(QStringLiteral("Label_Lage")), QStringLiteral("Lage:"));
    keep(&w, "view-parameters");

    // The date button takes over; all may be up.
    QTest::mouseClick(date, Qt::LeftButton);
    // The two buttons act as an exclusive pair: checking the date button unchecks the parameter
    // button and hides its overlay.
    EXPECT_FALSE(param->isChecked());
    EXPECT_TRUE(f->dateOverlay()->isVisible());
    EXPECT_FALSE(f->parameterOverlay()->isVisible());
    EXPECT_EQ(f->overlayValue(QStringLiteral("Label_FormatWert")), QStringLiteral("-"));
    keep(&w, "view-date");
    // A second click on the checked button releases it, so no overlay is left up.
    QTest::mouseClick(date, Qt::LeftButton);
    EXPECT_FALSE(f->dateOverlay()->isVisible());

    // Loading or saving commands release the buttons first.
    QTest::mouseClick(param, Qt::LeftButton);
    // The buttons are released even though the load is declined.
    w.groupCommands().openGroup(); // the question is answered No
    EXPECT_FALSE(param->isChecked());
    EXPECT_FALSE(f->parameterOverlay()->isVisible());
}

TEST_F(MainWindowTest, QuestionMarksOfAPrintTextOnTheWayStayThroughViewSwitches)
{
    MainWindow &w = start();
    w.show();
    PrintFrame *f = w.printFrame(3);
    // Question marks replace the shown values; the view switches below must not overwrite them
    // with the text's own values.
    f->setQuestionMarkCaptions();
    QToolButton *param = w.button(QStringLiteral("SpeedButton_ShowParameterX"));
    QToolButton *date = w.button(QStringLiteral("SpeedButton_ShowDatum"));
    QTest::mouseClick(param, Qt::LeftButton);
    EXPECT_EQ(f->overlayValue(QStringLiteral("Label_AnzahlWert")), QStringLiteral("?"));
    EXPECT_EQ(f->overlayValue(QStringLiteral("Panel_ShowParameterTitel")), QStringLiteral("Parameter X  (Gesamtlänge ? mm)"));
    QTest::mouseClick(date, Qt::LeftButton);
    EXPECT_EQ(f->overlayValue(QStringLiteral("Label_FormatWert")), QStringLiteral("?"));
    // Once the print text is shown again, its own values.
    f->syncFromText();
    // Only syncFromText brings back the text's values: a dash for the format and 1 for the copy
    // count.
    EXPECT_EQ(f->overlayValue(QStringLiteral("Label_FormatWert")), QStringLiteral("-"));
    QTest::mouseClick(param, Qt::LeftButton);
    EXPECT_EQ(f->overlayValue(QStringLiteral("Label_AnzahlWert")), QStringLiteral("1"));
}

TEST_F(MainWindowTest, LeftBarMenusOpenBesideTheirButtonsWithTheirEntries)
{
    MainWindow &w = start();
    w.show();
    QToolButton *b = w.button(QStringLiteral("SpeedButton_Bearbeiten"));
    EXPECT_EQ(b->geometry(), QRect(10, 137, 82, 50));
    QTest::mouseClick(b, Qt::LeftButton);
    QMenu *m = w.menu(QStringLiteral("PopupMenu_AuswahlBearbeiten"));
    ASSERT_TRUE(m->isVisible());
    // The menu's top-left corner sits at the button's last pixel column, one pixel above its top
    // edge, in screen coordinates.
    EXPECT_EQ(m->pos(), b->mapToGlobal(QPoint(b->width() - 1, -1)));
    // Separators are recorded as "-" so the expected list shows where they fall, including the
    // blank entry after the last one.
    QStringList captions;
    for (QAction *a : m->actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Bearbeiten"), QStringLiteral("Übernehme Parameter für alle"),
                                     QStringLiteral("Ausschneiden"), QStringLiteral("Kopieren"), QStringLiteral("Einfügen"),
                                     QStringLiteral("Einfügen Objekte"), QStringLiteral("Einfügen Parameter"),
                                     QStringLiteral("Rapport drucken"), QStringLiteral("-"), QStringLiteral(" ")}));
    EXPECT_EQ(w.action(QStringLiteral("BearbeitenKopieren"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    keep(m, "menu-bearbeiten");
    m->hide();

    // A language file relabels buttons and entries at once.
    TextRegistry::instance().setText(QStringLiteral("Form_Main->DrucktextKopieren->Caption"), QStringLiteral("Copy"));
    // One key named after DrucktextKopieren relabels both that action and BearbeitenKopieren, as
    // the checks below show.
    TextRegistry::instance().setText(QStringLiteral("Form_Main->SpeedButton_Hilfe->Caption"), QStringLiteral("Help"));
    EXPECT_EQ(w.action(QStringLiteral("BearbeitenKopieren"))->text(), QStringLiteral("Copy"));
    EXPECT_EQ(w.action(QStringLiteral("DrucktextKopieren"))->text(), QStringLiteral("Copy"));
    EXPECT_EQ(w.button(QStringLiteral("SpeedButton_Hilfe"))->text(), QStringLiteral("Help"));
    // Restored here because the registry is shared by every test in the process.
    TextRegistry::instance().resetToDefaults();
    EXPECT_EQ(w.button(QStringLiteral("SpeedButton_Hilfe"))->text(), QStringLiteral("Hilfe"));

    // The general menu ends with its last command, no empty row below it.
    QStringList general;
    // Unlike the Bearbeiten menu, this one ends without a separator or blank entry.
    for (QAction *a : w.menu(QStringLiteral("PopupMenu_Algemein"))->actions())
        general.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(general, (QStringList{QStringLiteral("Bedienungsmodus"), QStringLiteral("Sprache"),
                                    QStringLiteral("Bildschirm drucken"), QStringLiteral("Rapport drucken")}));

    // Entries of parts that are not there are present and disabled.
    EXPECT_FALSE(w.action(QStringLiteral("DrucktextgruppeImportieren"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("PopupMenu_Hilfe_Info"))->isEnabled());
    // The download entry is hidden rather than disabled.
    EXPECT_FALSE(w.action(QStringLiteral("DrucktextDownload"))->isVisible());
}
