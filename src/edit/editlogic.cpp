/*
 * Holds the editor's decisions that need no widgets. The page and move mode give a frame mode,
 * which selects the print area colour. The page also decides whether the move controls show and
 * how wide the mode group is. Buttons and arrow keys turn into pixel offsets or alignment codes.
 * insertObjectAt adds an object to a PrintText, refusing it when limits are reached, and draws it.
 * toggleFocusMark inverts a dotted border on an object's picture, and a second call undoes the
 * first.
 */
#include "edit/editlogic.h"

#include "model/colors.h"
#include "model/objectdraw.h"

namespace tamrix::edit {

int frameModeForPage(int page, MoveMode moveMode)
{
    switch (page) {
    case kPageInsert: return 3;
    // Align mode gives 4 and any other move mode gives 5. Both share one colour in
    // printAreaColour.
    case kPageMove: return moveMode == MoveMode::Align ? 4 : 5;
    case kPageEdit: return 6;
    case kPageDelete: return 7;
    case kPageParameters: return 8;
    default: return 2; // no page, "Druckkopf"
    }
}

QColor printAreaColour(int frameMode)
{
    switch (frameMode) {
    case 3: return colors::lightYellow;
    case 4:
    case 5: return colors::skyBlue;
    case 6: return colors::moneyGreen;
    case 7: return colors::lightOrange;
    // Modes 2 and 8, and any unknown mode, leave the area white.
    default: return QColor(Qt::white);
    }
}

MoveControls moveControlsForPage(int page, MoveMode moveMode)
{
    if (page == kPageMove && moveMode == MoveMode::Align)
        return MoveControls::ShownIdle;
    return MoveControls::Hidden;
}

int modeGroupWidth(MoveControls state)
{
    // The group is narrowed only while the move controls are shown, to make room for them.
    return state == MoveControls::Hidden ? 504 : 322;
}

QPoint moveDelta(MoveButton button, int s)
{
    switch (button) {
    case MoveButton::Left: return {-s, 0};
    case MoveButton::LeftUp: return {-s, -s};
    case MoveButton::LeftDown: return {-s, s};
    case MoveButton::Up: return {0, -s};
    case MoveButton::Down: return {0, s};
    case MoveButton::Right: return {s, 0};
    case MoveButton::RightUp: return {s, -s};
    case MoveButton::RightDown: return {s, s};
    }
    return {};
}

std::optional<QPoint> keyMoveDelta(int key, Qt::KeyboardModifiers modifiers, int step)
{
    // Only these four modifiers are compared, so others such as the keypad flag do not block a
    // move.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int n;
    // Example with step 5: Left alone gives (-5,0) and Ctrl+Left gives (-1,0). Shift+Left or
    // Ctrl+Shift+Left gives no move.
    if (mods == Qt::NoModifier)
        n = step;
    else if (mods == Qt::ControlModifier)
        n = 1;
    else
        return std::nullopt;
    switch (key) {
    case Qt::Key_Left: return QPoint(-n, 0);
    case Qt::Key_Up: return QPoint(0, -n);
    case Qt::Key_Right: return QPoint(n, 0);
    case Qt::Key_Down: return QPoint(0, n);
    default: return std::nullopt;
    }
}

QPoint alignCodes(AlignButton button)
{
    // x holds the horizontal code and y the vertical code. The axis a button does not touch keeps
    // its alignment.
    constexpr int keep = PrintText::kAlignKeep;
    switch (button) {
    case AlignButton::Left: return {PrintText::kAlignStart, keep};
    case AlignButton::CentreH: return {PrintText::kAlignCentre, keep};
    case AlignButton::Right: return {PrintText::kAlignEnd, keep};
    case AlignButton::Top: return {keep, PrintText::kAlignStart};
    case AlignButton::CentreV: return {keep, PrintText::kAlignCentre};
    case AlignButton::Bottom: return {keep, PrintText::kAlignEnd};
    }
    return {keep, keep};
}

std::uint16_t kindForInsertChoice(int radioIndex)
{
    // Any index other than date or graphic, out-of-range ones included, inserts a text object.
    switch (static_cast<InsertChoice>(radioIndex)) {
    case InsertChoice::Date: return kKindDate;
    case InsertChoice::Graphic: return kKindGraphic;
    default: return kKindText;
    }
}

InsertResult insertObjectAt(PrintText &text, std::uint16_t kind, int x, int y, const QString &defaultText,
                            PrintObject **inserted)
{
    if (inserted)
        *inserted = nullptr;
    // The date limit is checked before fullness, so a date refused for either reason reports
    // DateRefused rather than Full.
    if (kind == kKindDate && text.dateObjectCount() >= kMaxDateObjects)
        return InsertResult::DateRefused;
    if (text.isFull())
        return InsertResult::Full;
    PrintObject *o = nullptr;
    try {
        o = text.insertObject(kind, x, y, defaultText);
    } catch (const PrintTextError &) {
        // A failure inside insertObject maps to the same results as the checks above, depending on
        // the kind.
        return kind == kKindDate ? InsertResult::DateRefused : InsertResult::Full;
    }
    if (o->isDate())
        updateDateText(*o);
    drawObject(*o);
    if (inserted)
        *inserted = o;
    return InsertResult::Inserted;
}

void toggleFocusMark(QImage &picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        // Other formats are converted so that every pixel is one 32-bit QRgb that the XOR can
        // reach.
        picture = picture.convertToFormat(QImage::Format_RGB32);
        break;
    }
    const int w = picture.width();
    const int h = picture.height();
    // A dotted rectangle, as the system draws a focus rectangle: every other
    // edge pixel is inverted, so that a small object's ink along its edges
    // stays readable while it is selected (a solid line inverted whole rows
    // of a 14-dot date).
    auto invert = [&picture](int x, int y) {
        // Only pixels with even x+y are inverted, which gives the dotted pattern.
        if ((x + y) % 2 != 0)
            return;
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        // The mask leaves alpha alone and flips the colour channels, so applying it twice restores
        // the pixel.
        line[x] ^= 0x00FFFFFF;
    };
    // Every edge pixel at most once, so that a second pass restores them.
    for (int x = 0; x < w; ++x) {
        invert(x, 0);
        // With a single row, the top and bottom edges are the same row, so it is inverted only
        // once.
        if (h > 1)
            invert(x, h - 1);
    }
    // Rows start at 1 and stop before h-1 so the corners, already handled above, are not inverted
    // twice.
    for (int y = 1; y < h - 1; ++y) {
        invert(0, y);
        if (w > 1)
            invert(w - 1, y);
    }
}

} // namespace tamrix::edit
