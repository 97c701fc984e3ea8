// Verbs that draw print texts: compose (a print-text file from a JSON
// description) and render (a print-text file as the printer prints it).
#include "command.h"

#include "model/datetext.h"
#include "model/printtextfile.h"
#include "model/objectdraw.h"
#include "model/printtextdescription.h"
#include "model/render.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <limits>
#include <optional>

namespace tamrixctl {
namespace {

using namespace tamrix;

// Exit codes of compose and render besides 0, 1 and 2.
constexpr int kExitCannotRead = 3;   // description, picture or print-text file unreadable
constexpr int kExitVersion = 4;      // print-text file of a newer version
constexpr int kExitMalformed = 5;    // malformed print-text file or invalid description
constexpr int kExitChecksum = 6;     // print-text file with a wrong checksum

std::optional<QDate> dateOption(Args &args)
{
    const std::optional<QString> value = args.option(QStringLiteral("--date"));
    if (!value)
        return std::nullopt;
    const QDate date = QDate::fromString(*value, Qt::ISODate);
    if (!date.isValid())
        throw UsageError{QStringLiteral("--date needs a date YYYY-MM-DD, not %1").arg(*value)};
    return date;
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err(QStringLiteral("cannot write %1: %2\n").arg(path, file.errorString()));
        return false;
    }
    return true;
}

int runCompose(Context &ctx)
{
    Args args(ctx.args);
    const std::optional<QString> output = args.option(QStringLiteral("-o"));
    const std::optional<QDate> date = dateOption(args);
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError{positional.isEmpty() ? QStringLiteral("DESC.json missing") : QStringLiteral("one DESC.json expected")};
    if (!output)
        throw UsageError{QStringLiteral("-o OUT.tmx missing")};
    std::optional<ScopedToday> fixed;
    if (date)
        fixed.emplace(*date);

    const QString descPath = positional.first();
    try {
        QFile file(descPath);
        if (!file.open(QIODevice::ReadOnly))
            throw DescriptionError{DescriptionError::Kind::CannotRead,
                                   QStringLiteral("cannot read %1: %2").arg(descPath, file.errorString())};
        PrintText text = readPrintTextDescription(file.readAll(), descPath, QFileInfo(descPath).absoluteDir());
        savePrintText(text, *output);
        return kExitOk;
    } catch (const DescriptionError &e) {
        err(e.message + QLatin1Char('\n'));
        return e.kind == DescriptionError::Kind::CannotRead ? kExitCannotRead : kExitMalformed;
    } catch (const LayFileError &e) {
        err(e.reason() + QStringLiteral(": ") + e.detail() + QLatin1Char('\n'));
        return kExitFailure;
    } catch (const PrintTextError &e) {
        err(QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        return kExitMalformed;
    }
}

int exitCodeFor(const LayFileError &e)
{
    switch (e.kind()) {
    case LayFileError::Kind::CannotRead: return kExitCannotRead;
    case LayFileError::Kind::UnsupportedVersion: return kExitVersion;
    case LayFileError::Kind::Malformed: return kExitMalformed;
    case LayFileError::Kind::ChecksumMismatch: return kExitChecksum;
    case LayFileError::Kind::CannotWrite: break;
    }
    return kExitFailure;
}

int runRender(Context &ctx)
{
    Args args(ctx.args);
    const std::optional<QString> png = args.option(QStringLiteral("--png"));
    const std::optional<QString> rasterPath = args.option(QStringLiteral("--raster"));
    const std::optional<QString> glyphPath = args.option(QStringLiteral("--glyphs"));
    const std::optional<QDate> date = dateOption(args);
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError{positional.isEmpty() ? QStringLiteral("FILE.tmx missing") : QStringLiteral("one FILE.tmx expected")};
    if (!png)
        throw UsageError{QStringLiteral("--png OUT.png missing")};
    std::optional<ScopedToday> fixed;
    if (date)
        fixed.emplace(*date);

    const QString path = positional.first();
    PrintText text;
    try {
        if (!loadPrintText(text, path))
            throw LayFileError(LayFileError::Kind::CannotRead, path + QStringLiteral(": no such file"));
    } catch (const LayFileError &e) {
        err(e.reason() + QLatin1Char('\n'));
        return exitCodeFor(e);
    }

    QByteArray raster;
    QImage image;
    if (renderRaster(text, raster, &image) != raster::kSize) {
        err(QStringLiteral("rendering the raster failed\n"));
        return kExitFailure;
    }
    const int length = qBound(1, int(text.parameters().printLength) * kDotsPerMm, raster::kWidth);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        image.copy(0, 0, length, raster::kHeight).convertToFormat(QImage::Format_Mono).save(&buffer, "PNG");
    }
    if (!writeAtomically(*png, pngBytes))
        return kExitFailure;
    if (rasterPath && !writeAtomically(*rasterPath, raster))
        return kExitFailure;
    if (glyphPath) {
        QByteArray strip;
        DateGlyphTable table{};
        QByteArray record;
        const int answer = renderDateGlyphs(text, strip, table, record);
        if (answer == raster::kNoDateObject) {
            err(QStringLiteral("no date object: no glyph strip written\n"));
        } else if (answer == raster::kSeveralDateObjects) {
            err(QStringLiteral("more than one date object: no glyph strip\n"));
            return kExitFailure;
        } else if (answer == raster::kGlyphWidthsDiffer) {
            err(QStringLiteral("the date font's single glyph widths do not add up to the digits' width\n"));
            return kExitFailure;
        } else if (answer != raster::kStripSize || !writeAtomically(*glyphPath, strip)) {
            return kExitFailure;
        }
    }
    return kExitOk;
}

const QString kRenderCodes = QStringLiteral(
    "Exit codes:\n"
    "  0  written\n"
    "  1  cannot write an output, or rendering failed\n"
    "  2  usage error\n"
    "  3  cannot read the input (or a picture file it names)\n"
    "  4  print-text file of a newer version\n"
    "  5  malformed print-text file or invalid description\n"
    "  6  print-text file with a wrong checksum");

const CommandRegistration composeReg{Command{
    QStringLiteral("compose"),
    QStringLiteral("compose DESC.json -o OUT.tmx [--date YYYY-MM-DD]"),
    QStringLiteral(
        "Writes a print-text file from a JSON description in the form that 'info'\n"
        "prints: \"reserved\", \"parameters\" (copies, lead, orientation, printLength,\n"
        "gap and trail, or the total length \"total\" instead of trail) and\n"
        "\"objects\", each with kind (1000 text, 2000 graphic, 3000 date), left, top,\n"
        "and by kind: text and font; format, changeMode, offset and font; picture.\n"
        "A font has face, size, charset, style (0 regular, 1 italic, 2 bold, 3 both)\n"
        "and color (0x00BBGGRR). A picture is a list of rows of '#' (dot) and '.',\n"
        "or the path of a BMP or PNG file (relative to the description's folder),\n"
        "made black and white: a pixel is white when red, green and blue are all\n"
        "128 or more. Sizes and margins of text and date objects come from drawing\n"
        "them, as when a file loads; the stored ones are ignored. Composing what\n"
        "'info' prints gives the same file again (date objects: on the same day, or\n"
        "with --date).\n\n"
        "  -o OUT.tmx          the file to write (replaced)\n"
        "  --date YYYY-MM-DD   the day taken as today for date texts\n\n")
        + kRenderCodes,
    runCompose}};

const CommandRegistration renderReg{Command{
    QStringLiteral("render"),
    QStringLiteral("render FILE.tmx --png OUT.png [--raster OUT.bin] [--glyphs OUT.bin] [--date YYYY-MM-DD]"),
    QStringLiteral(
        "Draws a print text as the printer prints it. Text and date objects are\n"
        "drawn again with the fonts here, as when the file loads.\n\n"
        "  --png OUT.png       the print area, black dots on white, as wide as the\n"
        "                      print length (at most 500 dots) and 50 dots high; the\n"
        "                      orientation (180 degrees) is not applied\n"
        "  --raster OUT.bin    the 25 000-byte printer raster: rows from the bottom\n"
        "                      row up, each from left to right, 255 a dot, 0 none\n"
        "  --glyphs OUT.bin    the 24 500-byte date strip (490 x 50, same layout) with\n"
        "                      \"0123456789.\" in the date object's font; not written\n"
        "                      without a date object (a note on stderr), refused with\n"
        "                      more than one\n"
        "  --date YYYY-MM-DD   the day taken as today for date texts\n\n")
        + kRenderCodes,
    runRender}};

} // namespace
} // namespace tamrixctl
