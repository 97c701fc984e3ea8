// Verb that prints the group report into a PDF file without the application.
#include "command.h"

#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "base/atomicfile.h"
#include "model/objectdraw.h"
#include "report/reportjob.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace tamrixctl {
namespace {

using namespace tamrix;

// The resolution of the PDF: the page pictures are made at 600 dots per inch.
constexpr int kReportPdfResolution = 600;

QPageSize reportPaperSize(const QString &name)
{
    if (name.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A4);
    if (name.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::Letter);
    throw UsageError{QStringLiteral("--paper is A4 or Letter, not %1").arg(name)};
}

int runReport(Context &ctx)
{
    Args args(ctx.args);
    const std::optional<QString> pdf = args.option(QStringLiteral("--pdf"));
    const QString paperName = args.option(QStringLiteral("--paper")).value_or(QStringLiteral("A4"));
    const QString language = args.option(QStringLiteral("--language")).value_or(QString());
    report::GroupReportJob job;
    job.options.parameters = args.flag(QStringLiteral("--parameters"));
    job.options.date = args.flag(QStringLiteral("--date"));
    job.options.info = args.flag(QStringLiteral("--info"));
    const QStringList pos = args.positional();
    if (pos.size() != 1)
        throw UsageError{pos.isEmpty() ? QStringLiteral("GROUP.tmg missing") : QStringLiteral("one group file expected")};
    if (!pdf || pdf->isEmpty())
        throw UsageError{QStringLiteral("--pdf OUT.pdf missing")};
    const QPageSize paper = reportPaperSize(paperName);
    const QString path = pos.first();

    Group group;
    try {
        const int r = loadGroup(group, path);
        if (r != 0) {
            verbError(QStringLiteral("%1: %2")
                          .arg(path, r == kGroupNotFound ? QStringLiteral("no such group file") : QStringLiteral("not a group file")));
            return kReportExitCannotRead;
        }
    } catch (const PrintTextFileError &e) {
        verbError(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(e.what())));
        return kReportExitCannotRead;
    }
    for (PrintText &text : group.texts)
        redrawAfterLoad(text);

    job.group = &group;
    job.language = report::reportLanguage(language);
    job.infoPage = report::infoTextPage(QStringLiteral("Info"), QStringLiteral("Info"), report::programInfoLines());

    AtomicFile file(*pdf);
    if (!file.open(QIODevice::WriteOnly)) {
        verbError(QStringLiteral("%1: cannot write: %2").arg(*pdf, file.errorString()));
        return kReportExitNotWritten;
    }
    report::ReportOutcome outcome;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kReportPdfResolution);
        writer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QString::fromLatin1(report::kGroupReportTitle));
        writer.setCreator(QStringLiteral("Tamrix"));
        report::ReportDocument document(writer);
        outcome = report::printGroupReport(document, job, 1, QDateTime::currentDateTime());
    }
    if (!outcome.ok) {
        file.cancelWriting();
        verbError(QStringLiteral("%1: report not written: %2").arg(path, outcome.error));
        return kReportExitNotWritten;
    }
    if (!file.commit()) {
        verbError(QStringLiteral("%1: cannot write: %2").arg(*pdf, file.errorString()));
        return kReportExitNotWritten;
    }
    out(QString::fromUtf8(QJsonDocument(QJsonObject{
                                            {QStringLiteral("group"), path},
                                            {QStringLiteral("pdf"), *pdf},
                                            {QStringLiteral("paper"), paper.id() == QPageSize::A4 ? QStringLiteral("A4") : QStringLiteral("Letter")},
                                            {QStringLiteral("pages"), outcome.pages},
                                            {QStringLiteral("title"), QString::fromLatin1(report::kGroupReportTitle)},
                                        })
                              .toJson(QJsonDocument::Compact))
        + QLatin1Char('\n'));
    return kExitOk;
}

const CommandRegistration reportReg{Command{
    QStringLiteral("report"),
    QStringLiteral("report GROUP.tmg --pdf OUT.pdf [--parameters] [--date] [--info] [--paper A4|Letter] [--language NAME]"),
    QStringLiteral("Prints the group report into a PDF file: the group's eight print texts as they are\n"
                   "printed, each with its parameter overlay (--parameters) and its date overlay (--date),\n"
                   "and an information page (--info). The paper is A4 unless --paper says Letter; the\n"
                   "page texts are German unless --language names English or French (as the language\n"
                   "field of the service frame does, e.g. \"English\", \"Français\").\n"
                   "Prints {\"group\", \"pdf\", \"paper\", \"pages\", \"title\"} as JSON.\n"
                   "Exit codes:\n"
                   "  0  written\n"
                   "  2  usage error\n"
                   "  3  the group file or one of its print texts cannot be read\n"
                   "  4  the report cannot be drawn or the PDF file cannot be written (nothing is written)"),
    runReport,
}};

} // namespace
} // namespace tamrixctl
