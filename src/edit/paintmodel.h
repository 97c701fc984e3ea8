#pragma once
// The paint editor without its window: the picture being edited, the tools
// driven by mouse presses, moves and releases in picture coordinates, the
// whole-picture operations, the undo ring and the zoom list.
//
// Spans of the shapes (x0, y0 the start point, x, y the point):
// - a shape covers the rectangle min(x0, x) ... max(x0, x) by
//   min(y0, y) ... max(y0, y), both ends included; start point equal to the
//   point gives one pixel;
// - lines include both end pixels;
// - a pen thicker than 1 puts a round dot of that diameter on every pixel
//   of the one-pixel outline or line; filled shapes always use a pen of 1;
// - the ellipse holds the pixels whose centres lie inside the ellipse
//   inscribed in the rectangle; its outline is the ellipse's pixels that
//   touch a pixel outside it.
#include "edit/paintstate.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tamrix::paint {

// --- zoom ------------------------------------------------------------------------

// The zoom list's entries in order ("16x" ... "1x").
inline constexpr std::array<int, 9> kZoomFactors = {16, 14, 12, 10, 8, 6, 4, 2, 1};
inline constexpr int kDefaultZoomIndex = 5; // "6x"
// Factor of a list entry; an entry outside the list gives 6.
int zoomFactor(int index);
QString zoomCaption(int index);
// Ctrl+Right / Ctrl+wheel-up: the previous entry (larger), at least "16x".
int zoomInIndex(int index);
// Ctrl+Left / Ctrl+wheel-down: the next entry (smaller), at most "1x".
int zoomOutIndex(int index);
// The grid shows only when ticked and the zoom is above 3.
inline bool gridShown(bool ticked, int zoom)
{
    return ticked && zoom > 3;
}

// --- undo ring -------------------------------------------------------------------

// 64 snapshots of the picture for undo and redo, kept at one bit per pixel.
// The ring is made at each showing of the editor; when the 64 snapshots do
// not fit the memory budget (or cannot be allocated) undo, redo and mirroring
// are unavailable for that use.
class UndoRing {
public:
    static constexpr int kSize = 64;
    // At most this many bytes for all 64 snapshots together: 64 MiB, enough for
    // pictures of about 2900 x 2900 dots.
    static constexpr std::int64_t kMemoryBudget = std::int64_t(64) * 1024 * 1024;

    // Makes 64 white snapshots of the size; answers whether undo is available.
    bool start(int width, int height);
    // Frees the snapshots.
    void stop();

    bool available() const { return m_available; }
    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }
    int oldest() const { return m_oldest; }
    int top() const { return m_top; }
    int current() const { return m_current; }

    // Before every change: keeps `picture` in the snapshot at current and
    // moves on, dropping the oldest snapshot when the ring is full.
    void save(const QImage &picture);
    // Steps back (keeping the present picture first when nothing was undone
    // since the last change) and gives the picture of that step. False when
    // nothing can be undone.
    bool undo(QImage &picture);
    // Steps forward again. False when nothing can be redone.
    bool redo(QImage &picture);

    static std::int64_t bytesFor(int width, int height);

private:
    void store(int index, const QImage &picture);
    void restore(int index, QImage &picture) const;

    std::vector<std::vector<std::uint8_t>> m_snapshots;
    int m_width = 0;
    int m_height = 0;
    int m_oldest = 0;
    int m_top = 0;
    int m_current = 0;
    bool m_available = false;
    bool m_canUndo = false;
    bool m_canRedo = false;
};

// --- the model -------------------------------------------------------------------

enum class MouseButton {
    Left,
    Right
};

// The dotted frame shown around a copied, cut or pasted rectangle while the
// mouse is held. It is drawn over the picture, never into it.
struct SelectionFrame {
    QRect rect;    // picture pixels, both ends included
    QColor colour; // sky blue (copy), red (cut), green (paste)
};

class PaintModel {
public:
    explicit PaintModel(PaintState &state)
        : m_state(state)
    {
    }

    // Loading: the picture becomes black and white (white stays white, every
    // other colour black). 0, or -10 for a picture without pixels.
    int load(const QImage &picture);
    // Showing: makes the undo ring; answers whether undo is available.
    bool begin();
    // Closing: frees the undo ring.
    void end();

    const QImage &picture() const { return m_picture; }
    int width() const { return m_picture.width(); }
    int height() const { return m_picture.height(); }
    bool isBlack(int x, int y) const;
    PaintState &state() { return m_state; }
    const PaintState &state() const { return m_state; }
    UndoRing &undoRing() { return m_undo; }
    const UndoRing &undoRing() const { return m_undo; }

    // --- mouse, in picture coordinates -------------------------------------------
    void press(QPoint point, MouseButton button);
    void move(QPoint point); // only while a button is held
    void release(QPoint point);
    bool isPressed() const { return m_pressed; }
    std::optional<SelectionFrame> selectionFrame() const { return m_frame; }

    // --- whole-picture operations (each saves a snapshot first) ----------------------
    void invert();
    void whitenOddRows();    // "Rastern Horizontal"
    void whitenOddColumns(); // "Rastern Vertikal"
    void whitenOddSum();     // "Rastern": x + y odd
    void mirrorHorizontal(); // new (w - 1 - x, y) = old (x, y)
    void mirrorVertical();   // new (x, h - 1 - y) = old (x, y)

    bool undo();
    bool redo();

    // --- drawing, also for tests ---------------------------------------------------
    void setPixel(int x, int y, uchar colour);
    void drawLine(QPoint from, QPoint to, int thickness, uchar colour);
    void drawRectangle(QPoint a, QPoint b, int thickness, uchar colour, bool filled);
    void drawEllipse(QPoint a, QPoint b, int thickness, uchar colour, bool filled);
    // Fills the 4-connected area of the colour found at the point.
    void floodFill(QPoint point, uchar colour);

private:
    void snapshot();
    void stamp(int x, int y, int thickness, uchar colour);
    void rubberBand(QPoint point);
    void copyStep(QPoint point);
    void pasteStep(QPoint point, bool withFrame);
    QRect spanOf(QPoint a, QPoint b) const;
    template <typename Rule>
    void whiten(Rule rule);

    PaintState &m_state;
    QImage m_picture;
    QImage m_scratch;
    UndoRing m_undo;
    bool m_pressed = false;
    uchar m_colour = kBlack;
    QPoint m_start;
    QPoint m_last;
    std::optional<SelectionFrame> m_frame;
};

} // namespace tamrix::paint
