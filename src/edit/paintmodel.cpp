/*
 * Holds the paint editor's picture, a two-colour Grayscale8 image, and edits it through tools
 * driven by press, move and release, with an undo ring of bit-packed snapshots. load replaces the
 * picture. begin sizes the undo ring to the current picture and must come before editing for undo
 * to work; end frees the ring. Every tool press and whole-picture operation saves a snapshot
 * before it changes pixels. The shape, copy and paste tools copy the picture to m_scratch at press
 * and rebuild the picture from that copy at every step, so only the last shape or frame position
 * remains. The drawing helpers clip every pixel to the picture.
 */
#include "edit/paintmodel.h"

#include "edit/graphicpicture.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tamrix::paint {

ToolControls controlsOf(Tool tool)
{
    switch (tool) {
    case Tool::Draw: return {true, false, false};
    case Tool::Brush:
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::Ellipse: return {true, true, false};
    case Tool::FilledRectangle:
    case Tool::FilledEllipse:
    case Tool::Fill: return {true, false, false};
    case Tool::Copy:
    case Tool::Cut: return {false, false, false};
    case Tool::Paste: return {false, false, true};
    }
    // This is reached only for a value outside the listed tools, which gets the same controls as
    // Draw.
    return {true, false, false};
}

// --- zoom --------------------------------------------------------------------------

int zoomFactor(int index)
{
    // An index outside the table gives the default factor instead.
    if (index < 0 || index >= int(kZoomFactors.size()))
        return kZoomFactors[kDefaultZoomIndex];
    return kZoomFactors[static_cast<size_t>(index)];
}

QString zoomCaption(int index)
{
    return QString::number(zoomFactor(index)) + QLatin1Char('x');
}

int zoomInIndex(int index)
{
    // Zooming in moves one index down and stops at 0; zooming out moves one index up and stops at
    // the last factor.
    return std::max(0, index - 1);
}

int zoomOutIndex(int index)
{
    return std::min(int(kZoomFactors.size()) - 1, index + 1);
}

// --- undo ring -------------------------------------------------------------------------

namespace {
int next(int i)
{
    return (i + 1) % UndoRing::kSize;
}
int previous(int i)
{
    // kSize is added before the modulo so that slot 0 steps back to kSize - 1 instead of to a
    // negative number.
    return (i + UndoRing::kSize - 1) % UndoRing::kSize;
}
int rowBytes(int width)
{
    // Eight pixels are packed per byte, rounded up: a width of 9 needs 2 bytes.
    return (width + 7) / 8;
}
} // namespace

std::int64_t UndoRing::bytesFor(int width, int height)
{
    // The product is taken in 64 bits so that large pictures cannot overflow it.
    return std::int64_t(rowBytes(width)) * height;
}

bool UndoRing::start(int width, int height)
{
    // Stopping first means that a refused start leaves no ring behind and undo stays unavailable.
    stop();
    if (width < 1 || height < 1 || bytesFor(width, height) * kSize > kMemoryBudget)
        return false;
    // When allocation fails, start returns false. Editing still works, because save does nothing
    // while m_available is false.
    try {
        m_snapshots.assign(kSize, std::vector<std::uint8_t>(static_cast<size_t>(bytesFor(width, height)), 0));
    } catch (const std::bad_alloc &) {
        m_snapshots.clear();
        return false;
    }
    m_width = width;
    m_height = height;
    m_available = true;
    return true;
}

void UndoRing::stop()
{
    m_snapshots.clear();
    // shrink_to_fit gives the snapshot memory back instead of only emptying the vector.
    m_snapshots.shrink_to_fit();
    m_available = false;
    m_canUndo = false;
    m_canRedo = false;
    m_oldest = m_top = m_current = 0;
}

void UndoRing::store(int index, const QImage &picture)
{
    std::uint8_t *d = m_snapshots[static_cast<size_t>(index)].data();
    const int rb = rowBytes(m_width);
    // The snapshot is cleared first, so any part the picture does not cover is restored as white.
    std::memset(d, 0, static_cast<size_t>(bytesFor(m_width, m_height)));
    const int w = std::min(m_width, picture.width());
    const int h = std::min(m_height, picture.height());
    for (int y = 0; y < h; ++y) {
        const uchar *s = picture.constScanLine(y);
        std::uint8_t *row = d + std::int64_t(y) * rb;
        for (int x = 0; x < w; ++x)
            if (s[x] == kBlack)
                row[x >> 3] |= std::uint8_t(0x80u >> (x & 7));
    }
}

void UndoRing::restore(int index, QImage &picture) const
{
    const std::uint8_t *d = m_snapshots[static_cast<size_t>(index)].data();
    const int rb = rowBytes(m_width);
    // Only the overlap of the snapshot and the picture is written back; pixels beyond it keep
    // their values.
    const int w = std::min(m_width, picture.width());
    const int h = std::min(m_height, picture.height());
    for (int y = 0; y < h; ++y) {
        uchar *t = picture.scanLine(y);
        const std::uint8_t *row = d + std::int64_t(y) * rb;
        for (int x = 0; x < w; ++x)
            t[x] = (row[x >> 3] & (0x80u >> (x & 7))) ? kBlack : kWhite;
    }
}

// m_current is the slot for the next save, m_top lies one past the newest save, and m_oldest is
// the earliest slot that can be restored. When a save catches up with m_oldest, that slot is given
// up, so at most kSize - 1 saved pictures can be restored.
void UndoRing::save(const QImage &picture)
{
    if (!m_available)
        return;
    store(m_current, picture);
    m_current = next(m_current);
    m_top = m_current;
    if (m_current == m_oldest)
        m_oldest = next(m_oldest);
    m_canUndo = true;
    m_canRedo = false;
}

bool UndoRing::undo(QImage &picture)
{
    if (!m_available || !m_canUndo || m_current == m_oldest)
        return false;
    // Example: after one save into slot 0 (current 1, top 1, oldest 0), undo saves the present
    // picture into slot 1 (current 2, top 2), steps back to 1 and then to 0, and restores slot 0.
    // Because current then equals oldest, undo is closed and redo is open.
    if (m_current == m_top) {
        // Keep the present picture, so that redo can come back to it.
        save(picture);
        m_current = previous(m_current);
    }
    m_current = previous(m_current);
    restore(m_current, picture);
    if (m_current == m_oldest)
        m_canUndo = false;
    // This is set after the save, because save clears m_canRedo.
    m_canRedo = true;
    return true;
}

bool UndoRing::redo(QImage &picture)
{
    if (!m_available || !m_canRedo || m_current == m_top)
        return false;
    m_current = next(m_current);
    restore(m_current, picture);
    m_canUndo = true;
    // Continuing the example, redo moves current from 0 to 1 and restores the saved present
    // picture. next(1) equals top 2, so redo closes.
    m_canRedo = next(m_current) != m_top;
    return true;
}

// --- model -----------------------------------------------------------------------------

int PaintModel::load(const QImage &picture)
{
    // -10 means the picture was refused, 0 means it was taken. Every pixel that is not pure white
    // becomes black. The undo ring is not resized here; begin does that.
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return -10;
    m_picture = graphic::toTwoColours(picture);
    m_scratch = QImage();
    m_pressed = false;
    m_frame.reset();
    return 0;
}

bool PaintModel::begin()
{
    m_pressed = false;
    m_frame.reset();
    m_scratch = QImage();
    return m_undo.start(width(), height());
}

void PaintModel::end()
{
    m_pressed = false;
    m_frame.reset();
    m_scratch = QImage();
    m_undo.stop();
}

bool PaintModel::isBlack(int x, int y) const
{
    // Points outside the picture count as not black.
    return x >= 0 && y >= 0 && x < width() && y < height() && m_picture.constScanLine(y)[x] == kBlack;
}

void PaintModel::snapshot()
{
    m_undo.save(m_picture);
}

QRect PaintModel::spanOf(QPoint a, QPoint b) const
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// --- mouse -------------------------------------------------------------------------------

void PaintModel::press(QPoint point, MouseButton button)
{
    if (m_pressed || m_picture.isNull())
        return;
    // The left button uses leftColour and the right button uses rightColour; the colour is kept
    // for the whole drag.
    m_colour = button == MouseButton::Left ? m_state.leftColour() : m_state.rightColour();
    m_last = point;
    m_start = point;
    switch (m_state.tool) {
    case Tool::Draw:
        snapshot();
        setPixel(point.x(), point.y(), m_colour);
        break;
    case Tool::Brush:
        snapshot();
        // Only a one-pixel brush marks the press point here. For thicker pens, the drawLine of the
        // next move or of the release starts at m_last and stamps this point then.
        if (m_state.thickness == 1)
            setPixel(point.x(), point.y(), m_colour);
        break;
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::FilledRectangle:
    case Tool::Ellipse:
    case Tool::FilledEllipse:
        snapshot();
        // The scratch copy is the picture before the shape; rubberBand restores it at every step,
        // so earlier rubber-band positions disappear.
        m_scratch = m_picture.copy();
        rubberBand(point);
        break;
    case Tool::Fill:
        snapshot();
        floodFill(point, m_colour);
        break;
    case Tool::Copy:
    case Tool::Cut:
        snapshot();
        m_scratch = m_picture.copy();
        copyStep(point);
        break;
    case Tool::Paste:
        // Without anything to paste, press returns before m_pressed is set, so no snapshot is
        // taken and the following move and release are ignored.
        if (!m_state.canPaste())
            return;
        snapshot();
        m_scratch = m_picture.copy();
        pasteStep(point, true);
        break;
    }
    m_pressed = true;
}

void PaintModel::move(QPoint point)
{
    if (!m_pressed)
        return;
    switch (m_state.tool) {
    case Tool::Draw:
        drawLine(m_last, point, 1, m_colour);
        m_last = point;
        break;
    case Tool::Brush:
        drawLine(m_last, point, m_state.thickness, m_colour);
        m_last = point;
        break;
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::FilledRectangle:
    case Tool::Ellipse:
    case Tool::FilledEllipse:
        rubberBand(point);
        break;
    case Tool::Fill:
        break;
    case Tool::Copy:
    case Tool::Cut:
        copyStep(point);
        break;
    case Tool::Paste:
        pasteStep(point, true);
        break;
    }
}

void PaintModel::release(QPoint point)
{
    if (!m_pressed)
        return;
    switch (m_state.tool) {
    case Tool::Draw:
    case Tool::Brush:
        // The stroke is carried on to the release point.
        move(point);
        break;
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::FilledRectangle:
    case Tool::Ellipse:
    case Tool::FilledEllipse:
        rubberBand(point);
        break;
    case Tool::Fill:
        break;
    case Tool::Copy:
        copyStep(point);
        break;
    case Tool::Cut: {
        copyStep(point);
        // Cut first copies the selection to the clipboard, then fills the selected rectangle with
        // white.
        if (m_frame)
            drawRectangle(m_frame->rect.topLeft(), m_frame->rect.bottomRight(), 1, kWhite, true);
        break;
    }
    case Tool::Paste:
        pasteStep(point, false);
        break;
    }
    // The frame and the scratch copy live only while the button is held.
    m_frame.reset();
    m_scratch = QImage();
    m_pressed = false;
}

void PaintModel::rubberBand(QPoint point)
{
    // The copy assumes that m_scratch has the picture's size and format, which holds because press
    // copied it from the picture.
    std::memcpy(m_picture.bits(), m_scratch.constBits(), static_cast<size_t>(m_picture.sizeInBytes()));
    const int t = m_state.thickness;
    switch (m_state.tool) {
    case Tool::Line: drawLine(m_start, point, t, m_colour); break;
    case Tool::Rectangle: drawRectangle(m_start, point, t, m_colour, false); break;
    case Tool::FilledRectangle: drawRectangle(m_start, point, 1, m_colour, true); break;
    case Tool::Ellipse: drawEllipse(m_start, point, t, m_colour, false); break;
    case Tool::FilledEllipse: drawEllipse(m_start, point, 1, m_colour, true); break;
    default: break;
    }
}

void PaintModel::copyStep(QPoint point)
{
    std::memcpy(m_picture.bits(), m_scratch.constBits(), static_cast<size_t>(m_picture.sizeInBytes()));
    // The rectangle ends at the last column and row (and never starts before
    // the first ones).
    auto limit = [](QPoint p, int w, int h) {
        // Clamping keeps the selection inside the picture: on a width of 100, x = -5 becomes 0 and
        // x = 120 becomes 99. Since both corners are included, a click without dragging copies 1 x
        // 1 pixel.
        return QPoint(std::clamp(p.x(), 0, w - 1), std::clamp(p.y(), 0, h - 1));
    };
    const QRect r = spanOf(limit(m_start, width(), height()), limit(point, width(), height()));
    m_state.clipboard = m_picture.copy(r);
    // The frame is red for Cut and light blue for Copy.
    m_frame = SelectionFrame{r, m_state.tool == Tool::Cut ? QColor(255, 0, 0) : QColor(166, 202, 240)};
}

void PaintModel::pasteStep(QPoint point, bool withFrame)
{
    std::memcpy(m_picture.bits(), m_scratch.constBits(), static_cast<size_t>(m_picture.sizeInBytes()));
    const QImage &clip = m_state.clipboard;
    // point is the clipboard's top left corner. Only the part inside the picture is written, and
    // the clipboard is read at (x - point.x, y - point.y).
    const QRect target = QRect(point, clip.size()).intersected(m_picture.rect());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const uchar *s = clip.constScanLine(y - point.y());
        uchar *d = m_picture.scanLine(y);
        for (int x = target.left(); x <= target.right(); ++x) {
            // Clipboard bytes other than black are written as white. While transparent is set,
            // white pixels leave the picture unchanged.
            const uchar c = s[x - point.x()] == kBlack ? kBlack : kWhite;
            if (c == kWhite && m_state.transparent)
                continue;
            d[x] = c;
        }
    }
    // The green frame is shown during the drag; on release, pasteStep is called without a frame.
    if (withFrame)
        m_frame = SelectionFrame{QRect(point, clip.size()), QColor(0, 128, 0)};
    else
        m_frame.reset();
}

// --- whole-picture operations --------------------------------------------------------------

template <typename Rule>
void PaintModel::whiten(Rule rule)
{
    snapshot();
    for (int y = 0; y < height(); ++y) {
        uchar *d = m_picture.scanLine(y);
        for (int x = 0; x < width(); ++x)
            if (rule(x, y))
                d[x] = kWhite;
    }
}

void PaintModel::invert()
{
    snapshot();
    for (int y = 0; y < height(); ++y) {
        uchar *d = m_picture.scanLine(y);
        for (int x = 0; x < width(); ++x)
            d[x] = d[x] == kBlack ? kWhite : kBlack;
    }
}

void PaintModel::whitenOddRows()
{
    // Rows 1, 3, 5 and so on turn white. The next two functions do the same for odd columns, and
    // for a checkerboard of pixels whose x + y is odd.
    whiten([](int, int y) { return y % 2 == 1; });
}

void PaintModel::whitenOddColumns()
{
    whiten([](int x, int) { return x % 2 == 1; });
}

void PaintModel::whitenOddSum()
{
    whiten([](int x, int y) { return (x + y) % 2 == 1; });
}

void PaintModel::mirrorHorizontal()
{
    snapshot();
    // mirrored(true, false) swaps left and right; mirrorVertical swaps top and bottom.
    m_picture = m_picture.mirrored(true, false);
}

void PaintModel::mirrorVertical()
{
    snapshot();
    m_picture = m_picture.mirrored(false, true);
}

bool PaintModel::undo()
{
    return m_undo.undo(m_picture);
}

bool PaintModel::redo()
{
    return m_undo.redo(m_picture);
}

// --- drawing ---------------------------------------------------------------------------------

void PaintModel::setPixel(int x, int y, uchar colour)
{
    if (x >= 0 && y >= 0 && x < width() && y < height())
        m_picture.scanLine(y)[x] = colour;
}

void PaintModel::stamp(int x, int y, int thickness, uchar colour)
{
    if (thickness <= 1) {
        setPixel(x, y, colour);
        return;
    }
    // A round dot of the pen's diameter, centred on the pixel (on its upper
    // left corner for even diameters).
    const double centre = thickness % 2 == 0 ? -0.5 : 0.0;
    const double radius2 = (thickness / 2.0) * (thickness / 2.0);
    const int lo = -(thickness / 2);
    const int hi = (thickness - 1) / 2;
    for (int dy = lo; dy <= hi; ++dy)
        for (int dx = lo; dx <= hi; ++dx)
            if ((dx - centre) * (dx - centre) + (dy - centre) * (dy - centre) <= radius2)
                setPixel(x + dx, y + dy, colour);
}

void PaintModel::drawLine(QPoint from, QPoint to, int thickness, uchar colour)
{
    // An integer Bresenham line that stamps every step, both ends included. From (0, 0) to (3, 1)
    // it stamps (0, 0), (1, 0), (2, 1) and (3, 1).
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), sx = x < to.x() ? 1 : -1;
    const int dy = -std::abs(to.y() - y), sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        stamp(x, y, thickness, colour);
        if (x == to.x() && y == to.y())
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void PaintModel::drawRectangle(QPoint a, QPoint b, int thickness, uchar colour, bool filled)
{
    const QRect r = spanOf(a, b);
    const int pad = thickness;
    // The picture grown by the pen's thickness: edges and edge pixels farther outside than that
    // cannot reach the picture with a stamp, so they are skipped.
    const QRect visible = m_picture.rect().adjusted(-pad, -pad, pad, pad);
    if (filled) {
        // A filled rectangle ignores the thickness and is clipped to the picture; when the clipped
        // area is empty, the loop does not run.
        const QRect f = r.intersected(m_picture.rect());
        for (int y = f.top(); y <= f.bottom(); ++y)
            std::memset(m_picture.scanLine(y) + f.left(), colour, static_cast<size_t>(f.width()));
        return;
    }
    const int x0 = std::max(r.left(), visible.left()), x1 = std::min(r.right(), visible.right());
    const int y0 = std::max(r.top(), visible.top()), y1 = std::min(r.bottom(), visible.bottom());
    for (int x = x0; x <= x1; ++x) {
        if (r.top() >= visible.top() && r.top() <= visible.bottom())
            stamp(x, r.top(), thickness, colour);
        if (r.bottom() >= visible.top() && r.bottom() <= visible.bottom())
            stamp(x, r.bottom(), thickness, colour);
    }
    for (int y = y0; y <= y1; ++y) {
        if (r.left() >= visible.left() && r.left() <= visible.right())
            stamp(r.left(), y, thickness, colour);
        if (r.right() >= visible.left() && r.right() <= visible.right())
            stamp(r.right(), y, thickness, colour);
    }
}

void PaintModel::drawEllipse(QPoint a, QPoint b, int thickness, uchar colour, bool filled)
{
    const QRect r = spanOf(a, b);
    // The inclusive corners give the centre and half-axes. Corners (0, 0) and (3, 1) give cx 2, cy
    // 1, ax 2 and by 1, and each pixel is tested at its centre (x + 0.5, y + 0.5).
    const double cx = (r.left() + r.right() + 1) / 2.0;
    const double cy = (r.top() + r.bottom() + 1) / 2.0;
    const double ax = r.width() / 2.0;
    const double by = r.height() / 2.0;
    auto inside = [&](int x, int y) {
        if (!r.contains(x, y))
            return false;
        const double u = (x + 0.5 - cx) / ax;
        const double v = (y + 0.5 - cy) / by;
        return u * u + v * v <= 1.0;
    };
    const int pad = filled ? 0 : thickness;
    const QRect area = r.intersected(m_picture.rect().adjusted(-pad, -pad, pad, pad));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!inside(x, y))
                continue;
            if (filled) {
                setPixel(x, y, colour);
                continue;
            }
            // An outline pixel is an inside pixel with at least one of its four neighbours
            // outside. Stamping it with the pen widens the outline both inwards and outwards,
            // which is why the search area is grown by the thickness.
            if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1))
                stamp(x, y, thickness, colour);
        }
    }
}

void PaintModel::floodFill(QPoint point, uchar colour)
{
    const int w = width(), h = height();
    if (point.x() < 0 || point.y() < 0 || point.x() >= w || point.y() >= h)
        return;
    const uchar target = m_picture.constScanLine(point.y())[point.x()];
    // Filling with the colour the area already has would leave its pixels matching target, so
    // seeds would keep being added.
    if (target == colour)
        return;
    // Scanline fill with its own stack of seeds: the depth of the area never
    // reaches the call stack.
    std::vector<QPoint> seeds;
    seeds.push_back(point);
    while (!seeds.empty()) {
        const QPoint s = seeds.back();
        seeds.pop_back();
        uchar *row = m_picture.scanLine(s.y());
        // A seed may already have been filled by an earlier run, and it is skipped then.
        if (row[s.x()] != target)
            continue;
        int left = s.x();
        while (left > 0 && row[left - 1] == target)
            --left;
        int right = s.x();
        while (right < w - 1 && row[right + 1] == target)
            ++right;
        std::memset(row + left, colour, static_cast<size_t>(right - left + 1));
        for (const int ny : {s.y() - 1, s.y() + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const uchar *other = m_picture.constScanLine(ny);
            bool inRun = false;
            // Only one seed is pushed for each run of matching pixels in the row above or below
            // within [left, right]. inRun stays true until the run ends.
            for (int x = left; x <= right; ++x) {
                const bool match = other[x] == target;
                if (match && !inRun)
                    seeds.emplace_back(x, ny);
                inRun = match;
            }
        }
    }
}

} // namespace tamrix::paint
