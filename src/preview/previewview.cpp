/*
 * Sizes the shown picture and maps between shown pixels, strip dots and millimetres, then draws
 * any requested part of the shown strip. shownSize picks the picture size for a mode, and
 * pixelToDot maps a shown pixel to the dot it shows (dotToPixels goes the other way). layeredDot
 * stacks the simulation or strip, the mask and the raster for one dot. Both renderers stretch dots
 * to pixels: renderShown works out each distinct dot column once and repeats it across pixels.
 * renderShownIndexed also reuses the columns of non-copy zones and falls back to renderShown when
 * more than 256 colours appear.
 */
#include "preview/previewview.h"

#include "preview/printhead.h"
#include "preview/printsimulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tamrix::preview {

namespace {

// Integer division drops the fraction of 6400 / 300 = 21.33.
constexpr int kPercent100Height = kStripHeight * 128 / 300; // 21

// The ratio is rounded up without floating point, in 64 bits because long strips times a height
// overflow int. For example, W 610 and h 21: 12810 / 50 = 256.2 becomes 257.
int ceilRatioTimes(int stripWidth, int height)
{
    // r * h rounded up, r = W / 50, in whole numbers.
    return static_cast<int>((qint64(stripWidth) * height + kStripHeight - 1) / kStripHeight);
}

} // namespace

ShownSize shownSize(SizeMode mode, int stripWidth, QSize client, QPoint panelOffset)
{
    // Raising W to at least 1 keeps the FitWidth division and the ratio meaningful for an empty
    // strip.
    const int W = std::max(stripWidth, 1);
    const int H = kStripHeight;
    ShownSize s{W, H};
    switch (mode) {
    case SizeMode::None:
    case SizeMode::OneToOne:
        break;
    case SizeMode::Percent100:
        s.height = kPercent100Height;
        s.width = ceilRatioTimes(W, s.height);
        break;
    case SizeMode::FitWidth:
        // Example: a client 800 wide with panel left 10 gives 778; with W 610 the height is 778 *
        // 50 / 610 = 63, rounded down.
        s.width = client.width() - 2 * panelOffset.x() - 2;
        s.height = s.width > 0 ? static_cast<int>(qint64(s.width) * H / W) : 0;
        break;
    case SizeMode::FitHeight:
        s.height = client.height() - 2 * panelOffset.y();
        s.width = ceilRatioTimes(W, std::max(s.height, 0));
        break;
    }
    // This also catches FitWidth and FitHeight in a client too small for the panel; with W 610 the
    // result is 13 x 1.
    if (s.height < 1) {
        s.height = 1;
        s.width = ceilRatioTimes(W, 1);
    }
    s.width = std::max(s.width, 1);
    return s;
}

bool isRasterDot(RasterKind kind, int step, int x, int y)
{
    // A step below 1 shows no raster and also avoids a modulo by zero.
    if (step < 1)
        return false;
    switch (kind) {
    case RasterKind::None: return false;
    // With step 12, Dots marks (24, 36) only, while Grid also marks (24, 5) and (5, 36).
    case RasterKind::Dots: return x % step == 0 && y % step == 0;
    case RasterKind::Grid: return x % step == 0 || y % step == 0;
    }
    return false;
}

QPointF pointInMm(QPoint p, ShownSize shown, int stripWidth)
{
    // The shown sizes are raised to at least 1 so the division cannot be by zero before scaling
    // back to dots.
    const double w = std::max(shown.width, 1);
    const double h = std::max(shown.height, 1);
    return QPointF(double(stripWidth) * p.x() / w / kDotsPerMm, double(kStripHeight) * p.y() / h / kDotsPerMm);
}

QString coordinateText(QPointF mm, CoordinateUnit unit, QChar decimalPoint)
{
    double factor = 1.0;
    int decimals = 1;
    QString word = QStringLiteral(" mm");
    if (unit == CoordinateUnit::Cm) {
        factor = 0.1;
        decimals = 2;
        word = QStringLiteral(" cm");
    } else if (unit == CoordinateUnit::M) {
        factor = 0.001;
        decimals = 3;
        word = QStringLiteral(" m");
    }
    auto number = [&](double v) {
        // QString::number always writes a '.', so it is replaced afterwards with the system's
        // separator.
        QString t = QString::number(v * factor, 'f', decimals);
        t.replace(QLatin1Char('.'), decimalPoint);
        return t;
    };
    return QStringLiteral(" x = ") + number(mm.x()) + word + QStringLiteral(" / ") + QStringLiteral("y = ")
           + number(mm.y()) + word + QLatin1Char(' ');
}

// Precondition: layers.strip is not null. The layers are applied in a fixed order: the base
// colour, then the mask, then the raster, so the raster stays visible even over dots the mask
// whitens.
QRgb layeredDot(const PreviewLayers &layers, int x, int y)
{
    QRgb c = kWhite;
    if (layers.simulation && layers.simulation->showsRun()) {
        switch (layers.simulation->dot(x, y)) {
        case PrintSimulation::Dot::Blank: c = kWhite; break;
        case PrintSimulation::Dot::Red: c = PrintSimulation::kHeadColour; break;
        // Columns the run has printed show the real strip dot, so the partial run matches the
        // final strip.
        case PrintSimulation::Dot::Printed: c = layers.strip->pixel(x, y); break;
        }
    } else {
        c = layers.strip->pixel(x, y);
    }
    // A maskEntry of -1 skips the mask altogether.
    if (layers.maskEntry >= 0 && !dotPrinted(layers.maskEntry, x, y))
        c = kWhite;
    if (isRasterDot(layers.raster, layers.rasterStep, x, y))
        c = kRasterColour;
    return c;
}

// The value is truncated, then clamped into 0 ... strip - 1. Example: strip 610 shown at 257,
// pixel 256 gives 156160 / 257 = 607.
int pixelToDot(int pixel, int shown, int strip)
{
    if (shown <= 0)
        return 0;
    return static_cast<int>(std::clamp<qint64>(qint64(pixel) * strip / shown, 0, strip - 1));
}

QPair<int, int> dotToPixels(int dot, int shown, int strip)
{
    // The pixels X with X * strip / shown == dot.
    if (strip <= 0)
        return {0, -1};
    // When the strip is shrunk, some dots fall between pixels and last ends up below first; taking
    // the maximum still returns one pixel. Example at 610 to 257: dot 607 gives {256, 256}, and
    // dot 606 also gives {256, 256}, although pixel 256 shows 607.
    const qint64 first = (qint64(dot) * shown + strip - 1) / strip;
    const qint64 last = ((qint64(dot) + 1) * shown + strip - 1) / strip - 1;
    return {static_cast<int>(first), static_cast<int>(std::max(first, last))};
}

QImage renderShown(const PreviewLayers &layers, ShownSize shown, const QRect &target)
{
    const QRect area = target.intersected(QRect(0, 0, shown.width, shown.height));
    QImage out(area.size(), QImage::Format_RGB32);
    // With nothing to draw, the area-sized picture is returned without any pixels written.
    if (area.isEmpty() || !layers.strip)
        return out;
    const int W = layers.strip->width();
    const int H = layers.strip->height();
    // Dot rows and columns of the area, each worked out once.
    std::vector<int> rows(static_cast<size_t>(area.height()));
    for (int j = 0; j < area.height(); ++j)
        rows[static_cast<size_t>(j)] = pixelToDot(area.top() + j, shown.height, H);
    // Stretched pixels often show the same dot column, so all 50 rows of a column are layered only
    // when the dot column changes, and rows then pick from that buffer.
    int lastDot = -1;
    std::vector<QRgb> column(static_cast<size_t>(H));
    for (int i = 0; i < area.width(); ++i) {
        const int x = pixelToDot(area.left() + i, shown.width, W);
        if (x != lastDot) {
            for (int y = 0; y < H; ++y)
                column[static_cast<size_t>(y)] = layeredDot(layers, x, y);
            lastDot = x;
        }
        for (int j = 0; j < area.height(); ++j)
            reinterpret_cast<QRgb *>(out.scanLine(j))[i] = column[static_cast<size_t>(rows[static_cast<size_t>(j)])];
    }
    return out;
}

QImage renderShownIndexed(const PreviewLayers &layers, ShownSize shown, const QRect &target)
{
    const QRect area = target.intersected(QRect(0, 0, shown.width, shown.height));
    if (area.isEmpty() || !layers.strip)
        return renderShown(layers, shown, target);
    QImage out(area.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    const int W = layers.strip->width();
    const int H = layers.strip->height();
    std::vector<int> rows(static_cast<size_t>(area.height()));
    for (int j = 0; j < area.height(); ++j)
        rows[static_cast<size_t>(j)] = pixelToDot(area.top() + j, shown.height, H);

    // The palette is built while drawing. The last-colour cache skips the linear search for
    // repeated colours; lastIndex starts at -1 so the initial lastColour of 0 is not trusted.
    QList<QRgb> table;
    QRgb lastColour = 0;
    int lastIndex = -1;
    auto indexOf = [&](QRgb c) -> int {
        if (c == lastColour && lastIndex >= 0)
            return lastIndex;
        qsizetype i = table.indexOf(c);
        if (i < 0) {
            // A 257th colour yields -1, which makes the caller redraw everything through
            // renderShown.
            if (table.size() == 256)
                return -1;
            table.append(c);
            i = table.size() - 1;
        }
        lastColour = c;
        lastIndex = static_cast<int>(i);
        return lastIndex;
    };

    // The colour indexes of the dot column shown last and of the run of
    // equal pixel columns that ends before `i`.
    std::vector<uchar> column(static_cast<size_t>(H)), run(static_cast<size_t>(H));
    int runStart = 0;
    bool started = false;
    // Each run of identical pixel columns from runStart to end is written with one memset per
    // output row.
    auto fillRun = [&](int end) {
        for (int j = 0; j < area.height(); ++j)
            std::memset(out.scanLine(j) + runStart, run[static_cast<size_t>(rows[static_cast<size_t>(j)])],
                        static_cast<size_t>(end - runStart));
    };
    const bool runShown = layers.simulation && layers.simulation->showsRun();
    const StripLayout &layout = layers.strip->layout();
    std::array<std::vector<uchar>, 16> zoneColumns;
    int lastDot = -1;
    for (int i = 0; i < area.width(); ++i) {
        const int x = pixelToDot(area.left() + i, shown.width, W);
        // A pixel showing the same dot column simply extends the current run.
        if (x == lastDot)
            continue;
        lastDot = x;
        // A column of the lead, a gap or the trail differs from another of
        // its zone only by the mask (even or odd column) and the raster
        // (a raster column or not): it is worked out once for each.
        std::vector<uchar> *known = nullptr;
        bool reused = false;
        // Caching is off while a run is shown, because the simulation state differs from column to
        // column.
        if (!runShown) {
            const StripLayout::Zone zone = layout.at(x).zone;
            if (zone != StripLayout::Zone::Copy) {
                const bool rasterColumn = layers.rasterStep > 0 && x % layers.rasterStep == 0;
                // There are 4 zones x 2 parities x 2 raster states = 16 slots; for example a Gap
                // column (zone 2) that is odd and a raster column uses slot 2 * 4 + 2 + 1 = 11.
                // Parity matters because the mask depends on column parity.
                known = &zoneColumns[static_cast<size_t>(int(zone) * 4 + (x % 2) * 2 + (rasterColumn ? 1 : 0))];
                reused = !known->empty();
                if (reused)
                    column = *known;
            }
        }
        for (int y = 0; !reused && y < H; ++y) {
            const int index = indexOf(layeredDot(layers, x, y));
            if (index < 0)
                return renderShown(layers, shown, target);
            column[static_cast<size_t>(y)] = static_cast<uchar>(index);
        }
        if (known && !reused)
            *known = column;
        if (!started) {
            // Swapping avoids a copy. The stale values left in column are fully overwritten in the
            // next iteration, either from the cache or by the row loop.
            run.swap(column);
            started = true;
        } else if (column != run) {
            fillRun(i);
            runStart = i;
            run.swap(column);
        }
    }
    // The last run has not been written yet when the loop ends.
    fillRun(area.width());
    // The colour table is set only after drawing; indexes are never reassigned, so the pixels
    // written earlier stay valid.
    out.setColorTable(table);
    return out;
}

} // namespace tamrix::preview
