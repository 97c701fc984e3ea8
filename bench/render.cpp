// Time to render one print text of 20 text objects and one date object into
// the printer raster and the date strip (median of many runs), once without
// and once with the two inspection files of the temporary folder.
#include "model/datetext.h"
#include "model/objectdraw.h"
#include "model/render.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamrix;

namespace {

// Places the 20 text objects in a grid of five columns and four rows. i % 5 picks the column, 100
// apart, and i / 5 the row, 12 apart, so i = 7 sits at left 200, top 12 with font size 8 + 3 * 2 =
// 14. The date object gets its text from updateDateText before drawObject draws it.
PrintText benchText()
{
    PrintText text;
    for (int i = 0; i < 20; ++i) {
        auto o = std::make_unique<PrintObject>(kKindText);
        o->left = (i % 5) * 100;
        o->top = (i / 5) * 12;
        o->font.size = 8 + (i % 4) * 2;
        setObjectText(*o, QStringLiteral("Egg %1 A-Z").arg(i));
        text.appendObject(std::move(o));
    }
    auto date = std::make_unique<PrintObject>(kKindDate);
    date->left = 150;
    date->top = 20;
    date->dateFormat = kDateDdMmYyyy;
    updateDateText(*date);
    drawObject(*date);
    text.appendObject(std::move(date));
    return text;
}

double medianMicroseconds(const PrintText &text, const QString &folder, int runs)
{
    // The buffers and the glyph table are declared once, outside the loop, and are handed to every
    // run.
    std::vector<double> times;
    times.reserve(static_cast<size_t>(runs));
    QByteArray raster;
    QByteArray strip;
    QByteArray record;
    DateGlyphTable table{};
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const int dots = renderRaster(text, raster, nullptr, folder);
        const int glyphs = renderDateGlyphs(text, strip, table, record, nullptr, folder);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        // A run whose sizes differ from the full raster and strip sizes ends the measurement with
        // -1, and main prints that value as the time.
        if (dots != raster::kSize || glyphs != raster::kStripSize) {
            std::fprintf(stderr, "rendering failed: %d %d\n", dots, glyphs);
            return -1;
        }
    }
    std::sort(times.begin(), times.end());
    // For an even count this is the upper of the two middle values, so 500 runs give index 250.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = 500;
    const PrintText text = benchText();
    QTemporaryDir temp;
    std::printf("render: print text of 20 text objects and 1 date object, median of %d runs\n", runs);
    std::printf("  raster + date strip:                     %8.1f us\n", medianMicroseconds(text, QString(), runs));
    std::printf("  raster + date strip + inspection files:  %8.1f us\n", medianMicroseconds(text, temp.path(), runs));
    return 0;
}
