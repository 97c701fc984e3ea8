/*
 * Drives the font dialog under gtest. Each test sets a working FontSpec and a preview text, shows
 * the dialog, then checks the face list, the name edit, the italic box, the preview panel and the
 * message boxes that MessageCapture records. The fixture answers every box with Ok, so no message
 * waits for a click. On tear-down it hides the dialog and resets the text registry, so a caption
 * changed by one test does not reach the next. Wheel steps are sent straight to the face list's
 * viewport to walk the faces.
 */
#include "edit/widgets/fontdialog.h"
#include "lang/textregistry.h"
#include "messagecapture.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

class FontDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every captured message box returns Ok at once, so a missing-face message raised while
        // the dialog opens does not stop the test.
        boxes.answer = [](const MessageRecord &) { return MsgAnswer::Ok; };
    }
    void TearDown() override
    {
        dialog.hide();
        // The registry is a single shared instance and the missing-face test changes
        // Form_Font->Caption in it, so later tests would otherwise see that text.
        TextRegistry::instance().resetToDefaults();
    }
    void showWith(const QString &face)
    {
        FontSpec f;
        f.face = face;
        dialog.setWorkingFont(f);
        dialog.setPreviewText(QStringLiteral("[Text Objekt]"));
        dialog.show();
        QTest::qWait(10); // the missing-face message comes after showing
    }
    void wheel(int delta)
    {
        const QPoint at(5, 5);
        // A plain vertical wheel step at (5, 5) of the face list with no button or modifier held;
        // the wheel test uses -120 for one notch down and 120 for one notch up.
        QWheelEvent e(at, dialog.nameList()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the viewport, because a Qt list view takes its wheel events there and not on the
        // list widget itself.
        QApplication::sendEvent(dialog.nameList()->viewport(), &e);
    }

    MessageCapture boxes;
    std::vector<MessageRecord> &messages = boxes.messages;
    FontDialog dialog;
};

} // namespace

TEST_F(FontDialogTest, ShowsTheInstalledFacesAndSelectsTheWorkingFace)
{
    showWith(QStringLiteral("Arial"));
    EXPECT_TRUE(messages.empty());
    ASSERT_GE(dialog.selectedIndex(), 0);
    EXPECT_EQ(dialog.nameList()->currentItem()->text(), QStringLiteral("Arial"));
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Arial"));
    // While the caller's own preview text is shown, the sample-number label reads "."; the
    // five-click test expects the same once it is back at that text.
    EXPECT_EQ(dialog.sampleNumberLabel()->text(), QStringLiteral("."));
    // The preview draws as the objects do: no font smoothing.
    EXPECT_EQ(dialog.previewPanel()->font().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);

    // Italic survives a change of face: row 0 becomes the working face, the name edit follows the
    // list, and the italic flag set before stays.
    dialog.italicBox()->click();
    EXPECT_TRUE(dialog.workingFont().italic);
    dialog.nameList()->setCurrentRow(0);
    EXPECT_EQ(dialog.workingFont().face, dialog.nameList()->item(0)->text());
    EXPECT_EQ(dialog.nameEdit()->text(), dialog.workingFont().face);
    EXPECT_TRUE(dialog.workingFont().italic);
}

// A date object cannot keep italic in its file: the dialog does not offer it
// (a date chosen italic came back upright without a word).
TEST_F(FontDialogTest, NoItalicWhereTheFileCannotKeepIt)
{
    FontSpec f;
    f.face = QStringLiteral("Arial");
    f.italic = true;
    dialog.setWorkingFont(f);
    // Forbidding italic while the set font is italic clears the flag in the working font as well,
    // not only in the box, and the preview drops it too.
    dialog.setItalicAllowed(false);
    dialog.show();
    EXPECT_FALSE(dialog.italicBox()->isEnabled());
    EXPECT_FALSE(dialog.italicBox()->isChecked());
    EXPECT_FALSE(dialog.workingFont().italic);
    EXPECT_FALSE(dialog.previewPanel()->font().italic());
    dialog.hide();

    // Allowing italic again enables the box on the next show.
    dialog.setItalicAllowed(true);
    dialog.show();
    EXPECT_TRUE(dialog.italicBox()->isEnabled());
}

TEST_F(FontDialogTest, FiveClicksOnThePreviewBringTheCallersSampleBack)
{
    showWith(QStringLiteral("Arial"));
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(dialog.previewPanel(), Qt::LeftButton);
        shown << dialog.previewText();
    }
    // Each click moves the preview to the next sample. The third click shows the digits and the
    // fifth is back at the caller's text, so the samples form a cycle of five.
    EXPECT_EQ(shown.at(2), QStringLiteral("0123456789"));
    EXPECT_EQ(shown.at(4), QStringLiteral("[Text Objekt]"));
    EXPECT_EQ(dialog.sampleNumberLabel()->text(), QStringLiteral("."));
}

TEST_F(FontDialogTest, MissingFaceMessageInTheCaptionsLanguage)
{
    showWith(QStringLiteral("Nowhere Sans"));
    ASSERT_EQ(messages.size(), 1u);
    // With the default texts the message is German, and it ends with two line breaks.
    EXPECT_EQ(messages[0].text, QStringLiteral("Die Schrift 'Nowhere Sans' ist auf diesem PC nicht vorhanden!\n\n"));
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
    // A face that is not installed selects no row (-1) but stays the working face, so opening the
    // dialog does not change the caller's font.
    EXPECT_EQ(dialog.selectedIndex(), -1);
    EXPECT_EQ(dialog.workingFont().face, QStringLiteral("Nowhere Sans"));
    dialog.hide();

    // Setting the dialog caption to an English word turns the same missing-face message English,
    // so its language follows the caption text.
    TextRegistry::instance().setText(QStringLiteral("Form_Font->Caption"), QStringLiteral("Typeface"));
    showWith(QStringLiteral("Nowhere Sans"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, QStringLiteral("The font 'Nowhere Sans' is not available on this PC!\n\n"));
}

TEST_F(FontDialogTest, WheelWalksTheFacesAndStopsPastTheEnd)
{
    showWith(QStringLiteral("Arial"));
    const int count = dialog.nameList()->count();
    dialog.nameList()->setCurrentRow(count - 1);
    const QString last = dialog.workingFont().face;
    // One notch past the last row leaves no row selected while the working face keeps the last
    // one; the next notch starts again at row 0.
    wheel(-120); // down past the last entry
    EXPECT_EQ(dialog.selectedIndex(), -1);
    EXPECT_EQ(dialog.workingFont().face, last);
    wheel(-120);
    EXPECT_EQ(dialog.selectedIndex(), 0);
    EXPECT_EQ(dialog.workingFont().face, dialog.nameList()->item(0)->text());
    // Only with a second row can one notch down and one up show that the wheel steps back to row
    // 0.
    if (count > 1) {
        wheel(-120);
        wheel(120);
        EXPECT_EQ(dialog.selectedIndex(), 0);
    }
}

TEST_F(FontDialogTest, EnterAndEscOnTheNameEndTheDialog)
{
    showWith(QStringLiteral("Arial"));
    QTest::keyClick(dialog.nameEdit(), Qt::Key_Return);
    // The result is read after each key: Return on the name edit accepts and Escape rejects.
    // Showing the dialog again between them starts a new run.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    showWith(QStringLiteral("Arial"));
    QTest::keyClick(dialog.nameEdit(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_GE(dialog.width(), 500);
}
