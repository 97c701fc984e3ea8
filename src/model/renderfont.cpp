#include "model/renderfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

namespace tamrix {

namespace {

// The text of a font split into glyphs with whole-dot advances. Glyphs are
// taken from the font's own character map, one per character, without
// shaping or kerning, and every advance is rounded on its own: a string is
// then exactly as wide as the sum of its characters, and each glyph starts
// on a whole dot, as the printer's date glyph table requires.
struct GlyphLayout {
    QRawFont raw;
    QList<quint32> glyphs;
    QList<int> advances;
};

GlyphLayout layoutText(const QFont &font, const QString &text)
{
    GlyphLayout layout;
    layout.raw = QRawFont::fromFont(font);
    if (!layout.raw.isValid() || text.isEmpty())
        return layout;
    layout.glyphs = layout.raw.glyphIndexesForString(text);
    const QList<QPointF> advances = layout.raw.advancesForGlyphIndexes(layout.glyphs);
    layout.advances.reserve(advances.size());
    for (const QPointF &a : advances)
        layout.advances.append(qRound(a.x()));
    return layout;
}

struct MetricTwin {
    const char *face;
    const char *twin;
};

// Faces that fontconfig's metric aliases replace by a metric-compatible
// free face (same advances and cell): a print text made with the Windows
// default "Arial" keeps its layout with Liberation Sans.
constexpr MetricTwin kMetricTwins[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

} // namespace

int fontPixelSize(int points)
{
    // Rounded like the system's MulDiv(points, 96, 72) for positive sizes.
    const int n = points * 96;
    return n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72);
}

QFont printerFont(const FontSpec &fontSpec)
{
    QFont font(fontSpec.face);
    // A pixel size keeps the dots independent of the screen's DPI.
    font.setPixelSize(qMax(1, fontPixelSize(fontSpec.size)));
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setStyleStrategy(QFont::NoAntialias);
    // The default hinting depends on the screen (scale factor, DPI) and on
    // the platform; no hinting gives the same pixels everywhere.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

bool isInstalledFace(const QString &face)
{
    // A face is installed when the font database lists a family of exactly
    // that name (case does not matter, as for the system's face names).
    // The font database does not list fontconfig's aliases, so the default
    // "Arial" would count as missing on every fresh Linux machine although
    // it is drawn with its metric-compatible twin. The few faces of the
    // table above therefore also count as installed when their twin is
    // installed and is what the face really resolves to. Any other face that
    // is not listed (say "Verdana", which fontconfig merely maps to the
    // default sans face) counts as missing and is shown on yellow.
    const QString name = face.trimmed();
    if (name.isEmpty())
        return false;
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    for (const MetricTwin &m : kMetricTwins) {
        if (name.compare(QLatin1String(m.face), Qt::CaseInsensitive) != 0)
            continue;
        const QString twin = QString::fromLatin1(m.twin);
        const QString resolved = QFontInfo(QFont(name)).family();
        return families.contains(twin, Qt::CaseInsensitive)
               && resolved.compare(twin, Qt::CaseInsensitive) == 0;
    }
    return false;
}

TextExtent textExtent(const QFont &font, const QString &text)
{
    TextExtent extent;
    extent.height = QFontMetrics(font).height();
    for (int a : layoutText(font, text).advances)
        extent.width += a;
    return extent;
}

QList<int> characterWidths(const QFont &font, const QString &text)
{
    return layoutText(font, text).advances;
}

void drawPrinterText(QPainter &painter, const QFont &font, QPoint topLeft, const QString &text)
{
    const GlyphLayout layout = layoutText(font, text);
    if (layout.glyphs.isEmpty())
        return;
    QList<QPointF> positions;
    positions.reserve(layout.glyphs.size());
    int x = 0;
    for (int a : layout.advances) {
        positions.append(QPointF(x, 0));
        x += a;
    }
    QGlyphRun run;
    run.setRawFont(layout.raw);
    run.setGlyphIndexes(layout.glyphs);
    run.setPositions(positions);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(topLeft.x(), topLeft.y() + QFontMetrics(font).ascent()), run);
    painter.restore();
}

} // namespace tamrix
