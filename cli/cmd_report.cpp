// Verb that prints the group report into a PDF file without the application.
#include "command.h"
#include "output.h"

#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "base/atomicfile.h"
#include "model/objectdraw.h"
#include "base/folders.h"
#include "lang/languagefile.h"
#include "lang/textregistry.h"
#include "report/reportjob.h"

#include <QCoreApplication>
#include <QDir>

#include <QBuffer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace tamrixctl {
namespace {

using namespace tamrix;

// The texts of the language named as the service frame names it ("English",
// "Français (FR)"): the first language file of that name in the base
// folder's LANGUAGE folder (the user's own), then among the program's own
// files, is applied to the texts. Answers the file, or nothing when there
// is none; German needs none.
std::optional<QString> applyLanguageNamed(const QString &name)
{
    // A German name applies no file and answers nothing, so callers see German as needing no
    // language file.
    if (uiLanguageOfName(name) == UiLanguage::German)
        return std::nullopt;
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The base folder is worked out from the program's folder and the TAMRIX_HOME environment
    // variable.
    const QString base = resolveBaseFolder(programFolder, qEnvironmentVariable("TAMRIX_HOME"));
    // The base folder's LANGUAGE folder is searched first, then the shipped folders. The first
    // match ends the search, so a user's file wins over a shipped one of the same name.
    QStringList folders{QDir(base).filePath(FolderTable::folderName(Folder::Language))};
    folders << shippedFolders(programFolder, Folder::Language);
    for (const QString &folder : std::as_const(folders)) {
        // Files are listed in name order, so within one folder the first matching name wins.
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name)) {
            const lang::LanguageFileCheck check = lang::examineLanguageFile(file.filePath());
            // A file is skipped unless it loads and its language name starts with the trimmed
            // name, ignoring case. So "français" matches "Français (FR)", and a blank name matches
            // any loadable file unless uiLanguageOfName maps it to German.
            if (check.result != lang::kLoaded
                || !check.languageName().startsWith(name.trimmed(), Qt::CaseInsensitive))
                continue;
            // Applied to the shared TextRegistry instance, so the report's later text lookups in
            // this process use these texts.
            lang::applyLanguage(check, TextRegistry::instance());
            return file.filePath();
        }
    }
    return std::nullopt;
}

// The resolution of the PDF: the page pictures are made at 600 dots per inch.
constexpr int kReportPdfResolution = 600;

// Only the exact, case-sensitive text "Letter" gives Letter; anything else gives A4.
QPageSize reportPaperSize(const QString &name)
{
    return QPageSize(name == QLatin1String("Letter") ? QPageSize::Letter : QPageSize::A4);
}

int runReport(Context &ctx)
{
    const Args &args = ctx.args;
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
    // An empty --pdf value counts as missing.
    if (!pdf || pdf->isEmpty())
        throw UsageError{QStringLiteral("--pdf OUT.pdf missing")};
    const QPageSize paper = reportPaperSize(paperName);
    const QString path = pos.first();
    // Checked before the group loads, so an existing PDF without --force stops early.
    if (!mayWrite({*pdf}, args.flag(QStringLiteral("--force"))))
        return kExitExists;

    Group group;
    try {
        // Zero means success. kGroupNotFound maps to kExitCannotRead and any other nonzero answer
        // to kExitMalformed.
        const int r = loadWholeGroup(group, path);
        if (r != 0) {
            verbError(QStringLiteral("%1: %2")
                          .arg(path, r == kGroupNotFound ? QStringLiteral("no such group file") : QStringLiteral("not a group file")));
            return r == kGroupNotFound ? kExitCannotRead : kExitMalformed;
        }
    } catch (const PrintTextFileError &e) {
        verbError(QStringLiteral("%1: %2; no report written").arg(path, e.message(path)));
        return exitCodeFor(e);
    }
    // Each text is redrawn as a file load does, before any page is drawn.
    for (PrintText &text : group.texts)
        redrawAfterLoad(text);

    job.group = &group;
    // The language file must be applied before currentOverlayLabels reads the registry below;
    // otherwise the labels would keep the previous texts.
    job.language = report::reportLanguage(language);
    // The overlays' captions and list entries are texts of a language file.
    if (!applyLanguageNamed(language) && job.language != report::ReportLanguage::German)
        verbError(QStringLiteral("no language file named %1; the overlay captions stay German").arg(language));
    job.labels = report::currentOverlayLabels();
    job.infoPage = report::infoTextPage(QStringLiteral("Info"), QStringLiteral("Info"), report::programInfoLines());

    // The PDF goes into a file replaced as a whole, or to standard output.
    const bool toStdout = isStdout(*pdf);
    // For standard output the PDF is collected in memory; otherwise it goes into an AtomicFile
    // that is committed only after success.
    QByteArray pdfBytes;
    QBuffer buffer(&pdfBytes);
    std::optional<AtomicFile> file;
    if (toStdout) {
        buffer.open(QIODevice::WriteOnly);
    } else {
        file.emplace(*pdf);
        // An output that cannot be opened fails before any page is drawn.
        if (!file->open(QIODevice::WriteOnly)) {
            verbError(QStringLiteral("%1: cannot write: %2").arg(*pdf, file->errorString()));
            return kExitCannotWrite;
        }
    }
    report::ReportOutcome outcome;
    {
        // The writer and the document are destroyed at the end of this block, before the bytes are
        // committed or written out.
        QPdfWriter writer(toStdout ? static_cast<QIODevice *>(&buffer) : &*file);
        writer.setResolution(kReportPdfResolution);
        writer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QString::fromLatin1(report::kGroupReportTitle));
        writer.setCreator(QStringLiteral("Tamrix"));
        report::ReportDocument document(writer);
        // Page numbering starts at 1, and the report carries the current date and time.
        outcome = report::printGroupReport(document, job, 1, QDateTime::currentDateTime());
    }
    if (!outcome.ok) {
        // The pending file is cancelled, so a failed report does not replace an existing OUT.pdf.
        if (file)
            file->cancelWriting();
        verbError(QStringLiteral("%1: report not written: %2").arg(path, outcome.error));
        return kExitCannotWrite;
    }
    if (toStdout)
        return writeOutput(*pdf, pdfBytes) ? kExitOk : kExitCannotWrite;
    // The commit puts the finished PDF in place; its error text is shown on failure.
    if (!file->commit()) {
        verbError(QStringLiteral("%1: cannot write: %2").arg(*pdf, file->errorString()));
        return kExitCannotWrite;
    }
    // The one-line JSON summary is printed only for a file, since standard output already carries
    // the PDF. The paper name is taken back from the page size id.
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

// Registers report. The positional must be a tmg group file, and the three overlay flags take no
// value.
const CommandRegistration reportReg{Command{
    QStringLiteral("report"),
    QStringLiteral("print the group report into a PDF file"),
    {QStringLiteral("GROUP.tmg --pdf OUT.pdf [--parameters] [--date] [--info] [--paper A4|Letter] [--language NAME]")},
    QStringLiteral("Prints the group report into a PDF file: the group's eight print texts as they are printed, "
                   "each with its parameter overlay (--parameters) and its date overlay (--date), and an "
                   "information page (--info). The page texts are German unless --language names English or "
                   "French, as the language field of the service frame does (\"English\", \"Fran\u00e7ais\"). "
                   "Prints {group, pdf, paper, pages, title} as JSON, unless the PDF goes to standard output."),
    {
        {QStringLiteral("--pdf"), QStringLiteral("OUT.pdf"), QStringLiteral("the PDF file to write, an existing one only with --force (then replaced as a whole); - for standard output"), ValueKind::File, {}, {QStringLiteral("pdf")}},
        {QStringLiteral("--parameters"), {}, QStringLiteral("draw each print text's parameter overlay"), ValueKind::None, {}, {}},
        {QStringLiteral("--date"), {}, QStringLiteral("draw each print text's date overlay"), ValueKind::None, {}, {}},
        {QStringLiteral("--info"), {}, QStringLiteral("add the information page"), ValueKind::None, {}, {}},
        {QStringLiteral("--paper"), QStringLiteral("SIZE"), QStringLiteral("the paper size (default A4)"), ValueKind::Choice, {QStringLiteral("A4"), QStringLiteral("Letter")}, {}},
        {QStringLiteral("--language"), QStringLiteral("NAME"), QStringLiteral("the language of the page texts: a language name as the service frame shows it"), ValueKind::Text, {QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Fran\u00e7ais")}, {}},
        forceOption(QStringLiteral("replace OUT.pdf if it exists")),
    },
    {ValueKind::File, {}, {QStringLiteral("tmg")}},
    {kExitCannotRead, kExitVersion, kExitMalformed, kExitChecksum, kExitExists, kExitCannotWrite},
    {},
    runReport,
}};

} // namespace
} // namespace tamrixctl
