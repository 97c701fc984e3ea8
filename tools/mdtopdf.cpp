// Build tool: turns a Markdown file into a PDF (A4, the document's own
// headings, page numbers at the foot).
//   tamrix-mdtopdf INPUT.md OUTPUT.pdf [TITLE]
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tamrix-mdtopdf INPUT.md OUTPUT.pdf [TITLE]\n");
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(in.errorString()));
        return 1;
    }
    QTextDocument doc;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setMarkdown(QString::fromUtf8(in.readAll()));

    QPdfWriter pdf(args[2]);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
    pdf.setResolution(300);
    pdf.setTitle(args.size() > 3 ? args[3] : QStringLiteral("Tamrix"));
    pdf.setCreator(QStringLiteral("Tamrix"));

    // Lay the document out on the page body, leaving a line for the page number.
    QPainter painter(&pdf);
    if (!painter.isActive()) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(args[2]));
        return 1;
    }
    const QRectF page = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const qreal scale = pdf.resolution() / 96.0;
    const QSizeF body(page.width() / scale, page.height() / scale - 30);
    doc.setPageSize(body);
    const int pages = doc.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            pdf.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -p * body.height());
        const QRectF clip(0, p * body.height(), body.width(), body.height());
        doc.drawContents(&painter, clip);
        painter.restore();
        painter.save();
        painter.scale(scale, scale);
        QFont footer = font;
        footer.setPixelSize(12); // in the page's 96-dpi units
        painter.setFont(footer);
        painter.drawText(QRectF(0, body.height() + 8, body.width(), 20), Qt::AlignHCenter,
                         QStringLiteral("%1 / %2").arg(p + 1).arg(pages));
        painter.restore();
    }
    painter.end();
    return 0;
}
