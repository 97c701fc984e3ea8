// Verbs that draw print texts: compose (a print-text file from a JSON
// description) and render (a print-text file as the printer prints it).
#include "command.h"
#include "output.h"

#include "base/ansicodec.h"
#include "base/atomicfile.h"
#include "model/datetext.h"
#include "model/objectdraw.h"
#include "model/printtextdescription.h"
#include "model/printtextfile.h"
#include "model/render.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <optional>

namespace tamrixctl {
namespace {

using namespace tamrix;

// Shared by compose and render. Answers nothing when --date is absent; a date that does not parse
// as YYYY-MM-DD is a usage error.
std::optional<QDate> dateOption(const Args &args)
{
    const std::optional<QString> value = args.option(QStringLiteral("--date"));
    if (!value)
        return std::nullopt;
    const QDate date = QDate::fromString(*value, Qt::ISODate);
    if (!date.isValid())
        throw UsageError{QStringLiteral("--date needs a date YYYY-MM-DD, not %1").arg(*value)};
    return date;
}

// Checks the arguments and fixes the day, then reads, parses and writes. Errors from parsing and
// saving are mapped to exit codes by the catch clauses below.
int runCompose(Context &ctx)
{
    const Args &args = ctx.args;
    const std::optional<QString> output = args.option(QStringLiteral("-o"));
    const std::optional<QDate> date = dateOption(args);
    const bool force = args.flag(QStringLiteral("--force"));
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError{positional.isEmpty() ? QStringLiteral("DESC.json missing") : QStringLiteral("one DESC.json expected")};
    if (!output)
        throw UsageError{QStringLiteral("-o OUT.tmx missing")};
    // Emplaced before the description is read and kept until the function returns, so the fixed
    // day is in force while the description is turned into a print text.
    std::optional<ScopedToday> fixed;
    if (date)
        fixed.emplace(*date);

    const QString descPath = positional.first();
    try {
        QFile file(descPath);
        if (!file.open(QIODevice::ReadOnly))
            throw DescriptionError{DescriptionError::Kind::CannotRead,
                                   QStringLiteral("cannot read %1: %2").arg(descPath, file.errorString())};
        // The description's own folder is passed, so relative picture paths resolve against it and
        // not against the working directory.
        PrintText text = readPrintTextDescription(file.readAll(), descPath, QFileInfo(descPath).absoluteDir());
        // For "-" the file bytes go straight to standard output; the existence check is only made
        // for a real output path.
        if (isStdout(*output))
            return writeOutput(*output, printTextFileBytes(text)) ? kExitOk : kExitCannotWrite;
        // This check follows parsing, so a malformed description fails with kExitMalformed even
        // when OUT.tmx exists.
        if (!mayWrite({*output}, force))
            return kExitExists;
        savePrintText(text, *output);
        return kExitOk;
    } catch (const DescriptionError &e) {
        verbError(e.message);
        return e.kind == DescriptionError::Kind::CannotRead ? kExitCannotRead : kExitMalformed;
    } catch (const PrintTextFileError &e) {
        // Reported against the output path and treated as a write failure.
        verbError(e.message(*output));
        return kExitCannotWrite;
    } catch (const PrintTextError &e) {
        verbError(QStringLiteral("%1: %2").arg(descPath, QString::fromUtf8(e.what())));
        return kExitMalformed;
    }
}

// The date record's fields by name (the 24 bytes as renderDateGlyphs fills them).
QJsonObject dateJson(const DateGlyphTable &table, const QByteArray &record)
{
    // Reads a little-endian 16-bit word: bytes 0x2C at offset 10 and 0x01 at offset 11 give 300.
    // Indexing is unchecked, so the record must hold at least 24 bytes.
    auto word = [&](int offset) {
        return int(std::uint8_t(record[offset]) | std::uint8_t(record[offset + 1]) << 8);
    };
    QJsonArray entries;
    // Table entries are appended as ints in table order.
    for (std::uint16_t entry : table)
        entries.append(int(entry));
    // The offset byte is read as signed, so 0xFF becomes -1, while format and changeMode are
    // unsigned. Bytes 3 to 9 have no named field and appear only in recordHex.
    return QJsonObject{
        {QStringLiteral("glyphTable"), entries},
        {QStringLiteral("record"),
         QJsonObject{
             {QStringLiteral("format"), int(std::uint8_t(record[0]))},
             {QStringLiteral("changeMode"), int(std::uint8_t(record[1]))},
             {QStringLiteral("offset"), int(std::int8_t(record[2]))},
             {QStringLiteral("column"), word(10)},
             {QStringLiteral("top"), word(12)},
             {QStringLiteral("topMargin"), word(14)},
             {QStringLiteral("size"), word(16)},
             {QStringLiteral("bottomMargin"), word(18)},
             {QStringLiteral("sampleHeight"), word(20)},
             {QStringLiteral("sampleWidth"), word(22)},
         }},
        {QStringLiteral("recordHex"), QString::fromLatin1(record.toHex(' '))},
    };
}

// Checks the arguments and existing files before loading. It then renders the raster once for
// --png and --raster, and the date strip once for --glyphs and --date-json.
int runRender(Context &ctx)
{
    const Args &args = ctx.args;
    const std::optional<QString> png = args.option(QStringLiteral("--png"));
    const std::optional<QString> rasterPath = args.option(QStringLiteral("--raster"));
    const std::optional<QString> glyphPath = args.option(QStringLiteral("--glyphs"));
    const std::optional<QString> datePath = args.option(QStringLiteral("--date-json"));
    const std::optional<QDate> date = dateOption(args);
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError{positional.isEmpty() ? QStringLiteral("FILE.tmx missing") : QStringLiteral("one FILE.tmx expected")};
    // At least one of the four outputs must be named.
    if (!png && !rasterPath && !glyphPath && !datePath)
        throw UsageError{QStringLiteral("nothing to write: give --png, --raster, --glyphs or --date-json")};
    {
        // Counts the outputs named "-"; two or more would mix their bytes on one stream.
        int toStdout = 0;
        for (const auto *o : {&png, &rasterPath, &glyphPath, &datePath})
            toStdout += *o && isStdout(**o);
        if (toStdout > 1)
            throw UsageError{QStringLiteral("only one output can go to standard output (-)")};
    }
    QStringList outputs;
    // Every named output is checked at once before anything is written, so one existing file
    // without --force stops the whole verb.
    for (const auto *o : {&png, &rasterPath, &glyphPath, &datePath})
        if (*o)
            outputs << **o;
    if (!mayWrite(outputs, args.flag(QStringLiteral("--force"))))
        return kExitExists;
    std::optional<ScopedToday> fixed;
    if (date)
        fixed.emplace(*date);

    const QString path = positional.first();
    PrintText text;
    try {
        if (!loadPrintText(text, path))
            throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, path + QStringLiteral(": no such file"));
    } catch (const PrintTextFileError &e) {
        verbError(e.message(path));
        return exitCodeFor(e);
    }

    if (png || rasterPath) {
        QByteArray raster;
        QImage image;
        // renderRaster answers a byte count; anything other than raster::kSize counts as failure.
        if (renderRaster(text, raster, &image) != raster::kSize) {
            verbError(QStringLiteral("%1: rendering the raster failed").arg(path));
            return kExitCannotWrite;
        }
        if (png) {
            // The width is the print length in mm times kDotsPerMm, clamped to 1 ...
            // raster::kWidth. With 12 dots per mm and 500 dots as the help texts give, 30 mm gives
            // 360, 50 mm gives 600 clamped to 500, and 0 mm gives 1.
            const int length = qBound(1, int(text.parameters().printLength) * kDotsPerMm, raster::kWidth);
            QByteArray pngBytes;
            QBuffer buffer(&pngBytes);
            buffer.open(QIODevice::WriteOnly);
            // Only the left part, as wide as the print length and the full raster height, is kept
            // and made 1-bit before PNG encoding.
            image.copy(0, 0, length, raster::kHeight).convertToFormat(QImage::Format_Mono).save(&buffer, "PNG");
            if (!writeOutput(*png, pngBytes))
                return kExitCannotWrite;
        }
        // The raster bytes are written unchanged.
        if (rasterPath && !writeOutput(*rasterPath, raster))
            return kExitCannotWrite;
    }
    if (glyphPath || datePath) {
        QByteArray strip;
        DateGlyphTable table{};
        QByteArray record;
        const int answer = renderDateGlyphs(text, strip, table, record);
        // With no date object there is only a note. Neither --glyphs nor --date-json is written,
        // and the verb still ends with kExitOk.
        if (answer == raster::kNoDateObject) {
            verbError(QStringLiteral("%1: no date object: no date strip or record written").arg(path));
        } else if (answer == raster::kSeveralDateObjects) {
            verbError(QStringLiteral("%1: more than one date object: no date strip").arg(path));
            return kExitCannotWrite;
        } else if (answer == raster::kGlyphWidthsDiffer) {
            verbError(QStringLiteral("%1: the date font's single glyph widths do not add up to the digits' "
                                     "width")
                          .arg(path));
            return kExitCannotWrite;
        } else if (answer != raster::kStripSize) {
            verbError(QStringLiteral("%1: rendering the date strip failed").arg(path));
            return kExitCannotWrite;
        } else {
            // Reached only when the answer equals raster::kStripSize, so the strip and record are
            // complete.
            if (glyphPath && !writeOutput(*glyphPath, strip))
                return kExitCannotWrite;
            if (datePath && !writeOutput(*datePath, QJsonDocument(dateJson(table, record)).toJson(QJsonDocument::Indented)))
                return kExitCannotWrite;
        }
    }
    return kExitOk;
}

// Exit codes shared by compose and render; each registration adds kExitExists.
const QList<int> kRenderCodes{kExitCannotRead, kExitVersion, kExitMalformed, kExitChecksum, kExitCannotWrite};
// The --date option spec, listed by both verbs.
const OptionSpec kDateOption{QStringLiteral("--date"), QStringLiteral("YYYY-MM-DD"), QStringLiteral("the day taken as today for date texts"), ValueKind::Text, {}, {}};

// Registers compose. The positional must be a json file, and -o names the tmx file to write.
const CommandRegistration composeReg{Command{
    QStringLiteral("compose"),
    QStringLiteral("write a print-text file from a JSON description"),
    {QStringLiteral("DESC.json -o OUT.tmx [--date YYYY-MM-DD] [--force]")},
    QStringLiteral(
        "Writes a print-text file from a JSON description in the form that 'info' prints: \"reserved\", "
        "\"parameters\" (copies, lead, orientation, printLength, gap and trail, or the total length \"total\" "
        "instead of trail) and \"objects\", each with kind (1000 text, 2000 graphic, 3000 date), left, top, and "
        "by kind: text and font; format, changeMode, offset and font; picture. A font has face, size, charset, "
        "style (0 regular, 1 italic, 2 bold, 3 both) and color (0x00BBGGRR). A picture is a list of rows of '#' "
        "(dot) and '.', or the path of a BMP or PNG file (relative to the description's folder), made black and "
        "white: a pixel is white when red, green and blue are all 128 or more. Sizes and margins of text and "
        "date objects come from drawing them, as when a file loads; the stored ones are ignored. So composing "
        "what 'info' prints gives the same file again only where the fonts here draw the text and date objects "
        "as the file's own sizes say (and date objects on the same day, or with --date); pictures and parameters "
        "always come back equal."),
    {
        {QStringLiteral("-o"), QStringLiteral("OUT.tmx"), QStringLiteral("the file to write, an existing one only with --force; - for standard output"), ValueKind::File, {}, {QStringLiteral("tmx")}},
        forceOption(QStringLiteral("replace OUT.tmx if it exists")),
        kDateOption,
    },
    {ValueKind::File, {}, {QStringLiteral("json")}},
    kRenderCodes + QList<int>{kExitExists},
    {},
    runCompose}};

// Registers render. The positional must end in tmx or tmo, and each output option takes its own
// extension.
const CommandRegistration renderReg{Command{
    QStringLiteral("render"),
    QStringLiteral("draw a print text as the printer prints it"),
    {QStringLiteral("FILE.tmx [--png OUT.png] [--raster OUT.bin] [--glyphs OUT.bin] [--date-json OUT.json] "
                    "[--date YYYY-MM-DD] [--force]")},
    QStringLiteral("Draws a print text as the printer prints it. Text and date objects are drawn again with the "
                   "fonts here, as when the file loads. Any one of the outputs may be given alone, and any one "
                   "may be - for standard output. An output file that exists is replaced only with --force."),
    {
        {QStringLiteral("--png"), QStringLiteral("OUT.png"), QStringLiteral("the print area, black dots on white, as wide as the print length (at most 500 dots) and 50 "
                                                                            "dots high; the orientation (180 degrees) is not applied"),
         ValueKind::File,
         {},
         {QStringLiteral("png")}},
        {QStringLiteral("--raster"), QStringLiteral("OUT.bin"), QStringLiteral("the 25 000-byte printer raster: rows from the bottom row up, each from left to right, 255 "
                                                                               "a dot, 0 none"),
         ValueKind::File,
         {},
         {QStringLiteral("bin")}},
        {QStringLiteral("--glyphs"), QStringLiteral("OUT.bin"), QStringLiteral("the 24 500-byte date strip (490 x 50, same layout) with \"0123456789.\" in the date "
                                                                               "object's font; not written without a date object (a note on stderr), refused with more "
                                                                               "than one"),
         ValueKind::File,
         {},
         {QStringLiteral("bin")}},
        {QStringLiteral("--date-json"), QStringLiteral("OUT.json"), QStringLiteral("the glyph table and the 24-byte date record of the date object, by field and as hex"), ValueKind::File, {}, {QStringLiteral("json")}},
        kDateOption,
        forceOption(QStringLiteral("replace output files that exist")),
    },
    {ValueKind::File, {}, {QStringLiteral("tmx"), QStringLiteral("tmo")}},
    kRenderCodes + QList<int>{kExitExists},
    {},
    runRender}};

} // namespace
} // namespace tamrixctl
