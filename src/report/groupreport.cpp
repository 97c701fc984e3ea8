/*
 * Lays out and draws the pages of the group report. layoutGroupReport first places every print
 * text in page pixels: its number position, print area, purple frame and optional overlay
 * rectangles. It scales constants given for R = 300 through geometry.scaled and starts a new page
 * when an area would pass the bottom reserve. drawGroupReportPage then paints one laid-out page
 * from the group's print texts. The overlays are drawn in the 504 x 50 panel's own coordinates
 * after mapPanel stretches the painter onto the target, and save/restore keeps that transform from
 * leaking into the rest of the page.
 */
#include "report/groupreport.h"

#include "model/renderfont.h"
#include "lang/textregistry.h"
#include "model/rendercaptions.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tamrix::report {

namespace {

const QColor kPrintTextFramePurple(128, 0, 128);
const QColor kOverlayValueSilver(192, 192, 192);
const QColor kOverlayLabelGrey(128, 128, 128);

// Positions of a page (for R = 300).
constexpr int kAreaLeft = 350;
constexpr int kNumberLeft = 165;
constexpr int kNumberAbove = 8;
constexpr int kFrameMargin = 10;
constexpr int kNameTop = 134;
// Height kept free at the page bottom: a print area whose bottom passes the page height minus this
// moves to the next page, unless it is the page's first.
constexpr int kBottomReserve = 250;

// A font of the overlay panels in screen pixels (Verdana, points at 96 DPI).
QFont panelFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(fontPixelSize(points));
    font.setBold(bold);
    return font;
}

} // namespace

// Shrinks the font one pixel at a time from the 7-point size while the text is wider than width,
// and stops at the 5-point pixel size even if the text still does not fit.
QFont overlayTextFont(const QString &text, int width)
{
    // Down to 5 points, as the print frames' overlay captions shrink.
    QFont font = panelFont(7);
    const int smallest = fontPixelSize(5);
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pixelSize() > smallest)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

namespace {

// Maps the 504 x 50 panel onto `target`.
void mapPanel(QPainter &painter, const QRect &target)
{
    // Translate comes before scale, so panel point (0,0) lands on the target's top-left and
    // (504,50) on its bottom-right; a 1008 x 100 target gives a scale of 2 in each direction.
    painter.translate(target.topLeft());
    painter.scale(double(target.width()) / kOverlayWidth, double(target.height()) / kOverlayHeight);
}

void drawPanelText(QPainter &painter, const QRect &box, const QString &text, const QFont &font, const QColor &colour,
                   Qt::Alignment align, const QColor &background = QColor())
{
    // An invalid (default) colour means no fill, so labels sit directly on the panel's white.
    if (background.isValid())
        painter.fillRect(box, background);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, int(align), text);
}

} // namespace

// The step is added to the running top. After a text with overlays, that top has already been
// moved down to its last overlay's top, so the smaller steps with overlays still clear them. With
// no overlays the step counts from the print area's own top.
GroupReportSpacing groupReportSpacing(bool parameters, bool date)
{
    if (parameters && date)
        return {155, 160};
    if (parameters || date)
        return {65, 250};
    return {80, 320};
}

QList<GroupReportPage> layoutGroupReport(const PageGeometry &geometry, const QList<int> &printLengthsMm,
                                         const GroupReportOptions &options)
{
    // An empty page geometry gives no pages at all.
    if (geometry.isEmpty())
        return {};
    const GroupReportSpacing spacing = groupReportSpacing(options.parameters, options.date);
    const int limit = geometry.page.height() - geometry.scaled(kBottomReserve);
    const QRect pageRect(QPoint(0, 0), geometry.page);
    // Overlays are 2 panel sizes large when both are stacked and 3 when only one is shown, in R =
    // 300 pixels before scaling.
    const int overlayFactor = options.parameters && options.date ? 2 : 3;

    QList<GroupReportPage> pages;
    int index = 0;
    const int count = static_cast<int>(printLengthsMm.size());
    // index is not reset between pages: the text that broke out of the inner loop is the first one
    // tried on the next page.
    while (index < count) {
        GroupReportPage page;
        int top = geometry.scaled(spacing.firstTop);
        for (; index < count; ++index) {
            // At R = 300 with both overlays, the first text's area top is 155 + 160 = 315; the
            // next one's is its date overlay's top plus 160.
            top += geometry.scaled(spacing.step);
            const int lengthMm = std::clamp(printLengthsMm[index], 1, kMaxPrintLengthMm);
            PlacedPrintText placed;
            placed.index = index;
            const int left = geometry.scaled(kAreaLeft);
            placed.area = QRect(left, top, geometry.scaled(lengthMm * kDotsPerMm), geometry.scaled(kPrintAreaHeight));
            // The check is skipped for a page's first text, so a tall text is not pushed on
            // forever; whether it fits at all is checked next.
            if (placed.area.top() + placed.area.height() > limit && !page.texts.isEmpty())
                break;
            const int margin = geometry.scaled(kFrameMargin);
            placed.frame = placed.area.adjusted(-margin, -margin, margin, margin);
            // One text that cannot lie inside even an empty page fails the whole layout, not just
            // its page.
            if (!pageRect.contains(placed.frame))
                return {}; // not even alone on a page
            placed.numberAt = QPoint(geometry.scaled(kNumberLeft), top - geometry.scaled(kNumberAbove));
            const QSize overlaySize(geometry.scaled(overlayFactor * kOverlayWidth),
                                    geometry.scaled(overlayFactor * kOverlayHeight));
            const int frameBottom = placed.frame.top() + placed.frame.height();
            if (options.parameters && options.date) {
                // With both overlays the parameter panel starts one margin left of the frame and
                // one margin below it, and the date panel sits directly under it.
                placed.parameterOverlay = QRect(QPoint(placed.frame.left() - margin, frameBottom + margin), overlaySize);
                placed.dateOverlay = QRect(QPoint(placed.parameterOverlay.left(),
                                                  placed.parameterOverlay.top() + overlaySize.height()),
                                           overlaySize);
                top = placed.dateOverlay.top();
            } else if (options.parameters || options.date) {
                // A single overlay is offset 15 left of the frame and 25 below it, in R = 300
                // units.
                const QRect overlay(QPoint(placed.frame.left() - geometry.scaled(15), frameBottom + geometry.scaled(25)),
                                    overlaySize);
                (options.parameters ? placed.parameterOverlay : placed.dateOverlay) = overlay;
                top = overlay.top();
            }
            page.texts.append(placed);
        }
        pages.append(page);
    }
    return pages;
}

// Reads the labels from the language registry under the edit frame's keys. The orientation caption
// gains a colon, and the change-mode items are split on newlines.
OverlayLabels currentOverlayLabels()
{
    const QString edit = QStringLiteral("Form_Main->Frame_Bearbeiten->");
    const QString param = edit + QStringLiteral("Frame_BearbeitenParameter->");
    const QString date = edit + QStringLiteral("Frame_BearbeitenDatum->");
    OverlayLabels l;
    l.parameterCaption = tx(edit + QStringLiteral("TabSheet_Parameter->Caption"));
    l.totalLength = tx(edit + QStringLiteral("Output_Gesamtlaenge"));
    l.lead = tx(param + QStringLiteral("Label_Vorlauf->Caption"));
    l.printLength = tx(param + QStringLiteral("Label_DrucktextLaenge->Caption"));
    l.gap = tx(param + QStringLiteral("Label_Abstand->Caption"));
    l.copies = tx(param + QStringLiteral("Label_Anzahl->Caption"));
    l.trail = tx(param + QStringLiteral("Label_Nachlauf->Caption"));
    l.orientation = tx(param + QStringLiteral("RadioGroup_Lage->Caption")) + QLatin1Char(':');
    l.dateCaption = tx(date + QStringLiteral("GroupBox_Datum->Caption"));
    l.format = tx(date + QStringLiteral("Label_Format->Caption"));
    l.changeMode = tx(date + QStringLiteral("Label_Wechsel->Caption"));
    l.datingOffset = tx(date + QStringLiteral("Label_Datierung->Caption"));
    l.days = tx(date + QStringLiteral("Label_DatierungEinheit->Caption"));
    l.changeModes = tx(date + QStringLiteral("ComboBox_Wechsel->Items")).split(QLatin1Char('\n'));
    return l;
}

void drawParameterOverlay(QPainter &painter, const QRect &target, const PrintParameters &parameters,
                          const OverlayLabels &labels)
{
    painter.save();
    mapPanel(painter, target);
    painter.fillRect(QRect(0, 0, kOverlayWidth, kOverlayHeight), Qt::white);
    // The title shows the total length as after a refresh of a shown overlay.
    const ParameterCaptions first = parameterCaptions(parameters, {}, labels.parameterCaption, labels.totalLength);
    // The second call is given the lead from the first call instead of an empty one, and only its
    // captions are drawn.
    const ParameterCaptions c = parameterCaptions(parameters, first.lead, labels.parameterCaption, labels.totalLength);
    drawPanelText(painter, QRect(0, 0, kOverlayWidth, 16), c.title, panelFont(8, true), Qt::black, Qt::AlignCenter);
    const QString names[6] = {labels.lead, labels.printLength, labels.gap,
                              labels.copies, labels.trail, labels.orientation};
    const QString values[6] = {c.lead, c.printLength, c.gap, c.copies, c.trail, c.orientation};
    // Six pairs in two rows of three: i % 3 picks the column and i / 3 the row. For example, i = 4
    // (trail) gives x = 170 and y = 33. Its label is right-aligned in an 88-wide box, and its
    // value is centred on silver in a 66-wide box starting 92 further right.
    for (int i = 0; i < 6; ++i) {
        const int x = 4 + (i % 3) * 166;
        const int y = 17 + (i / 3) * 16;
        drawPanelText(painter, QRect(x, y, 88, 15), names[i], overlayTextFont(names[i], 88), kOverlayLabelGrey,
                      Qt::AlignRight | Qt::AlignVCenter);
        drawPanelText(painter, QRect(x + 92, y, 66, 15), values[i], overlayTextFont(values[i], 66), Qt::black,
                      Qt::AlignCenter, kOverlayValueSilver);
    }
    painter.restore();
}

void drawDateOverlay(QPainter &painter, const QRect &target, const PrintText &text, const OverlayLabels &labels)
{
    painter.save();
    mapPanel(painter, target);
    painter.fillRect(QRect(0, 0, kOverlayWidth, kOverlayHeight), Qt::white);
    drawPanelText(painter, QRect(0, 0, kOverlayWidth, 16), labels.dateCaption, panelFont(8, true), Qt::black,
                  Qt::AlignCenter);
    const DateCaptions c = dateCaptions(text, labels.days, labels.changeModes);
    const QString names[3] = {labels.format, labels.changeMode, labels.datingOffset};
    const QString values[3] = {c.format, c.changeMode, c.datingOffset};
    // The date pairs fill one row at y = 25: 70-wide labels, then left-aligned values 74 further
    // right in 90-wide boxes.
    for (int i = 0; i < 3; ++i) {
        const int x = 4 + i * 166;
        drawPanelText(painter, QRect(x, 25, 70, 15), names[i], overlayTextFont(names[i], 70), kOverlayLabelGrey,
                      Qt::AlignRight | Qt::AlignVCenter);
        drawPanelText(painter, QRect(x + 74, 25, 90, 15), values[i], overlayTextFont(values[i], 90), Qt::black,
                      Qt::AlignLeft | Qt::AlignVCenter);
    }
    painter.restore();
}

QImage screenPrintArea(const PrintText &text)
{
    // Width in dots is the print length in mm, clamped to 1 ... kMaxPrintLengthMm, times
    // kDotsPerMm; object parts past it fall outside the image.
    const int length = std::clamp(int(text.parameters().printLength), 1, kMaxPrintLengthMm) * kDotsPerMm;
    QImage area(length, kPrintAreaHeight, QImage::Format_RGB32);
    area.fill(Qt::white);
    QPainter painter(&area);
    // Drawing in zOrder lets later objects cover earlier ones; objects without a picture are
    // skipped.
    for (const PrintObject *object : text.zOrder())
        if (!object->picture.isNull())
            painter.drawImage(QPoint(object->left, object->top), object->picture);
    return area;
}

QImage pagePicture(const QImage &picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    // FastTransformation copies the nearest source pixel, so each dot stays a solid block instead
    // of being blurred.
    return picture.convertToFormat(QImage::Format_RGB32)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void drawGroupReportPage(QPainter &painter, const PageGeometry &geometry, const GroupReportPage &page,
                         const Group &group, const QString &groupName, const OverlayLabels &labels)
{
    // The name is drawn first, then each placed text with its 1-based number.
    drawCentred(painter, geometry, reportFont(geometry, 60, true), geometry.scaled(kNameTop), groupName);
    const QFont numberFont = reportFont(geometry, 40, true);
    for (const PlacedPrintText &placed : page.texts) {
        const PrintText &text = group.texts.at(static_cast<size_t>(placed.index));
        drawTextAt(painter, numberFont, placed.numberAt.x(), placed.numberAt.y(), QString::number(placed.index + 1));
        // The frame is filled first and the picture is drawn over its inner area, leaving a purple
        // border one margin wide.
        painter.fillRect(placed.frame, kPrintTextFramePurple);
        painter.drawImage(placed.area.topLeft(), pagePicture(screenPrintArea(text), placed.area.size()));
        if (!placed.parameterOverlay.isNull())
            drawParameterOverlay(painter, placed.parameterOverlay, text.parameters(), labels);
        if (!placed.dateOverlay.isNull())
            drawDateOverlay(painter, placed.dateOverlay, text, labels);
    }
}

QString reportGroupName(const Group &group)
{
    // completeBaseName drops only the last extension: "a.b.grp" gives "a.b".
    return QFileInfo(group.name()).completeBaseName();
}

} // namespace tamrix::report
