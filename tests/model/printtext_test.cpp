/*
 * Checks the in-memory model of one print text and of a group. PrintParameters holds the print
 * run, computes its total in 16-bit arithmetic and packs itself into a ten-byte record. PrintText
 * owns its objects in file order and keeps a separate z-order list and one selected object. It
 * limits the count to kMaxObjects and to one date object, and answers selected-object calls with
 * return codes when nothing is selected. Moving clamps an object to fixed bounds, aligning uses
 * the print length without clamping, and copies are deep, with selection and z-order remapped to
 * the copied objects.
 */
#include "model/datetext.h"
#include "model/group.h"
#include "model/printtext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

TEST(PrintParameters, DefaultsAndTotalLength)
{
    const PrintParameters d;
    EXPECT_EQ(d.printLength, 42);
    EXPECT_EQ(d.copies, 1);
    EXPECT_EQ(d.gap, 10);
    EXPECT_EQ(d.lead, 0);
    EXPECT_EQ(d.trail, 0);
    EXPECT_EQ(d.orientation, 0);
    // With one copy and no lead, trail or gap, the total is just the print length.
    EXPECT_EQ(d.total(), 42);

    PrintParameters p{.copies = 3, .trail = 7, .lead = 10, .printLength = 20, .gap = 5};
    // 87 fits the lead, three lengths, two gaps and the trail: 10 + 3 × 20 + 2 × 5 + 7.
    // trailForTotal takes the other parts away again to recover the 7.
    EXPECT_EQ(p.total(), 87);
    EXPECT_EQ(p.trailForTotal(87), 7);

    // 16-bit arithmetic both ways: a total that wraps still gives trail back.
    p.trail = 500;
    p.copies = 255;
    p.printLength = 42;
    p.gap = 500;
    // By the same sum the total here is 255 × 42 + 254 × 500 + 500 = 138210, which is past 65535.
    // Because both directions wrap at 16 bits, subtracting still gives the trail back exactly.
    EXPECT_EQ(p.trailForTotal(p.total()), 500);
}

TEST(PrintParameters, TenByteRecordRoundTrip)
{
    const PrintParameters p{.copies = 2, .trail = -3, .lead = 300, .orientation = 1, .printLength = 17, .gap = 12};
    const QByteArray r = p.toRecord();
    ASSERT_EQ(r.size(), 10);
    // The fixed ten-byte layout is compared byte for byte and then parsed back equal to the
    // original.
    EXPECT_EQ(r, QByteArray::fromHex("02fdff2c010111000c00"));
    EXPECT_EQ(PrintParameters::fromRecord(r), p);
}

TEST(PrintText, ClearedState)
{
    PrintText t;
    t.insertObject(kKindText, 3, 4);
    t.selectObject(t.object(0));
    t.setChecksum(0x1234);
    t.setReservedWord(7);
    t.setFilePath(QStringLiteral("a.tmx"));
    t.setParameters(PrintParameters{.copies = 4});
    // clear resets the objects, selection, checksum, reserved word, path, parameters and z-order.
    t.clear();
    EXPECT_EQ(t.objectCount(), 0);
    EXPECT_EQ(t.selected(), nullptr);
    EXPECT_EQ(t.checksum(), 0);
    EXPECT_EQ(t.reservedWord(), 0);
    EXPECT_TRUE(t.filePath().isEmpty());
    EXPECT_EQ(t.parameters(), PrintParameters());
    EXPECT_TRUE(t.zOrder().empty());
}

TEST(PrintText, InsertDefaultsByKind)
{
    const ScopedToday today(QDate(2026, 3, 5));
    PrintText t;
    // Positions are taken as given at insertion, without clamping, so -7 stays.
    PrintObject *text = t.insertObject(kKindText, -7, 60);
    PrintObject *graphic = t.insertObject(kKindGraphic, 1, 2);
    PrintObject *date = t.insertObject(kKindDate, 3, 4);
    EXPECT_EQ(text->left, -7);
    EXPECT_EQ(text->top, 60);
    EXPECT_EQ(text->text, QStringLiteral("[Text Objekt]"));
    EXPECT_EQ(text->font, FontSpec());
    EXPECT_EQ(text->font.face, QStringLiteral("Arial"));
    EXPECT_EQ(text->font.size, 20);
    EXPECT_EQ(text->font.charset, 1);
    EXPECT_EQ(graphic->text, QStringLiteral("[Grafik]"));
    EXPECT_TRUE(graphic->picture.isNull());
    // A new date object uses format 2, which gives a two-digit year for the fixed date.
    EXPECT_EQ(date->dateFormat, 2);
    EXPECT_EQ(date->changeMode, 0);
    EXPECT_EQ(date->dateOffset, 0);
    EXPECT_EQ(date->text, QStringLiteral("05.03.26"));
    EXPECT_EQ(t.dateObjectCount(), 1);
    // indexOf counts in insertion order, which is the file order.
    EXPECT_EQ(t.indexOf(graphic), 1);
}

TEST(PrintText, KindsOtherThanGraphicAndDateAreText)
{
    // Kind values other than the date and graphic constants count as text, including 0 and 65535.
    for (std::uint16_t kind : {0, 1000, 1, 2999, 65535}) {
        PrintObject o(kind);
        EXPECT_TRUE(o.isText()) << kind;
    }
    EXPECT_FALSE(PrintObject(kKindDate).isText());
    EXPECT_FALSE(PrintObject(kKindGraphic).isText());
}

TEST(PrintText, LimitsRefuseThe256thObjectAndASecondDate)
{
    PrintText t;
    t.insertObject(kKindDate, 0, 0);
    // A second date throws and leaves the count unchanged.
    EXPECT_THROW(t.insertObject(kKindDate, 0, 0), PrintTextError);
    EXPECT_EQ(t.objectCount(), 1);
    // Together with the date, this fills the text to 255 objects.
    for (int i = 1; i < kMaxObjects; ++i)
        t.insertObject(kKindText, i, 0);
    EXPECT_EQ(t.objectCount(), 255);
    EXPECT_TRUE(t.isFull());
    EXPECT_THROW(t.insertObject(kKindText, 0, 0), PrintTextError);
    // Insert, raster and append all refuse once the text is full.
    EXPECT_THROW(t.insertRaster(QImage(500, 50, QImage::Format_Grayscale8)), PrintTextError);
    EXPECT_THROW(t.appendObject(std::make_unique<PrintObject>()), PrintTextError);
    EXPECT_EQ(t.objectCount(), 255);
}

TEST(PrintText, NothingSelected)
{
    PrintText t;
    PrintObject *o = t.insertObject(kKindText, 10, 10);
    o->width = 20;
    o->height = 20;
    // With nothing selected, the calls report failure by return value instead of throwing. The
    // text query gives "error 1", move and align give -1, the setters give -11, the picture width
    // gives -1 and the date format gives 0, while setSelectedDateOffset does nothing.
    EXPECT_EQ(t.selectedText(), QStringLiteral("error 1"));
    EXPECT_EQ(t.moveSelected(12, 12), -1);
    EXPECT_EQ(t.alignSelected(PrintText::kAlignStart, PrintText::kAlignStart), -1);
    EXPECT_EQ(t.setSelectedFont(FontSpec{QStringLiteral("Courier"), 8, 0, true, false, 0}), -11);
    EXPECT_EQ(t.setSelectedText(QStringLiteral("x")), -11);
    EXPECT_EQ(t.setSelectedPicture(QImage(3, 3, QImage::Format_Grayscale8)), -11);
    EXPECT_EQ(t.selectedPictureWidth(), -1);
    EXPECT_EQ(t.selectedDateFormat(), 0);
    t.setSelectedDateOffset(5);
    // The object keeps its position, font and text, which shows none of the calls above changed
    // it.
    EXPECT_EQ(o->left, 10);
    EXPECT_EQ(o->top, 10);
    EXPECT_EQ(o->font, FontSpec());
    EXPECT_EQ(o->text, QStringLiteral("[Text Objekt]"));
    EXPECT_EQ(t.takeSelected(), nullptr);
    EXPECT_EQ(t.objectCount(), 1);

    // An object of another print text cannot be selected.
    PrintObject foreign;
    // selectObject ignores a pointer that is not one of this text's objects.
    t.selectObject(&foreign);
    EXPECT_EQ(t.selected(), nullptr);
}

TEST(PrintText, MoveClampsStepMoves)
{
    struct Case {
        int left, top, width, height, dx, dy, wantLeft, wantTop;
    };
    // Left is clamped to between 5 − width and 499, and top to between 5 − height and 45. For
    // example, −20 − 12 = −32 is raised to 5 − 30 = −25.
    const Case cases[] = {
        {-20, 0, 30, 10, -12, 0, -25, 0},  // keeps five columns inside on the left
        {495, 0, 30, 10, 12, 0, 499, 0},   // left edge stops at 499
        {0, 0, 30, 10, 0, -12, 0, -5},     // five rows stay inside at the top
        {0, 40, 30, 10, 0, 12, 0, 45},     // and at the bottom
        {100, 20, 30, 10, 6, -6, 106, 14}, // inside: no clamping
        {480, 0, 600, 10, 100, 0, 499, 0}, // fixed limit, whatever the print length
    };
    for (const Case &c : cases) {
        PrintText t;
        PrintObject *o = t.insertObject(kKindText, c.left, c.top);
        o->width = c.width;
        o->height = c.height;
        t.selectObject(o);
        EXPECT_EQ(t.moveSelected(c.dx, c.dy), 0);
        EXPECT_EQ(o->left, c.wantLeft) << c.left << "+" << c.dx;
        EXPECT_EQ(o->top, c.wantTop) << c.top << "+" << c.dy;
    }
}

TEST(PrintText, AlignInThePrintLength)
{
    PrintText t;
    PrintObject *o = t.insertObject(kKindText, 33, 33);
    o->width = 101;
    o->height = 11;
    t.selectObject(o);
    // The horizontal area is 504 columns at the default print length and the vertical one is 50
    // rows. Centring gives 252 − 101/2 = 202 and end gives 504 − 101 = 403; vertically, centring
    // gives 25 − 5 = 20 and end gives 50 − 11 = 39. kAlignKeep leaves its axis alone.
    t.alignSelected(PrintText::kAlignCentre, PrintText::kAlignKeep);
    EXPECT_EQ(o->left, 202);
    EXPECT_EQ(o->top, 33);
    t.alignSelected(PrintText::kAlignEnd, PrintText::kAlignCentre);
    EXPECT_EQ(o->left, 403);
    EXPECT_EQ(o->top, 20);
    t.alignSelected(PrintText::kAlignStart, PrintText::kAlignEnd);
    EXPECT_EQ(o->left, 0);
    EXPECT_EQ(o->top, 39);

    // No clamping: wider than a 10 mm print length gives a negative Left.
    PrintParameters p;
    p.printLength = 10;
    t.setParameters(p);
    t.alignSelected(PrintText::kAlignEnd, PrintText::kAlignStart);
    // At print length 10 the area is 120 columns, so end alignment gives 19, and a width of 300
    // gives 120 − 300 = −180.
    EXPECT_EQ(o->left, 120 - 101);
    o->width = 300;
    t.alignSelected(PrintText::kAlignEnd, PrintText::kAlignKeep);
    EXPECT_EQ(o->left, -180);
    o->width = 301;
    t.alignSelected(PrintText::kAlignCentre, PrintText::kAlignKeep);
    // Centring uses integer halves: 120/2 − 301/2 = 60 − 150 = −90.
    EXPECT_EQ(o->left, 60 - 150);
}

TEST(PrintText, DeleteSelectedHandsTheObjectOver)
{
    PrintText t;
    PrintObject *a = t.insertObject(kKindText, 0, 0);
    PrintObject *b = t.insertObject(kKindGraphic, 0, 0);
    PrintObject *c = t.insertObject(kKindDate, 0, 0);
    t.selectObject(b);
    // Ownership passes to the caller, and the object leaves the list, the z-order and the
    // selection.
    std::unique_ptr<PrintObject> taken = t.takeSelected();
    // Out of the list at once, still alive for the handler that asked.
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(taken->text, QStringLiteral("[Grafik]"));
    EXPECT_EQ(t.objectCount(), 2);
    EXPECT_EQ(t.indexOf(b), -1);
    EXPECT_EQ(t.selected(), nullptr);
    EXPECT_EQ(t.zOrder(), (std::vector<PrintObject *>{a, c}));
    // The room is free again.
    t.selectObject(c);
    // Removing the only date frees the one-date limit, so a new date can be inserted.
    t.deleteSelected();
    EXPECT_NO_THROW(t.insertObject(kKindDate, 0, 0));
}

TEST(PrintText, ZOrderIsSeparateFromTheFileOrder)
{
    PrintText t;
    PrintObject *a = t.insertObject(kKindText, 0, 0);
    PrintObject *b = t.insertObject(kKindText, 0, 0);
    PrintObject *c = t.insertObject(kKindText, 0, 0);
    // bringToFront moves the object to the end of zOrder, and sendToBack moves it to the start.
    t.bringToFront(a);
    EXPECT_EQ(t.zOrder(), (std::vector<PrintObject *>{b, c, a}));
    t.sendToBack(c);
    EXPECT_EQ(t.zOrder(), (std::vector<PrintObject *>{c, b, a}));
    // File order is untouched by z-order moves.
    EXPECT_EQ(t.object(0), a);
    EXPECT_EQ(t.object(2), c);
}

TEST(PrintText, SelectedValuesAndPicture)
{
    PrintText t;
    PrintObject *d = t.insertObject(kKindDate, 0, 0);
    t.selectObject(d);
    t.setSelectedDateFormat(21);
    t.setSelectedChangeMode(3);
    t.setSelectedDateOffset(-28);
    EXPECT_EQ(t.selectedDateFormat(), 21);
    EXPECT_EQ(t.selectedChangeMode(), 3);
    EXPECT_EQ(t.selectedDateOffset(), -28);

    PrintObject *g = t.insertObject(kKindGraphic, 0, 0);
    t.selectObject(g);
    // The object takes its width and height from the picture.
    EXPECT_EQ(t.setSelectedPicture(QImage(17, 9, QImage::Format_Grayscale8)), 0);
    EXPECT_EQ(g->width, 17);
    EXPECT_EQ(t.selectedPictureHeight(), 9);
    QTemporaryDir dir;
    QImage picture(5, 2, QImage::Format_Grayscale8);
    picture.fill(255);
    // A 0 byte in a grayscale picture is a printed black dot, and 255 is white.
    picture.scanLine(1)[3] = 0;
    t.setSelectedPicture(picture);
    const QString bmp = dir.filePath(QStringLiteral("obj.bmp"));
    ASSERT_EQ(t.saveSelectedPicture(bmp), 0);
    const QImage saved(bmp);
    EXPECT_EQ(saved.size(), QSize(5, 2));
    EXPECT_EQ(saved.pixel(3, 1), qRgb(0, 0, 0));
    EXPECT_EQ(saved.pixel(0, 0), qRgb(255, 255, 255));
    QImage copy;
    EXPECT_EQ(t.copySelectedPicture(copy), 0);
    EXPECT_EQ(copy, picture);
    // A path into a folder that does not exist answers -1.
    EXPECT_EQ(t.saveSelectedPicture(dir.filePath(QStringLiteral("no/such/obj.bmp"))), -1);

    // Changing the mode drops the selection, after which the picture calls answer -1.
    t.setMode(5);
    EXPECT_EQ(t.selected(), nullptr);
    EXPECT_EQ(t.saveSelectedPicture(bmp), -1);
    EXPECT_EQ(t.copySelectedPicture(copy), -1);
    EXPECT_EQ(PrintText::clickModeForFrameMode(5), 3);
}

TEST(PrintText, CopyIsDeep)
{
    PrintText t;
    t.insertObject(kKindText, 1, 1);
    PrintObject *b = t.insertObject(kKindText, 2, 2);
    t.bringToFront(t.object(0));
    t.selectObject(b);
    // The copy owns new objects, and its selection and z-order point at the copies at the same
    // positions.
    PrintText copy = t;
    ASSERT_EQ(copy.objectCount(), 2);
    EXPECT_NE(copy.object(1), b);
    EXPECT_EQ(copy.selected(), copy.object(1));
    EXPECT_EQ(copy.zOrder(), (std::vector<PrintObject *>{copy.object(1), copy.object(0)}));
    copy.object(1)->text = QStringLiteral("changed");
    EXPECT_EQ(b->text, QStringLiteral("[Text Objekt]"));

    PrintText moved = std::move(copy);
    // After a move, the selection still points at an object of the moved text.
    EXPECT_EQ(moved.selected(), moved.object(1));
}

TEST(Group, NewGroup)
{
    Group g;
    // A new group is named Tamrix, has no path and counts as changed.
    EXPECT_EQ(g.name(), QStringLiteral("Tamrix"));
    EXPECT_TRUE(g.path().isEmpty());
    EXPECT_TRUE(g.isChanged());
    g.text(8).insertObject(kKindText, 0, 0);
    g.setPath(QStringLiteral("some/where/Eier.tmg"));
    g.setChanged(false);
    // Once a path is set, the name is the path's last component.
    EXPECT_EQ(g.name(), QStringLiteral("Eier.tmg"));
    // clear empties the texts and resets both the name and the changed flag.
    g.clear();
    EXPECT_EQ(g.text(8).objectCount(), 0);
    EXPECT_EQ(g.name(), QStringLiteral("Tamrix"));
    EXPECT_TRUE(g.isChanged());
}
