#pragma once
// The pages of the group report: the eight print texts drawn as they are
// printed, each with its number and, when asked for, its parameter and date
// overlays, under the group's name.
//
// The pages are laid out before anything is drawn, so that every page knows
// the true number of pages. Every page holds at least one print text: a
// print text that does not fit below the others starts the next page, and
// one that does not fit even on an empty page stands alone on its page.
#include "model/group.h"
#include "report/reportpage.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

namespace tamrix::report {

struct GroupReportOptions {
    bool parameters = true; // the parameter overlay of each print text
    bool date = true;       // the date overlay of each print text
    bool info = true;       // the information page after the print texts
};

// The layout constants of the switches (for R = 300).
struct GroupReportSpacing {
    int firstTop; // the running top before the first print text of a page
    int step;     // what the running top grows by per print text
};
GroupReportSpacing groupReportSpacing(bool parameters, bool date);

// Size of an overlay panel on the screen (the print area of a print frame).
inline constexpr int kOverlayWidth = 504;
inline constexpr int kOverlayHeight = 50;

// One print text on a page, in page pixels.
struct PlacedPrintText {
    int index = 0;          // 0 ... 7
    QPoint numberAt;        // top-left of the number "1" ... "8"
    QRect area;             // the print area, one dot per pixel at 300 DPI
    QRect frame;            // the purple frame, 10 larger on every side
    QRect parameterOverlay; // null when not shown
    QRect dateOverlay;      // null when not shown
};

struct GroupReportPage {
    QList<PlacedPrintText> texts;
};

// Lays out the print texts of a group whose print lengths are given in mm
// (one per print text). Fails (an empty list) when the page is empty or a
// print text on its own page would not lie inside the page.
QList<GroupReportPage> layoutGroupReport(const PageGeometry &geometry, const QList<int> &printLengthsMm,
                                         const GroupReportOptions &options);

// The texts of the two overlays, as the print frames show them.
struct OverlayLabels {
    QString parameterCaption;
    QString totalLength;
    QString lead;
    QString printLength;
    QString gap;
    QString copies;
    QString trail;
    QString orientation;
    QString dateCaption;
    QString format;
    QString changeMode;
    QString datingOffset;
    QString days;
    QStringList changeModes; // the items of the change-mode list
};

// The overlay texts of the language in force (the edit frame's keys).
OverlayLabels currentOverlayLabels();

// The font of an overlay caption or value in a box `width` panel pixels wide:
// the overlays' 7 points, smaller (down to 5 points) for a text that would
// not fit, so that long captions of other languages are not cut.
QFont overlayTextFont(const QString &text, int width);

// The overlays as the print frame shows them, drawn into `target` (a
// 504 x 50 panel stretched).
void drawParameterOverlay(QPainter &painter, const QRect &target, const PrintParameters &parameters,
                          const OverlayLabels &labels);
void drawDateOverlay(QPainter &painter, const QRect &target, const PrintText &text, const OverlayLabels &labels);

// The print area as the print frame shows it: the objects' pictures in
// drawing order on white, 504 x 50, cut at the print length.
QImage screenPrintArea(const PrintText &text);

// Scales a picture to exactly `size` pixels, one source pixel to whole
// blocks of page pixels (no smoothing), so that it is embedded at the page
// resolution.
QImage pagePicture(const QImage &picture, QSize size);

// Draws one page of the group report (without its frame): the group's name
// and the print texts of `page`.
void drawGroupReportPage(QPainter &painter, const PageGeometry &geometry, const GroupReportPage &page,
                         const Group &group, const QString &groupName, const OverlayLabels &labels);

// The group's name as the report shows it: the file name without its
// extension.
QString reportGroupName(const Group &group);

} // namespace tamrix::report
