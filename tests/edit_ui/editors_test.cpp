/*
 * Tests the object editors and the parameter editor. With page Bearbeiten open, a click on an
 * object shows the text or date editor for it, and each field writes into the working object as
 * soon as it changes. Number fields are LiveNumberEdits: they clamp what is typed and show the
 * clamped value. They keep the last value and turn red when emptied. The font dialog is given to
 * the frame so tests can answer it from timers. Today is fixed at 2024-03-05, a Tuesday, so date
 * texts are known.
 */
#include "edit/editlogic.h"
#include "edit/widgets/editframe.h"
#include "edit/widgets/fontdialog.h"
#include "edit/widgets/livenumberedit.h"
#include "edit/widgets/objecteditors.h"
#include "edit/widgets/parametereditor.h"
#include "model/datetext.h"
#include "model/objectdraw.h"
#include "model/renderfont.h"
#include "widgets/messages.h"
#include "widgets/printelement.h"
#include "widgets/printframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

// The edit frame on a print text with a text object and a date object;
// clicking an object on page "Bearbeiten" opens its editor.
class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        edit::insertObjectAt(group.text(), kKindText, 10, 5, QStringLiteral("ABC"));
        // Object 0 is the text and object 1 the date. textObject() and dateObject() rely on this
        // order.
        edit::insertObjectAt(group.text(), kKindDate, 200, 10, QString());
        group.syncFromText();
        frame.setTempFolder(dir.path());
        // The frame uses this dialog instead of its own, so the test can click its boxes and close
        // it.
        frame.setFontDialog(&dialog);
        frame.beginEdit(&group);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // Page Bearbeiten must be open for open() to show an editor.
        frame.setPage(edit::kPageEdit);
    }

    PrintText &work() { return frame.workingFrame()->text(); }
    PrintObject *textObject() { return work().object(0); }
    PrintObject *dateObject() { return work().object(1); }
    void open(PrintObject *o) { QTest::mouseClick(frame.elementOf(o), Qt::LeftButton, {}, QPoint(2, 2)); }

    ScopedToday today{QDate(2024, 3, 5)};
    QTemporaryDir dir;
    FontDialog dialog;
    PrintFrame group{1, nullptr};
    EditFrame frame;
};

} // namespace

TEST_F(EditorsTest, TextEditIsAppliedOnEveryChange)
{
    open(textObject());
    TextObjectEditor *ed = frame.textEditor();
    ASSERT_TRUE(ed->isVisible());
    EXPECT_FALSE(frame.dateEditor()->isVisible());
    EXPECT_EQ(ed->textEdit()->text(), QStringLiteral("ABC"));
    EXPECT_EQ(ed->fontGroup()->title(), QStringLiteral("Schrift (Arial, Standard)"));
    const int narrow = textObject()->width;
    // The new text is applied with no confirm step, the width is measured again and the element
    // resizes to match.
    ed->textEdit()->setText(QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(textObject()->text, QStringLiteral("ABCDEFGH"));
    EXPECT_GT(textObject()->width, narrow);
    EXPECT_EQ(frame.elementOf(textObject())->width(), textObject()->width);
    ed->textEdit()->clear();
    // An emptied text is stored as the brackets placeholder, not as an empty string.
    EXPECT_EQ(textObject()->text, QStringLiteral("[]"));
}

// A character a print-text file cannot hold never reaches the object: the
// field refuses it with the error beep and keeps what it had.
TEST_F(EditorsTest, TextEditRefusesCharactersOutsideWindows1252)
{
    open(textObject());
    QLineEdit *edit = frame.textEditor()->textEdit();
    edit->end(false);
    const int beeps = beepCount();
    // As typed or pasted: each insertion is validated.
    for (const char *piece : {"D", "\u03a9", "\u20ac", "E"})
        edit->insert(QString::fromUtf8(piece));
    // The Greek Omega is refused with one beep. The euro sign is accepted, since Windows-1252
    // holds it, and so is the E after the refusal.
    EXPECT_EQ(edit->text(), QString::fromUtf8("ABCD\u20acE"));
    EXPECT_EQ(textObject()->text, QString::fromUtf8("ABCD\u20acE"));
    EXPECT_EQ(beepCount(), beeps + 1);
}

TEST_F(EditorsTest, HeightEditClampsRestoresAndWritesBack)
{
    open(textObject());
    LiveNumberEdit *h = frame.textEditor()->heightEdit();
    EXPECT_EQ(h->text(), QStringLiteral("20"));
    struct Case {
        const char *typed;
        const char *shown;
        int size;
    } cases[] = {{"30", "30", 30}, {"xy", "30", 30}, {"0", "1", 1}, {"5000", "1000", 1000}, {" 24 ", "24", 24}};
    for (const Case &c : cases) {
        h->lineEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(h->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(textObject()->font.size, c.size) << c.typed;
    }
    h->lineEdit()->setText(QString());
    // An empty field turns red and the font size stays at the last valid 24.
    EXPECT_TRUE(h->isRed());
    EXPECT_EQ(textObject()->font.size, 24);
    // The width field shows the width computed from the font, not an entered value.
    EXPECT_EQ(frame.textEditor()->widthEdit()->text().toInt(), fontWidth(textObject()->font));
}

TEST_F(EditorsTest, DateFontWiderThan490DotsIsRefused)
{
    open(dateObject());
    LiveNumberEdit *h = frame.dateEditor()->heightEdit();
    // Height 200 would make the date too wide, so the size stays 20 in the object, in the field
    // and in the dialog's working font.
    h->lineEdit()->setText(QStringLiteral("200"));
    EXPECT_EQ(dateObject()->font.size, 20);
    EXPECT_EQ(h->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog.workingFont().size, 20);
}

TEST_F(EditorsTest, DateEditorLoadsAndChangesTheDateValues)
{
    dateObject()->dateFormat = 21;
    open(dateObject());
    DateObjectEditor *ed = frame.dateEditor();
    ASSERT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->formatList()->currentText(), QStringLiteral("yyyy.mm.dd"));

    ed->formatList()->setCurrentIndex(0);
    // List entry 0 is format 1, day.month.year of today.
    EXPECT_EQ(dateObject()->dateFormat, 1);
    EXPECT_EQ(dateObject()->text, QStringLiteral("05.03.2024"));
    ed->changeModeList()->setCurrentIndex(1); // Monday/Thursday
    // Change mode Monday/Thursday moves today, Tuesday 5 March, back to Monday 4 March. The
    // overlay label shows the mode's name.
    EXPECT_EQ(dateObject()->text, QStringLiteral("04.03.2024"));
    EXPECT_EQ(frame.workingFrame()->overlayValue(QStringLiteral("Label_WechselWert")),
              QStringLiteral("Montag/Donnerstag"));

    ed->offsetEdit()->lineEdit()->setText(QStringLiteral("2"));
    // Offset 2 gives Thursday 7 March.
    EXPECT_EQ(dateObject()->text, QStringLiteral("07.03.2024"));
    ed->offsetEdit()->lineEdit()->setText(QStringLiteral("-40"));
    // -40 is clamped to -28. An empty field turns red and keeps -28.
    EXPECT_EQ(ed->offsetEdit()->text(), QStringLiteral("-28"));
    EXPECT_EQ(dateObject()->dateOffset, -28);
    ed->offsetEdit()->lineEdit()->setText(QString());
    EXPECT_TRUE(ed->offsetEdit()->isRed());
    EXPECT_EQ(dateObject()->dateOffset, -28);
}

TEST_F(EditorsTest, BoldItalicCaptionInBothFrames)
{
    for (PrintObject *o : {textObject(), dateObject()}) {
        o->font.face = QStringLiteral("DejaVu Sans");
        o->font.bold = o->font.italic = true;
    }
    open(textObject());
    // Bold and italic together give the caption "Fett Kursiv", the same in both editors.
    EXPECT_EQ(frame.textEditor()->fontGroup()->title(), QStringLiteral("Schrift (DejaVu Sans, Fett Kursiv)"));
    open(dateObject());
    EXPECT_EQ(frame.dateEditor()->fontGroup()->title(), QStringLiteral("Schrift (DejaVu Sans, Fett Kursiv)"));
}

TEST_F(EditorsTest, FontButtonAppliesTheDialogsChoiceOnlyWithOk)
{
    open(textObject());
    // The zero timer is armed before the click, so it clicks the bold box and closes the dialog
    // after the font button has opened it.
    auto answer = [this](bool ok) {
        QTimer::singleShot(0, &dialog, [this, ok] {
            dialog.boldBox()->click();
            ok ? dialog.confirm() : dialog.cancel();
        });
        frame.textEditor()->fontButton()->click();
    };
    answer(false);
    EXPECT_FALSE(textObject()->font.bold);
    answer(true); // the cancelled choice stays in the working font, the second click takes bold off again
    EXPECT_FALSE(textObject()->font.bold);
    // Bold is toggled on again, and the caption follows.
    answer(true);
    EXPECT_TRUE(textObject()->font.bold);
    EXPECT_EQ(frame.textEditor()->fontGroup()->title(), QStringLiteral("Schrift (Arial, Fett)"));
}

// --- parameter editor -------------------------------------------------------

TEST(ParameterEditor, EditsClampAndGoIntoThePrintFrameAtOnce)
{
    // A ParameterEditor alone, on a bare print frame, so the defaults appear: 42 mm length and 10
    // gap.
    PrintFrame printFrame(1, nullptr);
    ParameterEditor ed;
    ed.load(&printFrame);
    EXPECT_EQ(ed.groupBox()->title(), QStringLiteral("X (Gesamtlänge 42 mm)"));
    EXPECT_EQ(ed.printLengthEdit()->text(), QStringLiteral("42"));
    EXPECT_EQ(ed.gapEdit()->text(), QStringLiteral("10"));

    struct Case {
        LiveNumberEdit *edit;
        const char *typed;
        const char *shown;
    } cases[] = {
        {ed.printLengthEdit(), "43", "42"},
        {ed.printLengthEdit(), "0", "1"},
        {ed.copiesEdit(), "0", "1"},
        {ed.leadEdit(), "999", "500"},
    };
    for (const Case &c : cases) {
        c.edit->lineEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_EQ(printFrame.parameters().printLength, 1);
    EXPECT_EQ(printFrame.parameters().lead, 500);

    ed.printLengthEdit()->lineEdit()->setText(QStringLiteral("20"));
    // Length 20 gives a shape width of 240, so 12 dots per mm.
    EXPECT_EQ(printFrame.shape()->x(), 240);
    ed.copiesEdit()->lineEdit()->setText(QStringLiteral("3"));
    ed.gapEdit()->lineEdit()->setText(QStringLiteral("5"));
    ed.leadEdit()->lineEdit()->setText(QStringLiteral("10"));
    ed.trailEdit()->lineEdit()->setText(QStringLiteral("15"));
    // Total 95 = 3 copies x 20 + 2 gaps x 5 + lead 10 + trail 15.
    EXPECT_EQ(ed.groupBox()->title(), QStringLiteral("X (Gesamtlänge 95 mm)"));

    ed.copiesEdit()->lineEdit()->setText(QString());
    // An empty copies field turns red and the frame keeps 3.
    EXPECT_TRUE(ed.copiesEdit()->isRed());
    EXPECT_EQ(printFrame.parameters().copies, 3);

    ed.orientation180()->click();
    // The orientation button writes orientation 1 without touching the copies.
    EXPECT_EQ(printFrame.parameters().orientation, 1);
    EXPECT_EQ(printFrame.parameters().copies, 3);
}

// A total the printer cannot count (over 65535 columns) shows in red, and
// OK of the edit frame refuses it with the length in the message.
TEST_F(EditorsTest, TotalBeyondThePrintersCountIsRedAndRefused)
{
    frame.setPage(edit::kPageParameters);
    ParameterEditor *ed = frame.findChild<ParameterEditor *>();
    ASSERT_NE(ed, nullptr);
    const QColor normal = ed->groupBox()->palette().color(QPalette::WindowText);
    // The title and labels of the enabled editor are not the disabled grey.
    EXPECT_NE(normal, ed->groupBox()->palette().color(QPalette::Disabled, QPalette::WindowText));
    ed->copiesEdit()->lineEdit()->setText(QStringLiteral("50"));
    ed->gapEdit()->lineEdit()->setText(QStringLiteral("100"));
    // 50 copies with gap 100 push the total past what the printer can count, and the title and
    // labels turn red.
    EXPECT_EQ(ed->groupBox()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QString shown;
    // The handler catches the refusal text from OK and is removed afterwards, so no other test
    // sees it.
    setMessageHandler([&](const MessageRecord &m) {
        shown = m.text;
        return MsgAnswer::Ok;
    });
    frame.findChild<QPushButton *>(QStringLiteral("BitBtn_OK"))->click();
    setMessageHandler({});
    EXPECT_TRUE(shown.contains(QStringLiteral("6983 mm"))) << shown.toStdString();
    // The refused OK keeps the frame open, and a valid gap turns the colour back to normal.
    EXPECT_TRUE(frame.isVisible()); // still editing
    ed->gapEdit()->lineEdit()->setText(QStringLiteral("10"));
    EXPECT_EQ(ed->groupBox()->palette().color(QPalette::WindowText), normal);
}

TEST(ParameterEditor, LoadingShowsTheFramesValuesWithoutChangingThem)
{
    PrintFrame printFrame(1, nullptr);
    PrintParameters p;
    p.copies = 2;
    p.orientation = 1;
    p.printLength = 1;
    // The values differ from the defaults, so load() must show them rather than its own.
    printFrame.setParameters(p);
    ParameterEditor ed;
    ed.load(&printFrame);
    EXPECT_EQ(ed.copiesEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(ed.printLengthEdit()->text(), QStringLiteral("1"));
    EXPECT_TRUE(ed.orientation180()->isChecked());
    // Loading writes nothing back: the frame's parameters still equal p.
    EXPECT_EQ(printFrame.parameters(), p);
}

// A selected date of 14 dots stays readable: the focus mark inverts every
// other pixel along the edges, not whole rows of its digits.
TEST_F(EditorsTest, ASmallSelectedDateStaysReadable)
{
    open(dateObject());
    LiveNumberEdit *h = frame.dateEditor()->heightEdit();
    // setText plus Return applies the height here, instead of a change on the inner line edit.
    h->setText(QStringLiteral("14"));
    QTest::keyClick(h, Qt::Key_Return);
    ASSERT_LE(dateObject()->height, 14);
    // The clean picture is taken without the mark and then compared with the marked one.
    frame.selection().removeMark();
    const QImage clean = dateObject()->picture.convertToFormat(QImage::Format_RGB32);
    frame.selection().drawMark();
    const QImage marked = dateObject()->picture.convertToFormat(QImage::Format_RGB32);
    for (int y : {0, clean.height() - 1}) {
        int changed = 0;
        for (int x = 0; x < clean.width(); ++x)
            changed += clean.pixel(x, y) != marked.pixel(x, y);
        // At most half the pixels of the top and bottom rows, rounded up, may differ. For a width
        // of 9 that is (9+1)/2=5, which is every other pixel.
        EXPECT_LE(changed, (clean.width() + 1) / 2) << "row " << y;
    }
}
