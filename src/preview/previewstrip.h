#pragma once
// The print run of one print text as one horizontal strip, one pixel per
// printer dot and 50 dots high: the lead (lime), the copies of the print
// text picture (white) with a gap (fuchsia) between two copies, and the
// trail (aqua). Each copy is turned by 180 degrees for orientation 1.
//
// The strip can be over 330 000 dots long, so it is never held as one
// picture: it keeps its zone layout and the picture of one copy, and draws
// any part of itself on demand.
#include "model/printtext.h"

#include <QImage>
#include <QRect>

namespace tamrix::preview {

inline constexpr int kStripHeight = kPrintAreaHeight;
inline constexpr QRgb kLeadColour = 0xFF00FF00u;  // lime
inline constexpr QRgb kGapColour = 0xFFFF00FFu;   // fuchsia
inline constexpr QRgb kTrailColour = 0xFF00FFFFu; // aqua
inline constexpr QRgb kWhite = 0xFFFFFFFFu;
inline constexpr QRgb kBlack = 0xFF000000u;

// The parameters with every value brought into the range the parameter
// editor allows (count 1 ... 50, print length 1 ... 42, lead, gap and trail
// 0 ... 500 mm, orientation 0 or 1). A file may hold values outside them;
// the strip is always built from the clamped values, so that it is never
// empty or of negative width.
PrintParameters clampedParameters(const PrintParameters &p);

// Zones of the strip in dots.
struct StripLayout {
    int lead = 0;
    int length = kMaxPrintLengthMm * kDotsPerMm;
    int gap = 0;
    int trail = 0;
    int count = 1;
    bool turned = false;

    static StripLayout from(const PrintParameters &p); // clamps first

    int width() const { return lead + count * length + (count - 1) * gap + trail; }

    enum class Zone {
        Lead,
        Copy,
        Gap,
        Trail
    };
    struct Place {
        Zone zone;
        int offset; // column inside the copy (Copy only)
    };
    // The zone of strip column x (0 <= x < width()).
    Place at(int x) const;
};

// The picture of one copy: white, `width` x 50, with every text, graphic and
// date object of the print text copied in list order at its position (its
// whole rectangle, white background included, as printed dots), cut to the
// picture. A later object covers an earlier one.
QImage printTextPicture(const PrintText &text, int width);

class PreviewStrip {
public:
    PreviewStrip(); // an empty print text with the default parameters
    explicit PreviewStrip(const PrintText &text);

    const StripLayout &layout() const { return m_layout; }
    int width() const { return m_layout.width(); }
    int height() const { return kStripHeight; }
    QRect rect() const { return QRect(0, 0, width(), height()); }
    // One copy as it stands in the strip (already turned for orientation 1).
    const QImage &copyPicture() const { return m_copy; }

    QRgb pixel(int x, int y) const; // inside rect()
    // The strip's pixels in `area` (cut to the strip) as an RGB32 picture.
    QImage region(const QRect &area) const;
    // The whole strip; meant for small strips and tests.
    QImage image() const { return region(rect()); }

private:
    StripLayout m_layout;
    QImage m_copy; // RGB32, length x 50
};

} // namespace tamrix::preview
