// Time and memory of print-text files with large pictures: a valid 64 MB
// file holding one graphic of 8000 x 8000 dots (refused by its record's
// size; eight of them, as a Top.ini might name them), and the largest file
// that is held (its graphics cover kMaxGraphicDots), read, drawn into the
// raster and into the preview strip. Prints the median time of each and the
// growth of the process's peak memory.
#include "model/printtextfile.h"
#include "model/render.h"
#include "preview/previewstrip.h"
#include "benchstats.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamrix;

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A print-text file of graphics of `width` x `height` dots, written record
// by record (the writer refuses what the reader refuses).
void writeGraphics(const QString &path, int count, int width, int height)
{
    PrintTextFile access(path, PrintTextFile::Mode::Write);
    PrintTextHeader header;
    header.objectCount = static_cast<std::uint8_t>(count);
    access.writeHeader(header);
    for (int i = 0; i < count; ++i) {
        PrintTextObjectRecord r;
        r.kind = kKindGraphic;
        r.width = static_cast<std::uint16_t>(width);
        r.height = static_cast<std::uint16_t>(height);
        r.pictureBytes = std::uint32_t(width) * std::uint32_t(height);
        access.writeObjectRecord(r);
        access.writeBytes(QByteArray(qsizetype(width) * height, '\xff'));
    }
    access.commit();
}

void measure(const char *what, int runs, const std::function<void()> &run)
{
    const long before = peakKilobytes();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%-50s %9.1f ms   peak memory %ld MB (+%ld MB)\n", what, benchstats::median(times),
                peakKilobytes() / 1024, (peakKilobytes() - before) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString poster = dir.filePath(QStringLiteral("poster.tmx"));
    const QString held = dir.filePath(QStringLiteral("held.tmx"));
    // The files are written by a child process, so that writing them does
    // not count in this one's peak memory.
    if (const pid_t child = fork(); child == 0) {
        writeGraphics(poster, 1, 8000, 8000);
        // Two graphics that together cover just the dots a print text holds.
        writeGraphics(held, 2, 2500, int(kMaxGraphicDots / 2 / 2500));
        _exit(0);
    } else if (child < 0 || waitpid(child, nullptr, 0) != child) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    std::printf("poster.tmx: %lld bytes; held.tmx: %lld bytes (graphics of %lld dots at most)\n",
                static_cast<long long>(QFileInfo(poster).size()), static_cast<long long>(QFileInfo(held).size()),
                static_cast<long long>(kMaxGraphicDots));

    measure("refusing the 8000 x 8000 graphic", 5, [&] {
        try {
            readPrintTextFile(poster);
        } catch (const PrintTextFileError &) {
        }
    });
    measure("refusing eight of them (a Top.ini naming eight)", 3, [&] {
        for (int i = 0; i < 8; ++i) {
            try {
                readPrintTextFile(poster);
            } catch (const PrintTextFileError &) {
            }
        }
    });
    PrintText text;
    measure("reading the largest file held", 5, [&] { text = readPrintTextFile(held); });
    measure("drawing it into the printer raster", 5, [&] {
        QByteArray raster;
        renderRaster(text, raster);
    });
    measure("drawing it into the preview strip", 5, [&] { const preview::PreviewStrip strip(text); });
    return 0;
}
