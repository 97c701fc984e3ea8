#pragma once
// What the paint editor keeps from one use to the next: the tool, the two
// mouse colours, the thickness, the "Transparent" box and the clipboard.
// The window is made once and reused; this object is its memory.
#include <QImage>

#include <array>

namespace tamrix::paint {

// The tools, numbered as the tool buttons are.
enum class Tool : int {
    Draw = 10,
    Brush = 20,
    Line = 30,
    Rectangle = 40,
    FilledRectangle = 50,
    Ellipse = 60,
    FilledEllipse = 70,
    Fill = 80,
    Copy = 90,
    Cut = 100,
    Paste = 110,
};
inline constexpr std::array<Tool, 11> kTools = {Tool::Draw, Tool::Brush, Tool::Line,
                                                Tool::Rectangle, Tool::FilledRectangle, Tool::Ellipse,
                                                Tool::FilledEllipse, Tool::Fill, Tool::Copy,
                                                Tool::Cut, Tool::Paste};

// Which of the side controls a tool shows.
struct ToolControls {
    bool colours;     // the pair "Schwarz Weiss" / "Weiss Schwarz"
    bool thickness;   // the thickness list
    bool transparent; // the box "Transparent"
};
ToolControls controlsOf(Tool tool);

// Pixel values of the pictures (8 bits per pixel, grey scale).
inline constexpr uchar kBlack = 0;
inline constexpr uchar kWhite = 255;

inline constexpr int kMinThickness = 1;
inline constexpr int kMaxThickness = 10;

struct PaintState {
    Tool tool = Tool::Draw;
    // "Schwarz Weiss": left black, right white; otherwise the other way round.
    bool blackOnLeft = true;
    int thickness = 1;       // 1 ... 10
    bool transparent = true; // paste leaves the picture where the clipboard is white
    QImage clipboard;        // the last copied or cut rectangle; null until then

    uchar leftColour() const { return blackOnLeft ? kBlack : kWhite; }
    uchar rightColour() const { return blackOnLeft ? kWhite : kBlack; }
    bool canPaste() const { return !clipboard.isNull(); }
};

} // namespace tamrix::paint
