// Page geometry, the group report's layout, the window copy's fit and the
// texts of the pages.
#include "report/groupreport.h"
#include "report/reportjob.h"
#include "report/reportpage.h"
#include "report/reporttexts.h"
#include "report/windowcopy.h"

#include "lang/languagefile.h"
#include "lang/textregistry.h"
#include "model/rendercaptions.h"

#include <QFontMetrics>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::report;

namespace {

// A4 and Letter in printer dots.
QSize a4(int dpi)
{
    return QSize(qRound(8.2677165 * dpi), qRound(11.6929134 * dpi));
}
QSize letter(int dpi)
{
    return QSize(85 * dpi / 10, 11 * dpi);
}

const QList<int> kEightLengths{42, 42, 42, 42, 42, 42, 42, 42};

TEST(PageGeometry, MarginsResolutionAndPageSize)
{
    const PageGeometry g = PageGeometry::compute(300, 300, a4(300));
    EXPECT_EQ(g.left, 236);
    EXPECT_EQ(g.top, 236);
    EXPECT_EQ(g.right, 2480 - 177);
    EXPECT_EQ(g.bottom, 3508 - 236);
    EXPECT_EQ(g.resolution, 300);
    EXPECT_EQ(g.page, QSize(2067, 3036));
    EXPECT_EQ(g.target(), QRect(236, 236, 2068, 3037));
    EXPECT_EQ(g.lineWidth(), 1);

    // A printer of 1200 dots per inch gets pages of 600 and its pages are
    // stretched onto the paper.
    const PageGeometry fine = PageGeometry::compute(1200, 1200, a4(1200));
    EXPECT_EQ(fine.resolution, 600);
    EXPECT_EQ(fine.page.width(), (fine.right - fine.left) / 2);
    EXPECT_EQ(fine.page.height(), (fine.bottom - fine.top) / 2);
    EXPECT_EQ(fine.scaled(155), 310);
    EXPECT_EQ(fine.lineWidth(), 2);

    // Unequal resolutions: the height follows R / dpiY.
    const PageGeometry odd = PageGeometry::compute(600, 300, QSize(4960, 3508));
    EXPECT_EQ(odd.page.height(), (odd.bottom - odd.top) * 600 / 300);

    EXPECT_TRUE(PageGeometry::compute(300, 300, QSize(100, 100)).isEmpty());
    EXPECT_TRUE(PageGeometry::compute(0, 0, a4(300)).isEmpty());
}

TEST(GroupReportLayout, OffsetsAndStepsOfEachSwitchCombination)
{
    const PageGeometry g = PageGeometry::compute(300, 300, a4(300));
    struct Case {
        bool parameters, date;
        int firstTop; // top of print text 1
        int pitch;    // from one print text's top to the next
        QRect firstParameterOverlay, firstDateOverlay;
    };
    const Case cases[] = {
        // Both: overlays at twice their size, 10 left of and 10 below the
        // frame, the date overlay under the parameter overlay.
        {true, true, 315, 330, QRect(330, 385, 1008, 100), QRect(330, 485, 1008, 100)},
        // One: three times the size, 15 left of and 25 below the frame.
        {true, false, 315, 335, QRect(325, 400, 1512, 150), QRect()},
        {false, true, 315, 335, QRect(), QRect(325, 400, 1512, 150)},
        // Neither: 320 apart.
        {false, false, 400, 320, QRect(), QRect()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "parameters " << c.parameters << " date " << c.date);
        const auto pages = layoutGroupReport(g, kEightLengths, {c.parameters, c.date, false});
        ASSERT_EQ(pages.size(), 1);
        ASSERT_EQ(pages[0].texts.size(), 8);
        const PlacedPrintText &first = pages[0].texts[0];
        EXPECT_EQ(first.area, QRect(350, c.firstTop, 504, 50));
        EXPECT_EQ(first.frame, QRect(340, c.firstTop - 10, 524, 70));
        EXPECT_EQ(first.numberAt, QPoint(165, c.firstTop - 8));
        EXPECT_EQ(first.parameterOverlay, c.firstParameterOverlay);
        EXPECT_EQ(first.dateOverlay, c.firstDateOverlay);
        for (int i = 1; i < 8; ++i)
            EXPECT_EQ(pages[0].texts[i].area.top() - pages[0].texts[i - 1].area.top(), c.pitch) << i;
    }
}

TEST(GroupReportLayout, PrintLengthSetsTheAreaWidth)
{
    const PageGeometry g = PageGeometry::compute(300, 300, a4(300));
    const auto pages = layoutGroupReport(g, {1, 10, 42, 0, 99, 42, 42, 42}, {false, false, false});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].texts[0].area.width(), 12);
    EXPECT_EQ(pages[0].texts[1].area.width(), 120);
    EXPECT_EQ(pages[0].texts[2].area.width(), 504);
    EXPECT_EQ(pages[0].texts[3].area.width(), 12); // out of range lengths are clamped
    EXPECT_EQ(pages[0].texts[4].area.width(), 504);
}

TEST(GroupReportLayout, PagesBreakBelowTheReserveAndEachHoldsAPrintText)
{
    // Letter is shorter than A4: print text 8 goes onto a second page.
    const PageGeometry letter300 = PageGeometry::compute(300, 300, letter(300));
    for (const GroupReportOptions &o : {GroupReportOptions{true, true, false}, GroupReportOptions{true, false, false},
                                        GroupReportOptions{false, false, false}}) {
        const auto pages = layoutGroupReport(letter300, kEightLengths, o);
        ASSERT_EQ(pages.size(), 2);
        EXPECT_EQ(pages[0].texts.size(), 7);
        ASSERT_EQ(pages[1].texts.size(), 1);
        EXPECT_EQ(pages[1].texts[0].index, 7);
        // The next page starts again from the first offset.
        EXPECT_EQ(pages[1].texts[0].area.top(), pages[0].texts[0].area.top());
    }

    // A page so short that no print text lies above the reserve: one print
    // text per page, none dropped, no endless paging.
    const PageGeometry low = PageGeometry::compute(300, 300, QSize(2480, 1000));
    const auto pages = layoutGroupReport(low, kEightLengths, {true, true, false});
    ASSERT_EQ(pages.size(), 8);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(pages[i].texts.size(), 1);
        EXPECT_EQ(pages[i].texts[0].index, i);
    }

    // A page on which a print text cannot stand even alone: no layout.
    EXPECT_TRUE(layoutGroupReport(PageGeometry::compute(300, 300, QSize(2480, 700)), kEightLengths, {}).isEmpty());
    EXPECT_TRUE(layoutGroupReport(PageGeometry::compute(300, 300, QSize(900, 3508)), kEightLengths, {}).isEmpty());
    EXPECT_TRUE(layoutGroupReport(PageGeometry::compute(300, 300, QSize(10, 10)), kEightLengths, {}).isEmpty());
}

TEST(WindowCopyFit, KeepsTheWindowsSizeAndShrinksWhatDoesNotFit)
{
    // 600 dots per inch: six page pixels per screen pixel when it fits.
    const PageGeometry g600 = PageGeometry::compute(600, 600, a4(600));
    const WindowCopyFit small = fitWindowCopy(g600, QSize(300, 200));
    EXPECT_EQ(small.up, 6);
    EXPECT_EQ(small.down, 1);
    EXPECT_FALSE(small.tooLarge);
    EXPECT_EQ(small.frame.size(), QSize(308 * 6, 232 * 6));
    EXPECT_EQ(small.frame.top(), 900);
    EXPECT_EQ(small.frame.left(), (g600.page.width() - 308 * 6) / 2);
    // The image is inset by 8 screen pixels left, right and below and by 32
    // above: (300 + 8 - 16) x (200 + 32 - 40) screen pixels.
    EXPECT_EQ(small.image, QRect(small.frame.left() + 48, 900 + 192, 292 * 6, 192 * 6));

    // 1200 dots per inch: the page is at 600, the factor R / dpiY halves.
    const WindowCopyFit fine = fitWindowCopy(PageGeometry::compute(1200, 1200, a4(1200)), QSize(300, 200));
    EXPECT_EQ(fine.up, 12);
    EXPECT_EQ(fine.frame.size(), QSize(308 * 6, 232 * 6));

    // The main window does not fit at full size: the factor goes down.
    const WindowCopyFit main = fitWindowCopy(g600, QSize(790, 560));
    EXPECT_EQ(main.up, 5);
    EXPECT_GE(main.frame.left(), 0);
    EXPECT_LE(main.frame.bottom() + 1, g600.page.height() - 450);

    // Beyond 1/20: the last size is used and reported.
    const WindowCopyFit huge = fitWindowCopy(g600, QSize(200000, 200));
    EXPECT_TRUE(huge.tooLarge);
    EXPECT_EQ(huge.up, 1);
    EXPECT_EQ(huge.down, 20);
}

TEST(ReportTexts, LanguagesAndPageNumbers)
{
    EXPECT_EQ(reportLanguage(QString()), ReportLanguage::German);
    EXPECT_EQ(reportLanguage(QStringLiteral("  ")), ReportLanguage::German);
    EXPECT_EQ(reportLanguage(QStringLiteral("Deutsch (Schweiz)")), ReportLanguage::German);
    EXPECT_EQ(reportLanguage(QStringLiteral("English")), ReportLanguage::English);
    EXPECT_EQ(reportLanguage(QStringLiteral("Français")), ReportLanguage::French);
    EXPECT_EQ(reportLanguage(QStringLiteral("Italiano")), ReportLanguage::English);

    struct Case {
        ReportLanguage language;
        const char *one, *several, *heading, *progress;
    };
    const Case cases[] = {
        {ReportLanguage::German, "Seite 1", "Seite 2 von 3", "Daten", "Wird ausgeführt... 50 %"},
        {ReportLanguage::English, "Page 1", "Page 2 of 3", "Data", "In progress... 50 %"},
        {ReportLanguage::French, "Page 1", "Page 2 de 3", "Données", "Exécution en cours... 50 %"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pageNumberText(c.language, 1, 1), QString::fromUtf8(c.one));
        EXPECT_EQ(pageNumberText(c.language, 2, 3), QString::fromUtf8(c.several));
        EXPECT_EQ(dataHeading(c.language), QString::fromUtf8(c.heading));
        EXPECT_EQ(progressText(c.language, 50), QString::fromUtf8(c.progress));
    }
}

// The overlays of a report speak the language in force, the change mode
// included (it showed the German list entry in every language).
TEST(ReportTexts, OverlayLabelsFollowTheLanguageInForce)
{
    TextRegistry &registry = TextRegistry::instance();
    const QString date = QStringLiteral("Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->");
    EXPECT_EQ(currentOverlayLabels().changeMode, QStringLiteral("Wechsel:"));
    registry.setText(date + QStringLiteral("Label_Wechsel->Caption"), QStringLiteral("Change:"));
    registry.setText(date + QStringLiteral("ComboBox_Wechsel->Items"),
                     QStringLiteral("daily\nMonday/Thursday\nTuesday/Friday\nWednesday/Saturday"));
    registry.setText(date + QStringLiteral("Label_DatierungEinheit->Caption"), QStringLiteral("days"));
    const OverlayLabels labels = currentOverlayLabels();
    registry.resetToDefaults();

    PrintText text;
    PrintObject *object = text.insertObject(kKindDate, 0, 0);
    object->changeMode = 1;
    object->dateOffset = 2;
    const DateCaptions captions = dateCaptions(text, labels.days, labels.changeModes);
    EXPECT_EQ(labels.changeMode, QStringLiteral("Change:"));
    EXPECT_EQ(captions.changeMode, QStringLiteral("Monday/Thursday"));
    EXPECT_EQ(captions.datingOffset, QStringLiteral("2 days"));
}

// Long captions of other languages shrink to their box in the printed
// overlays (the French print length was cut to "ueur d'impression :").
TEST(ReportTexts, OverlayCaptionsFitTheirBoxes)
{
    for (const char *text : {"Longueur d'impression :", "Mittwoch/Samstag", "Changement :", "Datation :"}) {
        const QString caption = QString::fromUtf8(text);
        const QFont font = overlayTextFont(caption, 88);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(caption), 88) << text;
    }
    const QFont shortText = overlayTextFont(QStringLiteral("Vorlauf:"), 88);
    EXPECT_EQ(shortText.pixelSize(), overlayTextFont(QString(), 88).pixelSize()) << "short captions keep the size";
}

// The printed overlays in each shipped language: every caption and list
// entry fits its box and none stays German in English or French.
TEST(ReportTexts, OverlaysWholeInEveryLanguage)
{
    TextRegistry &registry = TextRegistry::instance();
    registry.resetToDefaults();
    const OverlayLabels german = currentOverlayLabels();
    for (const char *file : {"Deutsch.lng", "English.lng", "Francais.lng"}) {
        SCOPED_TRACE(file);
        lang::LanguageLoader loader;
        ASSERT_EQ(loader.load(QStringLiteral(TAMRIX_SOURCE_DIR "/data/lang/") + QLatin1String(file), registry),
                  lang::kLoaded);
        const OverlayLabels l = currentOverlayLabels();
        const struct {
            QString text, inGerman;
            int box;
        } captions[] = {
            {l.lead, german.lead, 88},
            {l.printLength, german.printLength, 88},
            {l.gap, german.gap, 88},
            {l.copies, german.copies, 88},
            {l.trail, german.trail, 88},
            {l.orientation, german.orientation, 88},
            {l.format, german.format, 70},
            {l.changeMode, german.changeMode, 70},
            {l.datingOffset, german.datingOffset, 70},
            {l.changeModes.value(1), german.changeModes.value(1), 90},
            {l.changeModes.value(3), german.changeModes.value(3), 90},
        };
        const bool isGerman = QLatin1String(file) == QLatin1String("Deutsch.lng");
        for (const auto &c : captions) {
            EXPECT_LE(QFontMetrics(overlayTextFont(c.text, c.box)).horizontalAdvance(c.text), c.box)
                << c.text.toStdString();
            if (!isGerman && c.text != QStringLiteral("Format:"))
                EXPECT_NE(c.text, c.inGerman) << "stays German";
        }
    }
    registry.resetToDefaults();
}

// "Print to file" suggests the group's name in the folder last printed to,
// else in DATA (it suggested the job title in the home folder).
TEST(ReportTexts, PrintFileSuggestion)
{
    QTemporaryDir last;
    const QString data = QStringLiteral("/x/DATA");
    const struct {
        QString group, lastFolder, folder, name;
    } cases[] = {
        {QStringLiteral("/x/DATA/Eier/Eier.tmg"), QString(), data, QStringLiteral("Eier")},
        {QString(), QString(), data, QStringLiteral("Tamrix")},
        {QStringLiteral("/y/Linie 2.tmg"), last.path(), last.path(), QStringLiteral("Linie 2")},
        {QStringLiteral("/y/A.tmg"), QStringLiteral("/no/such/folder"), data, QStringLiteral("A")},
    };
    for (const auto &c : cases) {
        const PrintFileSuggestion s = printFileSuggestion(c.group, data, c.lastFolder);
        EXPECT_EQ(s.folder, c.folder) << c.group.toStdString();
        EXPECT_EQ(s.name, c.name) << c.group.toStdString();
    }
}

} // namespace
