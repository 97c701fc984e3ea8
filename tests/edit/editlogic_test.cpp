/*
 * Tests the editor's helper functions on a PrintText built in memory. objectOfSize appends one
 * text object and selects it, so that moveSelected and alignSelected act on it, fed by the helpers
 * that turn buttons and keys into deltas and codes. Other tests cover the frame mode and move
 * controls of each page, the insertion limits, the dotted focus mark, parameter ranges with the
 * total-length caption, and the font captions, samples and messages.
 */
#include "edit/editlogic.h"
#include "edit/fontlogic.h"
#include "edit/parameterlogic.h"
#include "model/datetext.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::edit;

namespace {
// The object is owned by text. The returned pointer stays valid as long as text lives and the
// object is not removed.
PrintObject *objectOfSize(PrintText &text, int w, int h, int left, int top)
{
    auto o = std::make_unique<PrintObject>(kKindText);
    o->width = w;
    o->height = h;
    o->left = left;
    o->top = top;
    PrintObject *p = text.appendObject(std::move(o));
    text.selectObject(p);
    return p;
}
} // namespace

TEST(EditPages, FrameModeAndMoveControlsFollowThePage)
{
    struct Case {
        int page;
        MoveMode move;
        int frameMode;
        MoveControls controls;
    } cases[] = {
        {kNoPage, MoveMode::Mouse, 2, MoveControls::Hidden},
        {kPageInsert, MoveMode::Mouse, 3, MoveControls::Hidden},
        {kPageMove, MoveMode::Align, 4, MoveControls::ShownIdle},
        {kPageMove, MoveMode::Mouse, 5, MoveControls::Hidden},
        {kPageEdit, MoveMode::Align, 6, MoveControls::Hidden},
        {kPageDelete, MoveMode::Mouse, 7, MoveControls::Hidden},
        {kPageParameters, MoveMode::Mouse, 8, MoveControls::Hidden},
        {kPagePrintHead, MoveMode::Mouse, 2, MoveControls::Hidden},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(frameModeForPage(c.page, c.move), c.frameMode) << c.page;
        EXPECT_EQ(moveControlsForPage(c.page, c.move), c.controls) << c.page;
    }
    EXPECT_EQ(modeGroupWidth(MoveControls::Hidden), 504);
    EXPECT_EQ(modeGroupWidth(MoveControls::Active), 322);
    // printAreaColour takes a frame mode, from 3 to 8 here, and mode 8 paints the area white.
    EXPECT_EQ(printAreaColour(3), QColor(255, 255, 153));
    EXPECT_EQ(printAreaColour(5), QColor(166, 202, 240));
    EXPECT_EQ(printAreaColour(6), QColor(192, 220, 192));
    EXPECT_EQ(printAreaColour(7), QColor(255, 204, 153));
    EXPECT_EQ(printAreaColour(8), QColor(Qt::white));
}

TEST(EditMoves, StepMovesClampToTheArea)
{
    // Object 30 x 10; steps of 12.
    struct Case {
        int left, top;
        MoveButton button;
        int wantLeft, wantTop;
    } cases[] = {
        {-20, 0, MoveButton::Left, -25, 0},  // 5 - W
        {495, 0, MoveButton::Right, 499, 0}, // left edge never beyond 499
        {0, 0, MoveButton::Up, 0, -5},       // 5 - H
        {0, 40, MoveButton::Down, 0, 45},
        {495, 40, MoveButton::RightDown, 499, 45},
        {100, 20, MoveButton::LeftUp, 88, 8},
    };
    for (const Case &c : cases) {
        PrintText text;
        PrintObject *o = objectOfSize(text, 30, 10, c.left, c.top);
        const QPoint d = moveDelta(c.button, 12);
        EXPECT_EQ(text.moveSelected(d.x(), d.y()), 0);
        EXPECT_EQ(o->left, c.wantLeft) << c.left << "," << c.top;
        EXPECT_EQ(o->top, c.wantTop) << c.left << "," << c.top;
    }
    PrintText empty;
    // With no selected object moveSelected returns -1.
    EXPECT_EQ(empty.moveSelected(12, 0), -1);
}

TEST(EditMoves, ArrowKeysMoveByStepCtrlByOneOthersNothing)
{
    EXPECT_EQ(keyMoveDelta(Qt::Key_Left, Qt::NoModifier, 6), QPoint(-6, 0));
    EXPECT_EQ(keyMoveDelta(Qt::Key_Down, Qt::KeypadModifier, 12), QPoint(0, 12));
    // Ctrl moves by 1 whatever the step. The keypad modifier is ignored, with or without Ctrl.
    EXPECT_EQ(keyMoveDelta(Qt::Key_Right, Qt::ControlModifier, 12), QPoint(1, 0));
    EXPECT_EQ(keyMoveDelta(Qt::Key_Up, Qt::ControlModifier | Qt::KeypadModifier, 6), QPoint(0, -1));
    // Shift or Alt, even together with Ctrl, and any key that is not an arrow give no move at all.
    EXPECT_FALSE(keyMoveDelta(Qt::Key_Left, Qt::ShiftModifier, 6));
    EXPECT_FALSE(keyMoveDelta(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 6));
    EXPECT_FALSE(keyMoveDelta(Qt::Key_Left, Qt::AltModifier, 6));
    EXPECT_FALSE(keyMoveDelta(Qt::Key_A, Qt::NoModifier, 6));
}

TEST(EditMoves, AlignmentUsesThePrintLengthAndDoesNotClamp)
{
    PrintText text;
    PrintObject *o = objectOfSize(text, 101, 21, 7, 7);
    auto align = [&](AlignButton b) {
        const QPoint codes = alignCodes(b);
        EXPECT_EQ(text.alignSelected(codes.x(), codes.y()), 0);
    };
    align(AlignButton::CentreH);
    // The default area is 504 dots wide. Centring uses 504 / 2 - 101 / 2 = 252 - 50 = 202 in
    // integer arithmetic, and right alignment gives 504 - 101 = 403.
    EXPECT_EQ(o->left, 202);
    align(AlignButton::Right);
    EXPECT_EQ(o->left, 403);
    align(AlignButton::Left);
    EXPECT_EQ(o->left, 0);
    align(AlignButton::CentreV);
    EXPECT_EQ(o->top, 15); // 25 - 21 / 2
    align(AlignButton::Bottom);
    // The area is 50 high, so bottom alignment gives 50 - 21 = 29.
    EXPECT_EQ(o->top, 29);
    align(AlignButton::Top);
    EXPECT_EQ(o->top, 0);

    PrintParameters p;
    p.printLength = 5; // 60 dots, narrower than the object
    text.setParameters(p);
    align(AlignButton::Right);
    // Right alignment gives 60 - 101 = -41 and is not clamped like a step move.
    EXPECT_EQ(o->left, -41);
}

TEST(EditInsert, OneDateObjectAtMostAndDefaults)
{
    // Today is fixed, so the new date object's text is the known "05.03.24".
    ScopedToday today(QDate(2024, 3, 5));
    PrintText text;
    PrintObject *o = nullptr;
    EXPECT_EQ(insertObjectAt(text, kindForInsertChoice(0), 10, -3, QStringLiteral("[Text Objekt]"), &o),
              InsertResult::Inserted);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->text, QStringLiteral("[Text Objekt]"));
    EXPECT_EQ(o->left, 10);
    EXPECT_EQ(o->top, -3);
    EXPECT_GT(o->width, 0);
    EXPECT_FALSE(o->picture.isNull());

    EXPECT_EQ(insertObjectAt(text, kindForInsertChoice(1), 0, 0, QString(), &o), InsertResult::Inserted);
    EXPECT_EQ(o->kind, kKindDate);
    EXPECT_EQ(o->text, QStringLiteral("05.03.24"));
    EXPECT_EQ(insertObjectAt(text, kKindDate, 5, 5, QString(), &o), InsertResult::DateRefused);
    // A second date object is refused, the out pointer is set to nullptr, and the count stays at
    // 2.
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(text.objectCount(), 2);

    EXPECT_EQ(insertObjectAt(text, kindForInsertChoice(2), 0, 0, QString(), &o), InsertResult::Inserted);
    EXPECT_EQ(o->kind, kKindGraphic);
    // A new graphic object has no picture yet.
    EXPECT_TRUE(o->picture.isNull() || o->picture.width() == 0);
}

TEST(EditInsert, TheObjectLimitRefusesMore)
{
    PrintText text;
    for (int i = 0; i < kMaxObjects; ++i)
        text.appendObject(std::make_unique<PrintObject>(kKindGraphic));
    // Graphic objects fill the text up to kMaxObjects, and the next insert of any kind is refused
    // as Full.
    EXPECT_EQ(insertObjectAt(text, kKindText, 0, 0, QStringLiteral("x")), InsertResult::Full);
    EXPECT_EQ(text.objectCount(), kMaxObjects);
}

TEST(EditFocusMark, DrawnTwiceRestoresThePicture)
{
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(2, 2, qRgb(0, 0, 0));
    const QImage before = picture;
    toggleFocusMark(picture);
    // A dotted edge: the pixels whose x + y is even are inverted, the others
    // keep their ink (a solid edge made small dates unreadable).
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(1, 3), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(4, 3), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(3, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(2, 2), qRgb(0, 0, 0)); // inside: untouched
    EXPECT_EQ(picture.pixel(1, 1), qRgb(255, 255, 255));
    // Each marked pixel is inverted, so a second call restores the picture exactly.
    toggleFocusMark(picture);
    EXPECT_EQ(picture, before);

    // One row pictures: every other pixel inverted once.
    QImage row(3, 1, QImage::Format_RGB32);
    row.fill(Qt::white);
    toggleFocusMark(row);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(row.pixel(x, 0), x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QImage empty;
    // A null image is accepted and stays null.
    toggleFocusMark(empty);
    EXPECT_TRUE(empty.isNull());
}

TEST(EditParameters, RangesAndTotalLengthCaption)
{
    PrintParameters p;
    const QString word = QStringLiteral("Gesamtlänge");
    // The default parameters give a total of 42 mm. The caption before any parameters are known
    // shows "?".
    EXPECT_EQ(parameterGroupCaption(p, word), QStringLiteral("X (Gesamtlänge 42 mm)"));
    EXPECT_EQ(initialParameterGroupCaption(word), QStringLiteral("X (Gesamtlänge ? mm)"));

    setParamValue(p, ParamField::Copies, 3);
    setParamValue(p, ParamField::PrintLength, 20);
    setParamValue(p, ParamField::Gap, 5);
    setParamValue(p, ParamField::Lead, 10);
    setParamValue(p, ParamField::Trail, 15);
    // The total is lead + copies × length + (copies - 1) × gap + trail = 10 + 60 + 10 + 15 = 95.
    EXPECT_EQ(parameterGroupCaption(p, word), QStringLiteral("X (Gesamtlänge 95 mm)"));

    setParamValue(p, ParamField::Copies, 1); // with one copy the spacing does not count
    EXPECT_EQ(p.total(), 20 + 10 + 15);

    struct Case {
        ParamField field;
        int typed;
        int kept;
    } clamps[] = {
        {ParamField::PrintLength, 43, 42},
        {ParamField::PrintLength, 0, 1},
        {ParamField::Copies, 0, 1},
        {ParamField::Copies, 51, 50},
        {ParamField::Lead, 999, 500},
        {ParamField::Trail, -1, 0},
    };
    for (const Case &c : clamps) {
        setParamValue(p, c.field, c.typed);
        EXPECT_EQ(paramValue(p, c.field), c.kept) << c.typed;
    }

    PrintParameters largest;
    for (ParamField f : {ParamField::Lead, ParamField::PrintLength, ParamField::Gap, ParamField::Copies,
                         ParamField::Trail})
        setParamValue(largest, f, 100000);
    // All values are clamped. Lead, gap and trail stop at 500, so 500 + 50 × 42 + 49 × 500 + 500 =
    // 27600.
    EXPECT_EQ(parameterGroupCaption(largest, word), QStringLiteral("X (Gesamtlänge 27600 mm)"));
}

TEST(EditFonts, CaptionNamesFaceAndStyle)
{
    FontSpec f;
    // Without words passed in, the caption uses German words, and "Standard" stands for neither
    // bold nor italic.
    EXPECT_EQ(fontCaption(f), QStringLiteral("Schrift (Arial, Standard)"));
    f.face = QStringLiteral("Verdana");
    f.bold = f.italic = true;
    EXPECT_EQ(fontCaption(f), QStringLiteral("Schrift (Verdana, Fett Kursiv)"));
    f.bold = false;
    FontCaptionWords en{QStringLiteral("Font"), QStringLiteral("Regular"), QStringLiteral("Bold"),
                        QStringLiteral("Italic")};
    // FontCaptionWords replaces the caption word and the three style words.
    EXPECT_EQ(fontCaption(f, en), QStringLiteral("Font (Verdana, Italic)"));
}

TEST(EditFonts, SampleCycleReturnsToTheCallersTextAfterFiveClicks)
{
    SampleCycle c;
    c.reset(QStringLiteral("[Text Objekt]"));
    // reset stores the caller's text, and the marks start with one dot.
    EXPECT_EQ(c.marks(), QStringLiteral("."));
    const QString expected[5] = {SampleCycle::upperSample(), SampleCycle::lowerSample(), QStringLiteral("0123456789"),
                                 SampleCycle::symbolSample(), QStringLiteral("[Text Objekt]")};
    const char *marks[5] = {"..", "...", "....", ".....", "."};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c.next(), expected[i]) << i;
        EXPECT_EQ(c.marks(), QString::fromLatin1(marks[i])) << i;
    }
    // The fifth call brings back the stored text, one dot and state 0.
    EXPECT_EQ(c.state(), 0);
    // The symbol sample shows one ampersand.
    EXPECT_EQ(SampleCycle::symbolSample().count(QLatin1Char('&')), 1);
}

TEST(EditFonts, MissingFaceMessageFollowsTheCaptionsLanguage)
{
    const QString face = QStringLiteral("Foo");
    EXPECT_EQ(missingFaceMessage(QStringLiteral("Schrift"), face),
              QStringLiteral("Die Schrift 'Foo' ist auf diesem PC nicht vorhanden!\n\n"));
    EXPECT_EQ(missingFaceMessage(QStringLiteral("Police"), face),
              QStringLiteral("La police 'Foo' n'est pas disponibles sur ce PC!\n\n"));
    // The caption must match a whole word: "Schriftart" starts with "Schrift" but gets the English
    // message, as does an empty caption.
    for (const char *caption : {"Font", "Schriftart", ""})
        EXPECT_EQ(missingFaceMessage(QString::fromLatin1(caption), face),
                  QStringLiteral("The font 'Foo' is not available on this PC!\n\n"));
}

TEST(EditFonts, InstalledFacesIncludeTheDefaultFace)
{
    const QStringList names = installedFaceNames();
    EXPECT_FALSE(names.isEmpty());
    // The face is looked up by the lower-case name "arial", while an unknown name gives -1.
    EXPECT_GE(faceIndex(names, QStringLiteral("arial")), 0);
    EXPECT_EQ(faceIndex(names, QStringLiteral("No Such Face 123")), -1);
}
