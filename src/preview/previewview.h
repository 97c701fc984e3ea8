#pragma once
// How the preview shows its strip: the shown size of each size mode, the
// raster overlay, the coordinates under the mouse, and the picture of any
// part of the shown strip with its overlays (strip or simulated run,
// resolution mask, raster), stretched to the shown size.
#include "preview/previewstrip.h"

#include <QPair>
#include <QPointF>
#include <QSize>
#include <QString>

namespace tamrix::preview {

class PrintSimulation;

enum class SizeMode {
    None,
    OneToOne,
    Percent100,
    FitWidth,
    FitHeight
};

struct ShownSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ShownSize &, const ShownSize &) = default;
};

// The shown size of a strip `stripWidth` x 50 in a size mode:
//   1:1        the strip's own size;
//   100 %      50 * 128 / 300 = 21 pixels high, as wide as the ratio asks
//              (rounded up);
//   fit width  `client` width - 2 * panel left - 2 wide, the height from
//              the ratio (cut towards zero);
//   fit height `client` height - 2 * panel top high, the width from the
//              ratio (rounded up).
// A height below 1 becomes 1 with the width of the ratio rounded up. None
// answers the strip's own size. The width is never below 1.
ShownSize shownSize(SizeMode mode, int stripWidth, QSize client, QPoint panelOffset);

// The raster overlay: grey dots at every (i * s, j * s), or a grid of
// one-dot lines on every s-th row and column.
enum class RasterKind {
    None,
    Dots,
    Grid
};
inline constexpr QRgb kRasterColour = 0xFF808080u; // grey
inline constexpr int kDefaultRasterStep = 12;
bool isRasterDot(RasterKind kind, int step, int x, int y);

// Coordinates under the mouse.
enum class CoordinateUnit {
    Mm,
    Cm,
    M
};
// Image pixel (X, Y) of a strip shown at `shown` in millimetres:
// W * X / w / 12 and 50 * Y / h / 12.
QPointF pointInMm(QPoint imagePixel, ShownSize shown, int stripWidth);
// " x = 0.1 mm / y = 0.0 mm ": mm with one decimal, cm (x 0.1) with two, m
// (x 0.001) with three; `decimalPoint` is the system's separator.
QString coordinateText(QPointF mm, CoordinateUnit unit, QChar decimalPoint = QLatin1Char('.'));

// What lies on the shown picture.
struct PreviewLayers {
    const PreviewStrip *strip = nullptr;
    const PrintSimulation *simulation = nullptr; // its run is shown while showsRun()
    int maskEntry = -1;                          // resolution mask shown, or -1
    RasterKind raster = RasterKind::None;
    int rasterStep = kDefaultRasterStep;
};

// The colour of dot (x, y) with every layer applied: the strip (or the run's
// partial strip), white over the dots the mask's resolution leaves out, grey
// where the raster lies.
QRgb layeredDot(const PreviewLayers &layers, int x, int y);

// The part `target` (in shown-picture pixels) of the layered strip
// stretched to `shown`: pixel X shows dot column X * W / w, pixel Y dot row
// Y * 50 / h. Only this part is drawn, however long the strip.
QImage renderShown(const PreviewLayers &layers, ShownSize shown, const QRect &target);
// The same dots as a picture of up to 256 colours (Format_Indexed8, a
// quarter of the memory), each run of equal columns filled as one span; an
// RGB32 picture as renderShown draws it in the rare case of more colours.
QImage renderShownIndexed(const PreviewLayers &layers, ShownSize shown, const QRect &target);

// The dot (row or column) that pixel `pixel` shows when `strip` dots are
// shown as `shown` pixels, and the first and last pixel that show dot `dot`
// (for repainting the few columns a simulation tick changes).
int pixelToDot(int pixel, int shown, int strip);
QPair<int, int> dotToPixels(int dot, int shown, int strip);

} // namespace tamrix::preview
