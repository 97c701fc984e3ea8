// Build tool: turns a Markdown file into a PDF (A4): a first page with the
// document's title and a table of contents, then the text, with page numbers
// at the foot.
//   tamrix-mdtopdf INPUT.md OUTPUT.pdf [TITLE [CONTENTS-HEADING]]
//
// Qt's Markdown reader lays the text out; the pages are cut here rather than
// by the text document, so that a page never ends inside a table row, never
// right after a heading, and long code lines wrap instead of running off the
// page.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

// A place where a page may end: the top of a block, of a line inside a
// paragraph, or of a table row.
struct BreakPoint {
    qreal y = 0;
    bool allowed = true;
    bool tableRow = false; // the row's top border belongs to both pages
    bool forced = false;   // a part (level-1 heading) starts a new page
    qreal headerTop = 0;   // tableRow: the table's header row, repeated on the next page
    qreal headerBottom = 0;
};

struct Page {
    qreal top = 0;
    qreal bottom = 0;
    qreal headerTop = 0; // a table's header row drawn above the page's text
    qreal headerBottom = 0;

    qreal headerHeight() const { return headerBottom - headerTop; }
};

struct Heading {
    int level = 0;
    QString text;
    qreal y = 0;
};

// The pictures of the program that the text shows (named relative to the
// Markdown file), scaled down to the text width. Answers false when one
// cannot be read.
bool placePictures(QTextDocument &doc, const QString &folder, qreal width)
{
    struct Place {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Place> places;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                places.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    bool ok = true;
    for (Place &place : places) {
        const QString path = QDir(folder).filePath(place.format.name());
        const QImage picture(path);
        if (picture.isNull()) {
            std::fprintf(stderr, "%s: picture cannot be read\n", qPrintable(path));
            ok = false;
            continue;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(place.format.name()), picture);
        const qreal shown = std::min<qreal>(picture.width(), width);
        place.format.setWidth(shown);
        place.format.setHeight(picture.height() * shown / picture.width());
        QTextCursor cursor(&doc);
        cursor.setPosition(place.position);
        cursor.setPosition(place.position + place.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(place.format);
    }
    return ok;
}

bool isHeading(const QTextBlock &block)
{
    return block.blockFormat().headingLevel() > 0;
}

bool isCode(const QTextBlock &block)
{
    return block.blockFormat().hasProperty(QTextFormat::BlockCodeFence) || block.blockFormat().nonBreakableLines();
}

// Code blocks wrap at the page width in a smaller fixed font on a grey
// ground; tables get thin collapsed borders and a repeated header row.
void styleDocument(QTextDocument &doc, const QFont &base)
{
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(base.pointSizeF() * 0.82);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!isCode(b))
            continue;
        QTextCursor c(b);
        QTextBlockFormat bf = b.blockFormat();
        bf.setNonBreakableLines(false);
        bf.setBackground(QColor(240, 240, 240));
        bf.setLeftMargin(6);
        bf.setRightMargin(6);
        c.setBlockFormat(bf);
        c.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat cf;
        cf.setFont(mono, QTextCharFormat::FontPropertiesAll);
        cf.setFontFixedPitch(true);
        c.mergeCharFormat(cf);
    }
    // Inline code in running text: the same fixed font, a little smaller than the text.
    QList<std::pair<int, int>> inlineCode;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (isCode(b) || isHeading(b))
            continue;
        for (auto f = b.begin(); !f.atEnd(); ++f)
            if (f.fragment().charFormat().fontFixedPitch())
                inlineCode.append({f.fragment().position(), f.fragment().position() + f.fragment().length()});
    }
    QTextCharFormat smaller;
    smaller.setFontFamilies({mono.family()});
    smaller.setFontPointSize(base.pointSizeF() * 0.9);
    for (const auto &[from, to] : inlineCode) {
        QTextCursor c(&doc);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.mergeCharFormat(smaller);
    }
    QTextFrame *root = doc.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        auto *table = qobject_cast<QTextTable *>(it.currentFrame());
        if (!table)
            continue;
        QTextTableFormat tf = table->format();
        tf.setBorder(0.8);
        tf.setBorderBrush(QColor(150, 150, 150));
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(false);
        tf.setCellSpacing(0);
        tf.setCellPadding(3);
        tf.setHeaderRowCount(1);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setTopMargin(4);
        tf.setBottomMargin(8);
        table->setFormat(tf);
        for (int col = 0; col < table->columns(); ++col) {
            QTextTableCell cell = table->cellAt(0, col);
            QTextCharFormat f = cell.format();
            f.setBackground(QColor(225, 225, 225));
            cell.setFormat(f);
        }
    }
}

qreal rowTop(const QTextDocument &doc, QTextTable *table, int row)
{
    qreal top = 1e12;
    for (int col = 0; col < table->columns(); ++col) {
        const QTextTableCell cell = table->cellAt(row, col);
        if (cell.row() != row)
            continue; // spanned from a row above
        const QTextBlock first = doc.findBlock(cell.firstPosition());
        top = std::min(top, doc.documentLayout()->blockBoundingRect(first).top());
    }
    const QTextTableFormat tf = table->format();
    return top - tf.cellPadding() - tf.border();
}

// Where pages may end, in document order, ending with the document's end.
QList<BreakPoint> breakPoints(const QTextDocument &doc)
{
    QList<BreakPoint> points;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    bool afterHeading = false;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            const QRectF r = layout->frameBoundingRect(frame);
            points.append({r.top(), !afterHeading, false});
            if (auto *table = qobject_cast<QTextTable *>(frame)) {
                // Not between the header row and the first row.
                const qreal headerTop = rowTop(doc, table, 0);
                const qreal headerBottom = table->rows() > 1 ? rowTop(doc, table, 1) : headerTop;
                for (int row = 2; row < table->rows(); ++row)
                    points.append({rowTop(doc, table, row), true, true, false, headerTop, headerBottom});
            }
            afterHeading = false;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QRectF r = layout->blockBoundingRect(block);
        points.append({r.top(), !afterHeading, false, block.blockFormat().headingLevel() == 1});
        const QTextLayout *lines = block.layout();
        if (!isHeading(block) && lines) {
            // Inside a paragraph, keep at least two lines on each page; code
            // may break at any line.
            const int n = lines->lineCount();
            const int keep = isCode(block) ? 1 : 2;
            for (int i = keep; i <= n - keep; ++i)
                points.append({r.top() + lines->lineAt(i).y(), true, false});
        }
        afterHeading = isHeading(block);
    }
    points.append({layout->documentSize().height(), true, false});
    return points;
}

// A part starts a new page unless it already stands at the top of one.
constexpr qreal kLeadIn = 40;

// Cuts the laid-out text into pages of at most pageHeight.
QList<Page> paginate(const QTextDocument &doc, qreal pageHeight)
{
    const QList<BreakPoint> points = breakPoints(doc);
    const qreal end = points.last().y;
    QList<Page> pages;
    qreal top = 0;
    Page header; // the header row carried over from a table cut on the page before
    while (top < end - 0.5) {
        const qreal height = pageHeight - header.headerHeight();
        const bool partFollows = std::any_of(points.begin(), points.end(), [&](const BreakPoint &p) {
            return p.forced && p.y > top + kLeadIn && p.y < end;
        });
        if (end <= top + height && !partFollows) {
            pages.append({top, end, header.headerTop, header.headerBottom});
            break;
        }
        const BreakPoint *best = nullptr;
        for (const BreakPoint &p : points) {
            if (p.y > top + height / 4 && p.y <= top + height && p.allowed)
                best = &p;
        }
        for (const BreakPoint &p : points) {
            if (p.forced && p.y > top + kLeadIn && p.y <= top + height) {
                best = &p;
                break;
            }
        }
        if (!best) { // nothing fits: cut where the page is full
            pages.append({top, top + height, header.headerTop, header.headerBottom});
            top += height;
            header = Page();
            continue;
        }
        pages.append({top, best->y + (best->tableRow ? 1.5 : 0), header.headerTop, header.headerBottom});
        header = best->tableRow ? Page{0, 0, best->headerTop, best->headerBottom} : Page();
        // Below a table, its bottom border stays on the page before.
        top = best->y + (best->tableRow ? 0 : 1);
    }
    return pages;
}

QList<Heading> headings(const QTextDocument &doc)
{
    QList<Heading> found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level == 1 || level == 2)
            found.append({level, b.text().trimmed(), doc.documentLayout()->blockBoundingRect(b).top()});
    }
    return found;
}

int pageOf(const QList<Page> &pages, qreal y)
{
    for (int i = 0; i < pages.size(); ++i)
        if (y < pages[i].bottom - 2)
            return i;
    return static_cast<int>(pages.size()) - 1;
}

// Characters in the bold base font, `scale` times its size.
QTextCharFormat boldChars(const QFont &base, qreal scale)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    font.setBold(true);
    QTextCharFormat chars;
    chars.setFont(font);
    return chars;
}

// The first page: the title and the contents with their page numbers.
void buildContents(QTextDocument &toc, const QFont &base, const QString &title, const QString &heading,
                   const QList<Heading> &entries, const QList<int> &pageNumbers)
{
    toc.setDefaultFont(base);
    QTextCursor c(&toc);
    QTextBlockFormat titleFormat;
    titleFormat.setHeadingLevel(1);
    titleFormat.setBottomMargin(18);
    const QTextCharFormat titleChars = boldChars(base, 2);
    c.setBlockFormat(titleFormat);
    c.insertText(title, titleChars);

    QTextBlockFormat headFormat;
    headFormat.setHeadingLevel(2);
    headFormat.setBottomMargin(8);
    const QTextCharFormat headChars = boldChars(base, 1.4);
    c.insertBlock(headFormat, headChars);
    c.insertText(heading, headChars);

    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellPadding(1.5);
    tf.setCellSpacing(0);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 90), QTextLength(QTextLength::PercentageLength, 10)});
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextTable *table = c.insertTable(static_cast<int>(entries.size()), 2, tf);
    for (int i = 0; i < entries.size(); ++i) {
        QTextCharFormat chars;
        QFont f = base;
        f.setBold(entries[i].level == 1);
        chars.setFont(f);
        QTextBlockFormat left;
        left.setLeftMargin(entries[i].level == 1 ? 0 : 16);
        left.setTopMargin(entries[i].level == 1 && i > 0 ? 6 : 0);
        QTextCursor cell = table->cellAt(i, 0).firstCursorPosition();
        cell.setBlockFormat(left);
        cell.insertText(entries[i].text, chars);
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        right.setTopMargin(left.topMargin());
        cell = table->cellAt(i, 1).firstCursorPosition();
        cell.setBlockFormat(right);
        cell.insertText(QString::number(pageNumbers.value(i)), chars);
    }
}

// Removes the first level-1 heading: it becomes the title of the first page.
QString takeTitle(QString &markdown)
{
    static const QRegularExpression first(QStringLiteral("^# +(.+)\\n"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = first.match(markdown);
    if (!m.hasMatch())
        return QString();
    markdown.remove(m.capturedStart(), m.capturedLength());
    return m.captured(1).trimmed();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tamrix-mdtopdf INPUT.md OUTPUT.pdf [TITLE [CONTENTS-HEADING]]\n");
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(in.errorString()));
        return 1;
    }
    QString markdown = QString::fromUtf8(in.readAll());
    const QString docTitle = args.size() > 3 ? args[3] : QStringLiteral("Tamrix");
    const QString contentsHeading = args.size() > 4 ? args[4] : QStringLiteral("Contents");
    QString title = takeTitle(markdown);
    if (title.isEmpty())
        title = docTitle;

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10.5);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    QPdfWriter pdf(args[2]);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
    pdf.setResolution(300);
    pdf.setTitle(docTitle);
    pdf.setCreator(QStringLiteral("Tamrix"));

    // Page body in the text document's 96-dpi units, leaving room for the footer.
    const QRectF paint = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const qreal scale = pdf.resolution() / 96.0;
    const QSizeF body(paint.width() / scale, paint.height() / scale - 30);

    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setDefaultTextOption(wrapping);
    doc.setMarkdown(markdown);
    styleDocument(doc, font);
    if (!placePictures(doc, QFileInfo(args[1]).absolutePath(), body.width()))
        return 1;
    doc.setTextWidth(body.width());
    const QList<Page> pages = paginate(doc, body.height());

    // The contents come first; their own page count shifts the numbers.
    const QList<Heading> entries = headings(doc);
    QList<int> numbers(entries.size(), 0);
    auto contentsDocument = [&](QTextDocument &toc, int contentsPages) {
        for (int i = 0; i < entries.size(); ++i)
            numbers[i] = pageOf(pages, entries[i].y) + 1 + contentsPages;
        toc.setDefaultTextOption(wrapping);
        buildContents(toc, font, title, contentsHeading, entries, numbers);
        toc.setTextWidth(body.width());
    };
    QTextDocument probe;
    contentsDocument(probe, 1);
    const int contentsPageCount = static_cast<int>(paginate(probe, body.height()).size());
    QTextDocument toc;
    contentsDocument(toc, contentsPageCount);
    const QList<Page> tocPages = paginate(toc, body.height());

    QPainter painter(&pdf);
    if (!painter.isActive()) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(args[2]));
        return 1;
    }
    const int total = static_cast<int>(tocPages.size() + pages.size());
    int number = 0;
    auto drawPages = [&](QTextDocument &d, const QList<Page> &ps) {
        for (const Page &p : ps) {
            if (number > 0)
                pdf.newPage();
            ++number;
            painter.save();
            painter.scale(scale, scale);
            if (p.headerHeight() > 0) {
                painter.save();
                painter.translate(0, -p.headerTop);
                d.drawContents(&painter, QRectF(0, p.headerTop, body.width(), p.headerHeight()));
                painter.restore();
                painter.translate(0, p.headerHeight());
            }
            painter.translate(0, -p.top);
            d.drawContents(&painter, QRectF(0, p.top, body.width(), p.bottom - p.top));
            painter.restore();
            painter.save();
            painter.scale(scale, scale);
            QFont footer = font;
            footer.setPixelSize(11); // in the page's 96-dpi units
            painter.setFont(footer);
            painter.setPen(QColor(90, 90, 90));
            painter.drawLine(QPointF(0, body.height() + 6), QPointF(body.width(), body.height() + 6));
            painter.drawText(QRectF(0, body.height() + 10, body.width(), 18), Qt::AlignLeft, docTitle);
            painter.drawText(QRectF(0, body.height() + 10, body.width(), 18), Qt::AlignRight,
                             QStringLiteral("%1 / %2").arg(number).arg(total));
            painter.restore();
        }
    };
    drawPages(toc, tocPages);
    drawPages(doc, pages);
    painter.end();
    return 0;
}
