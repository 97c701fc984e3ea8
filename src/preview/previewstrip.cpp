/*
 * Builds one print text's preview strip and answers any of its pixels without holding the whole
 * strip. StripLayout::from clamps the parameters and turns millimetres into dot zones. The
 * PreviewStrip constructor uses that layout to paint one copy's picture once, turning it for
 * orientation 1. After that, pixel and region only read m_layout and m_copy: each column is mapped
 * to its zone, and only copy columns read the stored picture, at the column's offset inside the
 * copy.
 */
#include "preview/previewstrip.h"

#include "model/render.h"

#include <algorithm>

namespace tamrix::preview {

namespace {

// Editor ranges of the parameters (mm, copies).
constexpr int kMaxDistanceMm = 500;
constexpr int kMaxCount = 50;

// Only these three kinds are painted into the copy; objects of any other kind are skipped by
// printTextPicture.
bool isDrawnKind(std::uint16_t kind)
{
    return kind == kKindText || kind == kKindGraphic || kind == kKindDate;
}

} // namespace

PrintParameters clampedParameters(const PrintParameters &p)
{
    PrintParameters c = p;
    // The clamp runs on int before the narrowing cast, so a stored 0 becomes 1 and 200 becomes 50,
    // and the result always fits the 8-bit field.
    c.copies = static_cast<std::uint8_t>(std::clamp<int>(p.copies, 1, kMaxCount));
    c.printLength = static_cast<std::uint16_t>(std::clamp<int>(p.printLength, 1, kMaxPrintLengthMm));
    c.lead = static_cast<std::int16_t>(std::clamp<int>(p.lead, 0, kMaxDistanceMm));
    c.gap = static_cast<std::int16_t>(std::clamp<int>(p.gap, 0, kMaxDistanceMm));
    c.trail = static_cast<std::int16_t>(std::clamp<int>(p.trail, 0, kMaxDistanceMm));
    // Any value other than 1, including negative or large ones, falls back to orientation 0.
    c.orientation = p.orientation == 1 ? 1 : 0;
    return c;
}

StripLayout StripLayout::from(const PrintParameters &raw)
{
    const PrintParameters p = clampedParameters(raw);
    StripLayout l;
    // Each distance is converted from millimetres to dots by multiplying by kDotsPerMm, after
    // clamping, so no zone can be negative.
    l.lead = p.lead * kDotsPerMm;
    l.length = p.printLength * kDotsPerMm;
    l.gap = p.gap * kDotsPerMm;
    l.trail = p.trail * kDotsPerMm;
    l.count = p.copies;
    l.turned = p.orientation == 1;
    return l;
}

// Example with lead 10, length 100, gap 20, count 2 (copiesEnd 220): x 5 is Lead; x 115 gives 105
// % 120 = 105, so Gap; x 135 gives 5, so Copy offset 5; x 240 gives 230, so Trail.
StripLayout::Place StripLayout::at(int x) const
{
    if (x < lead)
        return {Zone::Lead, 0};
    x -= lead;
    const int copiesEnd = count * length + (count - 1) * gap;
    // The copiesEnd test comes before the modulo, so no gap follows the last copy and the trail
    // starts right after it; any x past width() also lands here.
    if (x >= copiesEnd)
        return {Zone::Trail, 0};
    const int within = x % (length + gap);
    if (within < length)
        return {Zone::Copy, within};
    return {Zone::Gap, 0};
}

QImage printTextPicture(const PrintText &text, int width)
{
    // The width is raised to at least 1 so the picture is never a null image.
    QImage picture(std::max(width, 1), kStripHeight, QImage::Format_RGB32);
    picture.fill(kWhite);
    for (const auto &object : text.objects()) {
        if (!isDrawnKind(object->kind) || object->picture.isNull())
            continue;
        const QImage dots = dotPicture(object->picture);
        const int left = object->left;
        const int top = object->top;
        // The object's rectangle is clipped to the picture. For example, left -5, 20 dots wide,
        // picture 100 wide gives x0 0 and x1 15, and the copy starts at dots column 5.
        const int x0 = std::max(0, left);
        const int y0 = std::max(0, top);
        const int x1 = std::min(picture.width(), left + dots.width());
        const int y1 = std::min(picture.height(), top + dots.height());
        // Only the horizontal overlap is tested here; with no vertical overlap the row loop simply
        // does not run.
        if (x1 <= x0)
            continue; // wholly beside the copy (beyond a short print length)
        for (int y = y0; y < y1; ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(dots.constScanLine(y - top));
            auto *out = reinterpret_cast<QRgb *>(picture.scanLine(y));
            std::copy(in + (x0 - left), in + (x1 - left), out + x0);
        }
    }
    return picture;
}

PreviewStrip::PreviewStrip()
    : PreviewStrip(PrintText())
{
}

PreviewStrip::PreviewStrip(const PrintText &text)
    : m_layout(StripLayout::from(text.parameters()))
{
    // The copy picture is exactly layout.length wide, so every offset that at() returns for a Copy
    // column is a valid column in it.
    m_copy = printTextPicture(text, m_layout.length);
    if (m_layout.turned)
        m_copy = m_copy.mirrored(true, true); // (x, y) -> (w - 1 - x, 49 - y)
}

// Precondition: x is inside the strip and y is in 0 ... 49, because Copy columns index m_copy's
// scan line without checks.
QRgb PreviewStrip::pixel(int x, int y) const
{
    const StripLayout::Place place = m_layout.at(x);
    switch (place.zone) {
    case StripLayout::Zone::Lead: return kLeadColour;
    case StripLayout::Zone::Gap: return kGapColour;
    case StripLayout::Zone::Trail: return kTrailColour;
    case StripLayout::Zone::Copy: break;
    }
    return reinterpret_cast<const QRgb *>(m_copy.constScanLine(y))[place.offset];
}

QImage PreviewStrip::region(const QRect &area) const
{
    // The requested area is first cut to the strip, so the returned picture can be smaller than
    // the area, or empty when there is no overlap.
    const QRect r = area.intersected(rect());
    QImage out(r.size(), QImage::Format_RGB32);
    if (r.isEmpty())
        return out;
    // Column by column: the zone is worked out once per column.
    for (int x = r.left(); x <= r.right(); ++x) {
        const StripLayout::Place place = m_layout.at(x);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb c = kWhite;
            switch (place.zone) {
            case StripLayout::Zone::Lead: c = kLeadColour; break;
            case StripLayout::Zone::Gap: c = kGapColour; break;
            case StripLayout::Zone::Trail: c = kTrailColour; break;
            case StripLayout::Zone::Copy:
                c = reinterpret_cast<const QRgb *>(m_copy.constScanLine(y))[place.offset];
                break;
            }
            reinterpret_cast<QRgb *>(out.scanLine(y - r.top()))[x - r.left()] = c;
        }
    }
    return out;
}

} // namespace tamrix::preview
