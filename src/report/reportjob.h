#pragma once
// The reports as print jobs: a list of pages, numbered by their true total,
// printed once per copy into one document. Any failure ends the job and is
// answered, never passed over.
#include "base/programversion.h"
#include "model/group.h"
#include "report/groupreport.h"
#include "report/reportdocument.h"
#include "report/reporttexts.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace tamrix::report {

struct PlannedPage {
    QString heading; // right-hand heading of the page
    PageContent content;
};

struct ReportOutcome {
    bool ok = false;
    int pages = 0;      // pages of one copy
    int failedPage = 0; // the page (from 1, counted over all copies) that failed
    int pageResult = kPageOk;
    QString error; // what went wrong, for logs and the command line
};

// Progress in percent (0 ... 99 while printing).
using ReportProgress = std::function<void(int percent)>;

// Begins the document, prints the pages `copies` times (page numbers
// "Seite n von m" by `language`), and ends it. A page that fails or throws
// aborts the document; that, and a document that cannot begin or end,
// answers ok false.
ReportOutcome printPages(ReportDocument &document, const QList<PlannedPage> &pages, int copies,
                         ReportLanguage language, const QDateTime &printedAt, const ReportProgress &progress = {});

struct GroupReportJob {
    const Group *group = nullptr;
    GroupReportOptions options;
    OverlayLabels labels = currentOverlayLabels();
    ReportLanguage language = ReportLanguage::German;
    // The information page (with options.info): its heading and content.
    PlannedPage infoPage;
};

// The pages of the group report for a page geometry: the print texts, then
// the information page. Empty when the print texts cannot be laid out.
QList<PlannedPage> groupReportPages(const PageGeometry &geometry, const GroupReportJob &job);

// The whole group report into `document`.
ReportOutcome printGroupReport(ReportDocument &document, const GroupReportJob &job, int copies,
                               const QDateTime &printedAt, const ReportProgress &progress = {});

// The information page drawn from text lines (where no window can be
// copied): a window-like box titled `title`.
PlannedPage infoTextPage(const QString &title, const QString &heading, const QStringList &lines);

// The program's version lines as the info window shows them.
QStringList programInfoLines();

// Where "print to file" suggests the PDF: the folder last printed to, when it
// still exists, else the DATA folder; named after the group ("Tamrix" for a
// group not saved yet) instead of the print job's title.
struct PrintFileSuggestion {
    QString folder;
    QString name;
};
PrintFileSuggestion printFileSuggestion(const QString &groupPath, const QString &dataFolder,
                                        const QString &lastFolder);

} // namespace tamrix::report
