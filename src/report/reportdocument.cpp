/*
 * Drives one QPainter over a paged device for a report print job. begin opens the painter and
 * reads the page geometry, printPage draws each page in page pixels scaled onto the geometry's
 * target rectangle, and end or abort releases the painter. printPage needs an active painter, so
 * begin must come first, and its page counter decides when the device is asked for a new page.
 */
#include "report/reportdocument.h"

#include <QImage>
#include <QPagedPaintDevice>

namespace tamrix::report {

ReportDocument::ReportDocument(QPagedPaintDevice &device)
    : m_device(device)
    , m_geometry(PageGeometry::forDevice(device))
{
}

ReportDocument::~ReportDocument()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool ReportDocument::begin()
{
    // Reset before painting starts, so a document begun again counts its pages from the first.
    m_pages = 0;
    if (!m_painter.begin(&m_device))
        return false;
    // The device's own resolution and size count once it is painted on
    // (a printer knows them only then).
    m_geometry = PageGeometry::forDevice(m_device);
    return true;
}

int ReportDocument::printPage(const PageFrame &frame, const PageContent &content)
{
    if (!m_painter.isActive())
        return kPageFailed;
    if (m_geometry.isEmpty())
        return kPageEmpty;
    // The first page is the one the device opened with; only later pages ask it for a new one.
    if (m_pages > 0 && !m_device.newPage())
        return kPageFailed;
    ++m_pages;
    // The counter is already incremented, so the check sees 1 for the first page.
    if (m_pageCheck && !m_pageCheck(m_pages))
        return kPageFailed;

    m_painter.save();
    // Print areas are dots: no lossy compression of pictures.
    m_painter.setRenderHint(QPainter::LosslessImageRendering);
    const QRect target = m_geometry.target();
    m_painter.translate(target.topLeft());
    m_painter.scale(double(target.width()) / m_geometry.page.width(), double(target.height()) / m_geometry.page.height());
    m_painter.setClipRect(QRect(QPoint(0, 0), m_geometry.page));
    bool drawn = false;
    try {
        // No content function counts as drawn. The frame is drawn only after the content
        // succeeded, so it lies on top of the content.
        drawn = !content || content(m_painter, m_geometry);
        if (drawn)
            drawPageFrame(m_painter, m_geometry, frame);
    } catch (...) {
        // The painter's transform and clip are undone before the exception leaves, so abort works
        // on a clean painter.
        m_painter.restore();
        throw;
    }
    m_painter.restore();
    return drawn ? kPageOk : kPageFailed;
}

bool ReportDocument::end()
{
    if (!m_painter.isActive())
        return false;
    return m_painter.end();
}

void ReportDocument::abort()
{
    if (m_abort)
        m_abort();
    if (m_painter.isActive())
        m_painter.end();
}

QImage pageImage(const PageGeometry &geometry, const PageFrame &frame, const PageContent &content)
{
    if (geometry.isEmpty())
        return {};
    QImage image(geometry.page, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A failed content function gives a null image instead of a page without its content.
    if (content && !content(painter, geometry))
        return {};
    drawPageFrame(painter, geometry, frame);
    return image;
}

} // namespace tamrix::report
