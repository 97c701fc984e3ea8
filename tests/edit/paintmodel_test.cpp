/*
 * Tests of the paint model. Each test builds a Fixture that loads a picture and calls begin(),
 * then drives a tool through press, move and release, and compares the picture, drawn as rows of
 * '#' and '.', with the expected rows. The tests cover the exact pixels of each tool, the colours
 * of the mouse buttons, flood fill, the clipboard tools, the selection frame shown while dragging,
 * whole-picture operations, the bounds of undo and redo, refused loads and the zoom helpers.
 */
#include "edit/graphicpicture.h"
#include "edit/paintmodel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tamrix;
using namespace tamrix::paint;

namespace {

// A picture as rows of '#' (black) and '.' (white).
std::vector<std::string> art(const QImage &picture)
{
    // Only a byte equal to kBlack prints as '#'. Any other value, grey included, prints as '.', so
    // a leftover grey pixel would read as white here.
    std::vector<std::string> rows;
    for (int y = 0; y < picture.height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.width(); ++x)
            row += picture.constScanLine(y)[x] == kBlack ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

QImage fromArt(const std::vector<std::string> &rows)
{
    // The width comes from the first row, so every row must be exactly that long for the indexing
    // below to stay inside each string.
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = rows[size_t(y)][size_t(x)] == '#' ? kBlack : kWhite;
    return image;
}

// state is declared before model, so it is already constructed when the model is built from it,
// because members are initialised in declaration order.
struct Fixture {
    PaintState state;
    // The model keeps working with this state. The tests change tool, thickness, colours and
    // clipboard through f.state between drags and read the clipboard back from it.
    PaintModel model{state};

    // With black set, the white picture is filled black before loading. load() must return 0, and
    // begin() follows. Its result, which is false for pictures too large for undo, is not checked
    // here.
    explicit Fixture(int w = 20, int h = 10, bool black = false)
    {
        QImage image = graphic::whitePicture(w, h);
        if (black)
            image.fill(kBlack);
        EXPECT_EQ(model.load(image), 0);
        model.begin();
    }
    Fixture(const std::vector<std::string> &rows)
    {
        EXPECT_EQ(model.load(fromArt(rows)), 0);
        model.begin();
    }
    // One drag is press at from, move to every path point except the last, then release at the
    // last point, or at from when the path is empty. For example {0,0} with path {{4,0},{4,3}}
    // gives press(0,0), move(4,0), release(4,3).
    void drag(Tool tool, QPoint from, std::vector<QPoint> path, MouseButton b = MouseButton::Left)
    {
        // The tool is set in the shared state before press, so this drag uses it.
        state.tool = tool;
        model.press(from, b);
        for (size_t i = 0; i + 1 < path.size(); ++i)
            model.move(path[i]);
        model.release(path.empty() ? from : path.back());
    }
};

} // namespace

// The eleven tools on a 20 x 10 picture: exact pixels of every span rule.
TEST(PaintTools, SpansOnATwentyByTenPicture)
{
    // One table row: a tool, a pen thickness and a drag, with the picture expected afterwards.
    struct Case {
        const char *name;
        Tool tool;
        int thickness;
        QPoint from;
        std::vector<QPoint> path;
        std::vector<std::string> expected;
        // Optional: the picture before (white when empty), the clipboard
        // before, the mouse button, "Transparent", the clipboard after.
        std::vector<std::string> start = {};
        // An empty clipboard entry leaves the clipboard as it is, and an empty expectedClipboard
        // skips that check.
        std::vector<std::string> clipboard = {};
        MouseButton button = MouseButton::Left;
        // Defaults to true, so every paste row uses Transparent unless it says false.
        bool transparent = true;
        std::vector<std::string> expectedClipboard = {};
    };
    // A frame and a block, for the fill, copy, cut and paste rows.
    const std::vector<std::string> framed = {
        "....................", "..######............", "..#....#............", "..#....#....##......",
        "..#....#....##......", "..######............", "....................", "....................",
        "....................", "...................."};
    // Paste rows place the clipboard's top-left corner at the release point. In the first paste
    // row, ".#." / "#.#" lands at (6,0): (7,0) turns black, and (6,1) and (8,1) join the frame's
    // row 1 to give "..#######".
    const std::vector<Case> cases = {
        {"draw: a click sets one pixel", Tool::Draw, 1, {3, 2}, {}, {"....................", "....................", "...#................", "....................", "....................", "....................", "....................", "....................", "....................", "...................."}},
        {"draw: a drag draws lines through every point, ends included", Tool::Draw, 5, {0, 0}, {{4, 0}, {4, 3}}, {"#####...............", "....#...............", "....#...............", "....#...............", "....................", "....................", "....................", "....................", "....................", "...................."}},
        {"line of width 1 includes its end pixel", Tool::Line, 1, {1, 1}, {{9, 9}, {5, 3}}, {"....................", ".#..................", "..##................", "....##..............", "....................", "....................", "....................", "....................", "....................", "...................."}},
        {"rectangle with the same start and end point and thickness 1 is one pixel", Tool::Rectangle, 1, {7, 4}, {}, {"....................", "....................", "....................", "....................", ".......#............", "....................", "....................", "....................", "....................", "...................."}},
        {"rectangle outline from either corner", Tool::Rectangle, 1, {6, 4}, {{1, 1}}, {"....................", ".######.............", ".#....#.............", ".#....#.............", ".######.............", "....................", "....................", "....................", "....................", "...................."}},
        {"filled rectangle ignores the thickness", Tool::FilledRectangle, 4, {2, 1}, {{4, 3}}, {"....................", "..###...............", "..###...............", "..###...............", "....................", "....................", "....................", "....................", "....................", "...................."}},
        {"thick line: round dots of the pen's diameter", Tool::Line, 3, {2, 2}, {{6, 2}}, {"....................", ".#######............", ".#######............", ".#######............", "....................", "....................", "....................", "....................", "....................", "...................."}},
        {"ellipse outline inscribed in the rectangle", Tool::Ellipse, 1, {0, 0}, {{8, 4}}, {"..#####.............", "##.....##...........", "#.......#...........", "##.....##...........", "..#####.............", "....................", "....................", "....................", "....................", "...................."}},
        {"filled ellipse", Tool::FilledEllipse, 1, {10, 2}, {{16, 6}}, {"....................", "....................", "...........#####....", "..........#######...", "..........#######...", "..........#######...", "...........#####....", "....................", "....................", "...................."}},
        {"shape drawn past the picture is clipped", Tool::Rectangle, 1, {15, 5}, {{25, 12}}, {"....................", "....................", "....................", "....................", "....................", "...............#####", "...............#....", "...............#....", "...............#....", "...............#...."}},
        {"brush of 1: a click sets one pixel", Tool::Brush, 1, {5, 5}, {}, {"....................", "....................", "....................", "....................", "....................", ".....#..............", "....................", "....................", "....................", "...................."}},
        {"brush of 2: nothing on the press, 2 x 2 dots along the drag", Tool::Brush, 2, {2, 2}, {{6, 2}}, {"....................", ".######.............", ".######.............", "....................", "....................", "....................", "....................", "....................", "....................", "...................."}},
        {"fill inside the frame", Tool::Fill, 1, {4, 3}, {}, {"....................", "..######............", "..######............", "..######....##......", "..######....##......", "..######............", "....................", "....................", "....................", "...................."}, framed},
        {"fill around the frame: the inside is not connected", Tool::Fill, 1, {0, 0}, {}, {"####################", "####################", "###....#############", "###....#############", "###....#############", "####################", "####################", "####################", "####################", "####################"}, framed},
        {"fill with the right button (white) takes the black frame only", Tool::Fill, 1, {2, 1}, {}, {"....................", "....................", "....................", "............##......", "............##......", "....................", "....................", "....................", "....................", "...................."}, framed, {}, MouseButton::Right},
        {"copy leaves the picture and takes the rectangle", Tool::Copy, 1, {11, 2}, {{14, 5}}, framed, framed, {}, MouseButton::Left, true, {"....", ".##.", ".##.", "...."}},
        {"copy dragged past the right edge ends at the last column", Tool::Copy, 1, {12, 3}, {{40, 4}}, framed, framed, {}, MouseButton::Left, true, {"##......", "##......"}},
        {"cut, dragged up and left: the rectangle becomes white", Tool::Cut, 1, {13, 4}, {{12, 3}}, {"....................", "..######............", "..#....#............", "..#....#............", "..#....#............", "..######............", "....................", "....................", "....................", "...................."}, framed, {}, MouseButton::Left, true, {"##", "##"}},
        {"paste with Transparent: white of the clipboard leaves the picture", Tool::Paste, 1, {0, 8}, {{3, 8}, {6, 0}}, {".......#............", "..#######...........", "..#....#............", "..#....#....##......", "..#....#....##......", "..######............", "....................", "....................", "....................", "...................."}, framed, {".#.", "#.#"}},
        {"paste without Transparent: the whole rectangle", Tool::Paste, 1, {6, 0}, {}, {".......#............", "..#####.#...........", "..#....#............", "..#....#....##......", "..#....#....##......", "..######............", "....................", "....................", "....................", "...................."}, framed, {".#.", "#.#"}, MouseButton::Left, false},
        {"paste at the corner is cut to the picture", Tool::Paste, 1, {19, 9}, {}, {"....................", "....................", "....................", "....................", "....................", "....................", "....................", "....................", "....................", "...................#"}, {}, {"##", "##"}, MouseButton::Left, false},
    };
    // Each case starts from a fresh 20 x 10 white Fixture, so no stroke, clipboard or setting
    // carries over from an earlier case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The start picture is loaded over the white one. begin() is not called again.
        if (!c.start.empty()) {
            ASSERT_EQ(f.model.load(fromArt(c.start)), 0);
        }
        if (!c.clipboard.empty())
            f.state.clipboard = fromArt(c.clipboard);
        f.state.thickness = c.thickness;
        f.state.transparent = c.transparent;
        // Thickness and Transparent are set before the drag because the tools read them from the
        // state while drawing.
        f.drag(c.tool, c.from, c.path, c.button);
        EXPECT_EQ(art(f.model.picture()), c.expected);
        if (!c.expectedClipboard.empty()) {
            EXPECT_EQ(art(f.state.clipboard), c.expectedClipboard);
        }
        // Once the mouse is released, no selection frame may remain, whatever the tool.
        EXPECT_FALSE(f.model.selectionFrame());
    }
}

TEST(PaintTools, ColoursOfTheButtonsAndThePair)
{
    // A 4 x 1 black picture. Pixel 1 is never touched and stays '#'.
    Fixture f(4, 1, true);
    // With blackOnLeft at its default, the right button paints white, so pixel 0 turns '.'.
    f.drag(Tool::Draw, {0, 0}, {}, MouseButton::Right); // right = white with "Schwarz Weiss"
    f.state.blackOnLeft = false;                        // "Weiss Schwarz"
    f.drag(Tool::Draw, {2, 0}, {}, MouseButton::Left);
    f.drag(Tool::Draw, {3, 0}, {}, MouseButton::Right);
    EXPECT_EQ(art(f.model.picture()), std::vector<std::string>{".#.#"});
}

TEST(PaintTools, BrushSetsThePixelOnPressOnlyWithThicknessOne)
{
    // With thickness 3, press alone must leave every pixel white.
    Fixture f(9, 5);
    f.state.tool = Tool::Brush;
    f.state.thickness = 3;
    f.model.press({4, 2}, MouseButton::Left);
    EXPECT_EQ(art(f.model.picture()), art(graphic::whitePicture(9, 5)));
    // Releasing at (5,2) paints 3 x 3 dots centred on (4,2) and (5,2). Together they cover columns
    // 3 to 6 and rows 1 to 3, a 4 x 3 block.
    f.model.release({5, 2});
    EXPECT_EQ(art(f.model.picture()),
              (std::vector<std::string>{".........", "...####..", "...####..", "...####..", "........."}));
}

TEST(PaintTools, FillTakesTheConnectedAreaOfTheColourUnderThePoint)
{
    // The white cells inside the wall, including (3,2), which is reached through (3,1), form one
    // area. The white column 5 lies outside the wall and stays white.
    Fixture f({"#####.", "#...#.", "#.#.#.", "#####.", "......"});
    f.drag(Tool::Fill, {1, 1}, {});
    EXPECT_EQ(art(f.model.picture()), (std::vector<std::string>{"#####.", "#####.", "#####.", "#####.", "......"}));
    // Filling an area with its own colour changes nothing.
    f.drag(Tool::Fill, {5, 4}, {}, MouseButton::Right);
    // Row 4 was white and the right button fills with white, so nothing changes.
    EXPECT_EQ(art(f.model.picture())[4], "......");
    // A diagonal neighbour is not connected.
    Fixture g({"#.", ".#"});
    // The fill only spreads up, down, left and right. The black (1,1) touches (0,0) only at a
    // corner, so it stays black while (0,0) turns white.
    g.drag(Tool::Fill, {0, 0}, {}, MouseButton::Right);
    EXPECT_EQ(art(g.model.picture()), (std::vector<std::string>{"..", ".#"}));
}

TEST(PaintTools, FillOfALargeSerpentineAreaNeedsNoDeepStack)
{
    // 1000 x 1000 with walls that make one corridor through every row.
    Fixture f(1000, 1000);
    // Odd rows are walls with a single gap. For y = 1 the gap is at 999, for y = 3 it is at 0, and
    // so on, so the white even rows form one corridor that winds through the whole picture. A fill
    // that recursed once per pixel would nest about 500,000 calls deep here.
    for (int y = 1; y < 1000; y += 2) {
        const int gap = (y / 2) % 2 == 0 ? 999 : 0;
        for (int x = 0; x < 1000; ++x)
            if (x != gap)
                f.model.setPixel(x, y, kBlack);
    }
    // One fill from the top-left corner has to reach every even row through the alternating gaps.
    f.drag(Tool::Fill, {0, 0}, {});
    // Column 500 lies in the middle of each corridor row, far from both gaps.
    for (int y = 0; y < 1000; y += 2)
        ASSERT_TRUE(f.model.isBlack(500, y)) << y;
    EXPECT_TRUE(f.model.isBlack(999, 999));
}

TEST(PaintTools, CopyCutAndPaste)
{
    Fixture f({"##..", "#...", "...."});
    // A copy dragged beyond the right edge ends at the last column.
    f.drag(Tool::Copy, {1, 0}, {{40, 1}});
    // The drag to x = 40 is cut off at column 3. The clipboard is therefore 3 x 2, from (1,0) to
    // (3,1), and the picture is unchanged.
    EXPECT_EQ(art(f.state.clipboard), (std::vector<std::string>{"#..", "..."}));
    EXPECT_EQ(art(f.model.picture()), (std::vector<std::string>{"##..", "#...", "...."}));
    EXPECT_FALSE(f.model.selectionFrame());

    // Paste with "Transparent": the white of the clipboard leaves the picture.
    Fixture p(4, 2, true);
    // The picture is all black, so a transparent paste of "#." / ".." leaves it black: only the
    // clipboard's black pixel is written.
    p.state.clipboard = fromArt({"#.", ".."});
    p.drag(Tool::Paste, {2, 0}, {});
    EXPECT_EQ(art(p.model.picture()), (std::vector<std::string>{"####", "####"}));
    p.state.transparent = false;
    // Without Transparent the whole clipboard is written at the release point (2,0), not at the
    // press point, so columns 2 and 3 become "#." / "..".
    p.drag(Tool::Paste, {0, 0}, {{2, 0}});
    EXPECT_EQ(art(p.model.picture()), (std::vector<std::string>{"###.", "##.."}));

    // Cut: the rectangle becomes white and goes to the clipboard.
    Fixture c({"###", "###"});
    // Dragged up and left from (2,1) to (1,0), the rectangle still covers columns 1 to 2 and rows
    // 0 to 1 inclusive.
    c.drag(Tool::Cut, {2, 1}, {{1, 0}});
    EXPECT_EQ(art(c.model.picture()), (std::vector<std::string>{"#..", "#.."}));
    EXPECT_EQ(art(c.state.clipboard), (std::vector<std::string>{"##", "##"}));
}

TEST(PaintTools, DraggingShowsTheFrameOverThePictureNotInIt)
{
    // While the mouse is still down, the model reports a frame but leaves the pixels alone.
    Fixture f(6, 4);
    f.state.tool = Tool::Cut;
    f.model.press({1, 1}, MouseButton::Left);
    f.model.move({3, 2});
    ASSERT_TRUE(f.model.selectionFrame());
    // The frame includes both corners: the press point (1,1) and the current point (3,2).
    EXPECT_EQ(f.model.selectionFrame()->rect, QRect(QPoint(1, 1), QPoint(3, 2)));
    EXPECT_EQ(f.model.selectionFrame()->colour, QColor(255, 0, 0));
    EXPECT_EQ(art(f.model.picture()), art(graphic::whitePicture(6, 4)));
}

TEST(PaintOperations, RowsColumnsChequerInvertAndMirror)
{
    // One whole-picture operation with its expected result. Each operation must also undo back to
    // the start in a single step.
    struct Case {
        const char *name;
        std::function<void(PaintModel &)> op;
        std::vector<std::string> expected;
    };
    // The last row "#..." is not symmetric, so each mirror visibly moves it.
    const std::vector<std::string> start = {"####", "####", "#..."};
    // whitenOddSum whitens pixels where x + y is odd, so (0,0) stays black. mirrorHorizontal swaps
    // left and right, and mirrorVertical swaps top and bottom.
    const std::vector<Case> cases = {
        {"invert", [](PaintModel &m) { m.invert(); }, {"....", "....", ".###"}},
        {"odd rows white", [](PaintModel &m) { m.whitenOddRows(); }, {"####", "....", "#..."}},
        {"odd columns white", [](PaintModel &m) { m.whitenOddColumns(); }, {"#.#.", "#.#.", "#..."}},
        {"chequer, black at (0, 0)", [](PaintModel &m) { m.whitenOddSum(); }, {"#.#.", ".#.#", "#..."}},
        {"mirror horizontal", [](PaintModel &m) { m.mirrorHorizontal(); }, {"####", "####", "...#"}},
        {"mirror vertical", [](PaintModel &m) { m.mirrorVertical(); }, {"#...", "####", "####"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(start);
        c.op(f.model);
        EXPECT_EQ(art(f.model.picture()), c.expected);
        // undo() returns true when a step was taken, and the picture must then equal the start
        // again.
        ASSERT_TRUE(f.model.undo());
        EXPECT_EQ(art(f.model.picture()), start);
    }
}

TEST(PaintUndo, SeventyChangesLeaveSixtyTwoUndoStepsAndRedoReturns)
{
    // Seventy single-pixel draws on a 70 x 1 picture. Each draw is one change, because each drag
    // is a separate press and release.
    Fixture f(70, 1);
    // after[k] is the picture after k changes, and after[0] is the blank start.
    std::vector<std::vector<std::string>> after; // picture after change i
    after.push_back(art(f.model.picture()));
    for (int i = 0; i < 70; ++i) {
        f.drag(Tool::Draw, {i, 0}, {});
        after.push_back(art(f.model.picture()));
    }
    int steps = 0;
    // After k undos the picture must equal after[70 - k].
    while (f.model.undo()) {
        ++steps;
        ASSERT_EQ(art(f.model.picture()), after[size_t(70 - steps)]) << steps;
    }
    // As expected here, 62 undos reach after[8]. The states after[8] to after[70] are kept, and
    // the first eight changes can no longer be undone.
    EXPECT_EQ(steps, 62);
    EXPECT_FALSE(f.model.undoRing().canUndo());
    // Redo i must return after[8 + i], so 62 redos end at after[70], the latest picture.
    for (int i = 1; i <= 62; ++i) {
        ASSERT_TRUE(f.model.redo()) << i;
        ASSERT_EQ(art(f.model.picture()), after[size_t(8 + i)]) << i;
    }
    EXPECT_FALSE(f.model.redo());
    EXPECT_FALSE(f.model.undoRing().canRedo());
}

TEST(PaintUndo, UndoThenRedoAndANewChangeEndsRedo)
{
    // begin() has just been called and nothing has been drawn yet, so there is nothing to undo.
    Fixture f(5, 1);
    EXPECT_FALSE(f.model.undo()); // nothing changed yet
    f.drag(Tool::Draw, {0, 0}, {});
    f.drag(Tool::Draw, {1, 0}, {});
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(art(f.model.picture())[0], "#....");
    ASSERT_TRUE(f.model.redo());
    EXPECT_EQ(art(f.model.picture())[0], "##...");
    ASSERT_TRUE(f.model.undo());
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(art(f.model.picture())[0], ".....");
    EXPECT_FALSE(f.model.undo());
    // A new change after undoing drops every redo step, and undo then leads back to the blank
    // picture.
    f.drag(Tool::Draw, {4, 0}, {});
    EXPECT_FALSE(f.model.undoRing().canRedo());
    EXPECT_FALSE(f.model.redo());
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(art(f.model.picture())[0], ".....");
}

TEST(PaintUndo, PicturesBeyondTheBudgetWorkWithoutUndo)
{
    // Undo for a 1000 x 1000 picture fits in the memory budget. The 4000 x 4000 picture below has
    // sixteen times as many pixels.
    EXPECT_LE(UndoRing::bytesFor(1000, 1000) * UndoRing::kSize, UndoRing::kMemoryBudget);
    PaintState state;
    PaintModel model(state);
    ASSERT_EQ(model.load(graphic::whitePicture(4000, 4000)), 0);
    // For this size begin() returns false, and editing continues without undo.
    EXPECT_FALSE(model.begin());
    // The inversion still turns every white pixel black.
    model.invert(); // the change is made all the same
    EXPECT_TRUE(model.isBlack(3999, 3999));
    EXPECT_FALSE(model.undo());
}

TEST(PaintModelLoad, PictureWithoutPixelsIsRefusedOthersBecomeTwoColours)
{
    PaintState state;
    PaintModel model(state);
    // A null QImage is refused with the code -10.
    EXPECT_EQ(model.load(QImage()), -10);
    QImage rgb(3, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(255, 255, 255));
    rgb.setPixel(1, 0, qRgb(250, 250, 250));
    rgb.setPixel(2, 0, qRgb(0, 0, 255));
    // Only the pure white pixel stays white. The 250 grey and the pure blue both become black, so
    // loading here does not use the mid-grey threshold of toBlackAndWhite.
    ASSERT_EQ(model.load(rgb), 0);
    EXPECT_EQ(art(model.picture())[0], ".##");
}

TEST(PaintZoom, ListStepsAndGrid)
{
    // An index outside the list (42) gives the same factor, 6, as the default index.
    EXPECT_EQ(zoomFactor(kDefaultZoomIndex), 6);
    // Index 0 is the largest zoom, "16x", and larger indices zoom out.
    EXPECT_EQ(zoomFactor(42), 6);
    EXPECT_EQ(zoomCaption(0), "16x");
    // Zooming out raises the index up to 8 ("1x"), and zooming in lowers it down to 0. Both stop
    // at their end.
    EXPECT_EQ(zoomOutIndex(8), 8); // Ctrl+Left at "1x" stays
    EXPECT_EQ(zoomOutIndex(5), 6);
    EXPECT_EQ(zoomInIndex(0), 0);
    EXPECT_EQ(zoomInIndex(5), 4);
    // The grid shows only when its switch is on and the factor is large enough: at 4 it shows, at
    // 2 and 1 it does not.
    EXPECT_TRUE(gridShown(true, 4));
    EXPECT_FALSE(gridShown(true, 2));
    EXPECT_FALSE(gridShown(true, 1));
    EXPECT_FALSE(gridShown(false, 16));
}
