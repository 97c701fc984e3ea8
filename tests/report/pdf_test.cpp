// The group report as a PDF file: tamrixctl report checked with poppler's
// tools, and the print job's failure paths.
#include "model/groupfile.h"
#include "model/objectdraw.h"
#include "report/reportjob.h"

#include "testutil.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::report;
using testutil::run;
using testutil::runCtl;

namespace {

// A group "Eier" of eight print texts: "Ei 1" ... "Ei 8", with a date object.
void writeGroup(const QString &path)
{
    Group group;
    for (int n = 1; n <= Group::kSize; ++n) {
        PrintText &text = group.text(n);
        PrintParameters p;
        // Each text gets its own print length, 20 + n, so text 1 is 21 and text 8 is 28;
        // PrintAreasArePicturesAtThePageResolution derives the expected picture widths from
        // exactly this.
        p.printLength = static_cast<std::uint16_t>(20 + n);
        text.setParameters(p);
        setObjectText(*text.insertObject(kKindText, 5, 5), QStringLiteral("Ei %1").arg(n));
        PrintObject *date = text.insertObject(kKindDate, 120, 10);
        // The date is fixed rather than taken from the clock, so the drawn date object is the same
        // on every run.
        updateDateText(*date, QDate(2026, 12, 13));
        drawObject(*date);
    }
    // ASSERT_EQ inside a void helper only leaves writeGroup, not the test, so a failed save is
    // recorded and the test body still runs against whatever was written.
    ASSERT_EQ(saveGroup(group, path), 0);
}

class ReportPdf : public testing::Test {
protected:
    // Each test starts from a freshly written group file in its own temporary directory;
    // ErrorsNameTheFileAndWriteNothing relies on the print text files lying beside it in that same
    // directory.
    void SetUp() override { writeGroup(group()); }
    QString group() const { return m_dir.filePath(QStringLiteral("Eier.tmg")); }
    QString pdf(const QString &name) const { return m_dir.filePath(name); }

    // A nonzero exit only adds a test failure; the standard output is still returned, possibly
    // empty, so the caller's own checks then fail with it.
    static QString tool(const QString &program, const QStringList &args)
    {
        const testutil::ProcessResult r = run(program, args);
        EXPECT_EQ(r.exitCode, 0) << program.toStdString() << ": " << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }
    // Reads the "Pages:" line of pdfinfo; -1 when it is missing, which never equals an expected
    // count, so the ASSERT_EQ on it fails instead of passing by accident.
    static int pageCount(const QString &file)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                .match(tool(QStringLiteral("pdfinfo"), {file}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    static QString pageText(const QString &file, int page)
    {
        // -f and -l with the same number limit the extraction to one page, and "-" sends the text
        // to standard output, which tool returns.
        return tool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                     QStringLiteral("-layout"), file, QStringLiteral("-")});
    }

    QTemporaryDir m_tmp;
    // Built from m_tmp's path, so m_tmp must stay declared before m_dir: members are constructed
    // in declaration order.
    QDir m_dir{m_tmp.path()};
};

TEST_F(ReportPdf, PageCountsTitleAndTextsForPapersAndSwitches)
{
    // Eight print texts fit on one A4 page with any switches; on Letter the
    // eighth goes onto a second page. The information page comes last.
    struct Case {
        const char *paper;
        QStringList switches;
        int pages;
    };
    const QString P = QStringLiteral("--parameters"), D = QStringLiteral("--date"), I = QStringLiteral("--info");
    // Expected page counts are the pages holding print texts plus one for --info; on Letter with
    // --info that is 2 + 1 = 3, on A4 without it 1.
    const Case cases[] = {
        {"A4", {P, D, I}, 2},
        {"A4", {P, D}, 1},
        {"A4", {P, I}, 2},
        {"A4", {D}, 1},
        {"A4", {}, 1},
        {"A4", {I}, 2},
        {"Letter", {P, D, I}, 3},
        {"Letter", {P, D}, 2},
        {"Letter", {D, I}, 3},
        {"Letter", {P}, 2},
        {"Letter", {}, 2},
        {"Letter", {I}, 3},
    };
    for (const Case &c : cases) {
        // Labels any failure in this iteration with the paper and switches, since all cases share
        // one test.
        SCOPED_TRACE(testing::Message() << c.paper << " " << c.switches.join(QLatin1Char(' ')).toStdString());
        // The same file name serves every case; it is removed at the end of each one, so a file
        // left by the previous case cannot satisfy the next.
        const QString out = pdf(QStringLiteral("r.pdf"));
        const auto r = runCtl(QStringList{QStringLiteral("report"), group(), QStringLiteral("--pdf"), out,
                                          QStringLiteral("--paper"), QString::fromLatin1(c.paper)}
                              + c.switches);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The command's standard output must carry the page count as "pages":N with no space,
        // matched byte for byte.
        EXPECT_TRUE(r.out.contains(QStringLiteral("\"pages\":%1").arg(c.pages).toUtf8())) << r.out.toStdString();
        ASSERT_EQ(pageCount(out), c.pages);
        EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {out}).contains(QStringLiteral("Tamrix23_Data")));
        const bool info = c.switches.contains(I);
        for (int page = 1; page <= c.pages; ++page) {
            const QString text = pageText(out, page);
            EXPECT_TRUE(text.contains(QStringLiteral("Verlano AG"))) << page;
            EXPECT_TRUE(text.contains(QStringLiteral("Tamrix"))) << page;
            // A one-page report carries only "Seite 1"; longer ones number each page against the
            // total, e.g. "Seite 2 von 3".
            const QString number = c.pages == 1 ? QStringLiteral("Seite 1")
                                                : QStringLiteral("Seite %1 von %2").arg(page).arg(c.pages);
            EXPECT_TRUE(text.contains(number)) << page << text.toStdString();
            // Only the last page of a report made with --info is the information page, and it
            // alone lacks the data heading and the group name.
            const bool infoPage = info && page == c.pages;
            EXPECT_EQ(text.contains(QStringLiteral("Daten")), !infoPage) << page;
            EXPECT_EQ(text.contains(QStringLiteral("Eier")), !infoPage) << page;
            if (infoPage) {
                EXPECT_TRUE(text.contains(QStringLiteral("Version: Tamrix " TAMRIX_VERSION)));
            }
        }
        // Only page 1 is read: the parameter and date lines must appear there exactly when their
        // switches were given.
        const QString all = pageText(out, 1);
        EXPECT_EQ(all.contains(QStringLiteral("Drucklänge:")), c.switches.contains(P));
        EXPECT_EQ(all.contains(QStringLiteral("Wechsel:")), c.switches.contains(D));
        QFile::remove(out);
    }
}

TEST_F(ReportPdf, PrintAreasArePicturesAtThePageResolution)
{
    const QString out = pdf(QStringLiteral("r.pdf"));
    ASSERT_EQ(runCtl({QStringLiteral("report"), group(), QStringLiteral("--pdf"), out}).exitCode, 0);
    // pdfimages -list prints two header lines before one row per image; mid(2) drops them so row n
    // - 1 belongs to print text n.
    const QStringList lines = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .mid(2);
    ASSERT_EQ(lines.size(), 8);
    for (int n = 1; n <= 8; ++n) {
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
        const QStringList f = lines[n - 1].simplified().split(QLatin1Char(' '));
        ASSERT_GE(f.size(), 14);
        // Print text 3, for example, must be 23 * 12 * 2 = 552 pixels wide.
        EXPECT_EQ(f[3].toInt(), (20 + n) * 12 * 2) << n; // one dot is 2 x 2 pixels at 600
        EXPECT_EQ(f[4].toInt(), 100);
        EXPECT_EQ(f[8], QStringLiteral("image")) << "stored without loss";
        // Columns 12 and 13 are the x-ppi and y-ppi of the picture.
        EXPECT_EQ(f[12].toInt(), 600);
        EXPECT_EQ(f[13].toInt(), 600);
    }
}

TEST_F(ReportPdf, LanguagesOfThePageTexts)
{
    const QString out = pdf(QStringLiteral("r.pdf"));
    // With --info the French report has two pages: the data page and the information page, whose
    // numbering is then checked in French.
    ASSERT_EQ(runCtl({QStringLiteral("report"), group(), QStringLiteral("--pdf"), out, QStringLiteral("--info"),
                      QStringLiteral("--language"), QStringLiteral("Français")})
                  .exitCode,
              0);
    EXPECT_TRUE(pageText(out, 1).contains(QStringLiteral("Données")));
    EXPECT_TRUE(pageText(out, 2).contains(QStringLiteral("Page 2 de 2")));

    // The overlays speak the language too, from its language file (they
    // stayed German).
    const QString overlays = pdf(QStringLiteral("o.pdf"));
    const testutil::ProcessResult r =
        runCtl({QStringLiteral("report"), group(), QStringLiteral("--pdf"), overlays, QStringLiteral("--parameters"),
                QStringLiteral("--date"), QStringLiteral("--language"), QStringLiteral("English")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString page = pageText(overlays, 1);
    EXPECT_TRUE(page.contains(QStringLiteral("Print length"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Drucklänge"))) << page.toStdString();
}

// Every case uses the same output path, and none may leave a file there, whatever the exit code.
TEST_F(ReportPdf, ErrorsNameTheFileAndWriteNothing)
{
    const QString out = pdf(QStringLiteral("r.pdf"));
    struct Case {
        QStringList args;
        int code;
        const char *message;
    };
    // Exit code 3 for a missing group file, 2 for a bad or missing option, 8 for an output
    // directory that does not exist; each message must contain the given text.
    const Case cases[] = {
        {{QStringLiteral("report"), pdf(QStringLiteral("none.tmg")), QStringLiteral("--pdf"), out}, 3, "no such group file"},
        {{QStringLiteral("report"), group(), QStringLiteral("--pdf"), out, QStringLiteral("--paper"), QStringLiteral("A3")},
         2,
         "A4, Letter"},
        {{QStringLiteral("report"), group()}, 2, "--pdf"},
        {{QStringLiteral("report"), group(), QStringLiteral("--pdf"), pdf(QStringLiteral("no/such/dir/r.pdf"))}, 8, "cannot write"},
    };
    for (const Case &c : cases) {
        const auto r = runCtl(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.message;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }

    // A broken print text: the file is named, and the code is that of its
    // fault (a wrong checksum), as in every verb.
    testutil::writeFile(m_dir.filePath(QStringLiteral("Eier_03.tmx")), "not a print text");
    const auto r = runCtl({QStringLiteral("report"), group(), QStringLiteral("--pdf"), out});
    EXPECT_EQ(r.exitCode, 6);
    // The error names the group file being reported, not the broken print text inside it.
    EXPECT_TRUE(r.err.contains("Eier.tmg")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// The print job of the core on a PDF in memory.
class ReportJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Texts get no parameters, so the report holds only the text objects and its information
        // page.
        for (int n = 1; n <= Group::kSize; ++n)
            setObjectText(*m_group.text(n).insertObject(kKindText, 5, 5), QStringLiteral("Ei %1").arg(n));
        m_job.group = &m_group;
        m_job.infoPage = infoTextPage(QStringLiteral("Info"), QStringLiteral("Info"), programInfoLines());
        // The buffer must be open for writing before the writer draws into it.
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setResolution(300);
        // Zero margins and 300 dpi keep the page geometry the same on every run.
        m_writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    }

    Group m_group;
    GroupReportJob m_job;
    QBuffer m_buffer;
    // Declared after m_buffer, so the buffer already exists when the writer is given its address.
    QPdfWriter m_writer{&m_buffer};
    QDateTime m_when{QDate(2026, 12, 13), QTime(23, 5)};
};

TEST_F(ReportJobTest, CopiesRepeatTheNumberedPagesAndReportProgress)
{
    ReportDocument document(m_writer);
    QList<int> progress;
    // Two copies of a two-page report print four pages; progress is reported once per printed
    // page, 25 apart and ending at 99.
    const ReportOutcome outcome = printGroupReport(document, m_job, 2, m_when, [&](int p) { progress.append(p); });
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.pages, 2);
    EXPECT_EQ(progress, (QList<int>{24, 49, 74, 99}));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copies.pdf"));
    testutil::writeFile(file, m_buffer.data());
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).out);
    // Each copy repeats the same numbering, so every page label appears twice and the timestamp
    // once on all four pages.
    EXPECT_EQ(text.count(QStringLiteral("Seite 1 von 2")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Seite 2 von 2")), 2);
    EXPECT_EQ(text.count(QStringLiteral("13.12.2026 23:05:00")), 4);
}

TEST_F(ReportJobTest, AFailedPageEndsTheJobAndSaysWhich)
{
    ReportDocument document(m_writer);
    // The check rejects page 2, which ends the job and leaves the document no longer active.
    document.setPageCheck([](int page) { return page != 2; });
    const ReportOutcome outcome = printGroupReport(document, m_job, 1, m_when);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failedPage, 2);
    EXPECT_EQ(outcome.pageResult, kPageFailed);
    EXPECT_FALSE(document.isActive());

    // A page whose drawing throws fails the same way.
    m_job.infoPage.content = [](QPainter &, const PageGeometry &) -> bool { throw std::runtime_error("no info"); };
    ReportDocument again(m_writer);
    const ReportOutcome thrown = printGroupReport(again, m_job, 1, m_when);
    EXPECT_FALSE(thrown.ok);
    EXPECT_EQ(thrown.failedPage, 2);
    EXPECT_TRUE(thrown.error.contains(QStringLiteral("no info")));
}

TEST_F(ReportJobTest, PaperTooSmallForAPrintTextFailsInsteadOfPrintingNothing)
{
    // An 80 x 80 mm page cannot hold a print text; the job must report an error instead of
    // succeeding with empty pages.
    m_writer.setPageSize(QPageSize(QSizeF(80, 80), QPageSize::Millimeter));
    ReportDocument document(m_writer);
    const ReportOutcome outcome = printGroupReport(document, m_job, 1, m_when);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
}

TEST(GroupReportPage, DotsAndFrameLandWhereTheLayoutPutsThem)
{
    Group group;
    PrintText &text = group.text(1);
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);
    PrintObject *o = text.insertObject(kKindGraphic, 0, 0);
    o->setPicture(picture);
    // A 4960 x 7016 pixel page at 600 dpi in both directions.
    const PageGeometry g = PageGeometry::compute(600, 600, QSize(4960, 7016));
    // Eight texts of length 42 with all three switches off fit on one page.
    const auto layout = layoutGroupReport(g, {42, 42, 42, 42, 42, 42, 42, 42}, {false, false, false});
    ASSERT_EQ(layout.size(), 1);
    const QImage page = pageImage(g, PageFrame{QStringLiteral("Daten"), QStringLiteral("Seite 1"), {}},
                                  [&](QPainter &p, const PageGeometry &geometry) {
                                      drawGroupReportPage(p, geometry, layout[0], group, QStringLiteral("G"), {});
                                      return true;
                                  });
    const PlacedPrintText &first = layout[0].texts[0];
    ASSERT_FALSE(page.isNull());
    // The frame's top-left pixel is drawn in purple, 128 0 128.
    EXPECT_EQ(QColor(page.pixel(first.frame.topLeft())), QColor(128, 0, 128));
    // The 10 x 10 dots become 20 x 20 pixels at 600.
    EXPECT_EQ(page.pixel(first.area.topLeft() + QPoint(19, 19)), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(first.area.topLeft() + QPoint(20, 19)), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(first.area.topLeft() + QPoint(19, 20)), qRgb(255, 255, 255));
}

} // namespace
