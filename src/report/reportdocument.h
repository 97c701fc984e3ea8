#pragma once
// A print job of report pages on a paged device (a printer or a PDF file):
// every page is drawn in page pixels and mapped onto the printable rectangle
// of the printer page; text stays text, pictures keep the page resolution.
#include "report/reportpage.h"

#include <QPainter>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace tamrix::report {

// Results of a page.
inline constexpr int kPageOk = 1;
inline constexpr int kPageEmpty = -1;  // the page has no pixels (paper too small)
inline constexpr int kPageFailed = -3; // the device refused the page or the drawing failed

// What a page draws besides its frame; false when it cannot be drawn.
using PageContent = std::function<bool(QPainter &painter, const PageGeometry &geometry)>;

class ReportDocument {
public:
    // The device's coordinates must cover the whole paper (no margins, or
    // full-page mode) so that the margins of the report are measured from
    // the paper's edges.
    explicit ReportDocument(QPagedPaintDevice &device);
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    const PageGeometry &geometry() const { return m_geometry; }

    // Starts the document; false when the device cannot be painted on.
    bool begin();
    bool isActive() const { return m_painter.isActive(); }
    // Draws a page with its frame: kPageOk, kPageEmpty or kPageFailed.
    int printPage(const PageFrame &frame, const PageContent &content);
    // Ends the document.
    bool end();
    // Ends a failed document: the abort function (a printer cancels its
    // job), then the painter is released.
    void abort();
    void setAbort(std::function<void()> abort) { m_abort = std::move(abort); }

    // Called before each page with its number in the document (from 1);
    // answering false makes that page fail. For tests of the failure paths.
    void setPageCheck(std::function<bool(int page)> check) { m_pageCheck = std::move(check); }

private:
    QPagedPaintDevice &m_device;
    QPainter m_painter;
    PageGeometry m_geometry;
    int m_pages = 0;
    std::function<bool(int)> m_pageCheck;
    std::function<void()> m_abort;
};

// Draws one page as a picture (white, page pixels) with its frame: what a
// page looks like, for tests and previews.
QImage pageImage(const PageGeometry &geometry, const PageFrame &frame, const PageContent &content);

} // namespace tamrix::report
