#pragma once
// Rules of the edit frame that need no window: the pages and the frame mode
// each of them sets, the move and key steps, the step sizes, insertion of
// new objects, and the focus mark drawn into an object's picture.
#include "model/printtext.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <Qt>

#include <optional>

namespace tamrix::edit {

// Pages of the edit frame, in index order; -1 is "no page open".
enum Page : int {
    kNoPage = -1,
    kPageInsert = 0,
    kPageMove = 1,
    kPageEdit = 2,
    kPageDelete = 3,
    kPageParameters = 4,
    kPagePrintHead = 5,
};
inline constexpr int kPageCount = 6;

// The two modes of the page "Verschieben".
enum class MoveMode {
    Mouse,
    Align
};

// Frame mode of the working print frame for the open page.
int frameModeForPage(int page, MoveMode moveMode);

// Colour of the print area in a frame mode of the edit frame (2 ... 8).
QColor printAreaColour(int frameMode);

// State of the move controls (the groups "Tasten", "Horizontal",
// "Vertikal", the step panel and the key edit).
enum class MoveControls {
    Hidden,
    ShownIdle,
    Active
};
// The state a page sets (before an object is clicked).
MoveControls moveControlsForPage(int page, MoveMode moveMode);
// Width of the group "Modus" in a state.
int modeGroupWidth(MoveControls state);

// Step sizes of the pop-up menu, in item order.
struct StepSizeItem {
    int pixels;
    const char *caption; // menu item caption and panel hint
};
inline constexpr StepSizeItem kStepSizes[] = {
    {1, "1 pix"},
    {3, "3 pix   (0.25 mm)"},
    {6, "6 pix   (0.5 mm)"},
    {12, "12 pix   (1 mm)"},
};
inline constexpr int kStepSizeCount = 4;
inline constexpr int kDefaultStepSizeItem = 2; // 6 pixels

// The eight move buttons.
enum class MoveButton {
    Left,
    LeftUp,
    LeftDown,
    Up,
    Down,
    Right,
    RightUp,
    RightDown
};
// Offset of a move button for step s (y grows downwards).
QPoint moveDelta(MoveButton button, int step);

// Offset of an arrow key: the step without modifiers, 1 with Ctrl alone,
// nothing for other keys or any other modifier combination. The keypad flag
// does not count as a modifier.
std::optional<QPoint> keyMoveDelta(int key, Qt::KeyboardModifiers modifiers, int step);

// The six align buttons: horizontal and vertical code for
// PrintText::alignSelected.
enum class AlignButton {
    Left,
    CentreH,
    Right,
    Top,
    CentreV,
    Bottom
};
QPoint alignCodes(AlignButton button); // x = horizontal code, y = vertical

// The entries of the insert radio group, in order.
enum class InsertChoice {
    Text = 0,
    Date = 1,
    Graphic = 2
};
std::uint16_t kindForInsertChoice(int radioIndex);

enum class InsertResult {
    Inserted,
    DateRefused,
    Full
};
// Inserts an object of the kind at (x, y) with its defaults and draws it
// (a date object works out today's date text). A second date object and a
// 256th object are refused; nothing is inserted then.
InsertResult insertObjectAt(PrintText &text, std::uint16_t kind, int x, int y,
                            const QString &defaultText, PrintObject **inserted = nullptr);

// Draws (or, drawn a second time, removes) the focus mark: every pixel along
// the picture's four edges inverted. RGB pictures stay in their format; any
// other picture is turned into RGB32 first.
void toggleFocusMark(QImage &picture);

} // namespace tamrix::edit
