/*
 * Turns a group into planned pages and prints them. groupReportPages lays out the group's print
 * texts, wraps each laid-out page in a closure that draws it, and appends the information page
 * when asked for. printPages then runs those pages through a ReportDocument once per copy,
 * reporting progress and stopping at the first page that fails. The file also builds the
 * information text page, the program version lines, and the folder and name suggested for printing
 * to a file.
 */
#include "report/reportjob.h"

#include "report/windowcopy.h"

#include <QFileInfo>

#include <exception>

namespace tamrix::report {

ReportOutcome printPages(ReportDocument &document, const QList<PlannedPage> &pages, int copies,
                         ReportLanguage language, const QDateTime &printedAt, const ReportProgress &progress)
{
    ReportOutcome outcome;
    // The page count is for one copy.
    outcome.pages = static_cast<int>(pages.size());
    if (pages.isEmpty()) {
        outcome.error = QStringLiteral("the report has no pages: the print texts do not fit on the paper");
        return outcome;
    }
    if (!document.begin()) {
        outcome.error = QStringLiteral("the document cannot be started");
        return outcome;
    }
    // A copy count below 1 prints once.
    copies = std::max(1, copies);
    const int total = outcome.pages;
    int printed = 0;
    try {
        for (int copy = 0; copy < copies; ++copy) {
            for (int i = 0; i < total; ++i) {
                if (progress)
                    progress(int(qint64(copy * total + i + 1) * 99 / (qint64(copies) * total)));
                // Page numbers restart with each copy, as "i + 1 of total".
                const PageFrame frame{pages[i].heading, pageNumberText(language, i + 1, total), printedAt};
                const int result = document.printPage(frame, pages[i].content);
                // printed counts across copies, so the reported page is its place in the whole
                // run; page 2 of copy 2 with 3 pages is page 5.
                ++printed;
                if (result != kPageOk) {
                    outcome.failedPage = printed;
                    outcome.pageResult = result;
                    outcome.error = result == kPageEmpty
                                        ? QStringLiteral("page %1 is empty: the paper is too small").arg(printed)
                                        : QStringLiteral("page %1 cannot be drawn").arg(printed);
                    document.abort();
                    return outcome;
                }
            }
        }
    } catch (const std::exception &e) {
        // printed was not incremented for the page that threw, hence the + 1.
        outcome.failedPage = printed + 1;
        outcome.pageResult = kPageFailed;
        outcome.error = QStringLiteral("page %1 cannot be drawn: %2").arg(printed + 1).arg(QString::fromLocal8Bit(e.what()));
        document.abort();
        return outcome;
    }
    if (!document.end()) {
        outcome.error = QStringLiteral("the document cannot be finished");
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

QList<PlannedPage> groupReportPages(const PageGeometry &geometry, const GroupReportJob &job)
{
    if (!job.group)
        return {};
    QList<int> lengths;
    for (const PrintText &text : job.group->texts)
        lengths.append(text.parameters().printLength);
    const QList<GroupReportPage> layout = layoutGroupReport(geometry, lengths, job.options);
    if (layout.isEmpty())
        return {};
    QList<PlannedPage> pages;
    const Group *group = job.group;
    const QString name = reportGroupName(*group);
    const OverlayLabels labels = job.labels;
    for (const GroupReportPage &page : layout) {
        // The closure holds the group by pointer, so the group must outlive the printing; name,
        // labels and page are copied into it.
        pages.append(PlannedPage{dataHeading(job.language), [group, name, labels, page](QPainter &p, const PageGeometry &g) {
                                     drawGroupReportPage(p, g, page, *group, name, labels);
                                     return true;
                                 }});
    }
    if (job.options.info)
        pages.append(job.infoPage);
    return pages;
}

ReportOutcome printGroupReport(ReportDocument &document, const GroupReportJob &job, int copies,
                               const QDateTime &printedAt, const ReportProgress &progress)
{
    // The geometry of a printer is known once the document has begun; the
    // layout is made from the device's geometry, which the same device
    // answers before and after.
    return printPages(document, groupReportPages(document.geometry(), job), copies, job.language, printedAt, progress);
}

PlannedPage infoTextPage(const QString &title, const QString &heading, const QStringList &lines)
{
    // The fit is worked out from each page's own geometry when the page is drawn.
    return PlannedPage{heading, [title, lines](QPainter &p, const PageGeometry &g) {
                           const WindowCopyFit fit = fitWindowCopy(g, QSize(kInfoWindowWidth, kInfoWindowHeight));
                           drawWindowCopyPage(p, g, title, fit, [&lines](QPainter &q) { drawInfoLines(q, lines); });
                           return true;
                       }};
}

QStringList programInfoLines()
{
    return {QStringLiteral("Version: ") + QString::fromLatin1(kProgramVersion),
            QStringLiteral("Release: ") + QString::fromLatin1(kProgramRelease)};
}

PrintFileSuggestion printFileSuggestion(const QString &groupPath, const QString &dataFolder,
                                        const QString &lastFolder)
{
    PrintFileSuggestion s;
    // The last folder is used only while it is non-empty and still an existing directory;
    // otherwise the data folder is suggested.
    s.folder = !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder : dataFolder;
    const QString base = QFileInfo(groupPath).completeBaseName();
    // A group path without a base name falls back to a fixed name.
    s.name = base.isEmpty() ? QStringLiteral("Tamrix") : base;
    return s;
}

} // namespace tamrix::report
