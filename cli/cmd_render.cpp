// Verbs that draw print texts: compose (a print-text file from a JSON
// description) and render (a print-text file as the printer prints it).
#include "command.h"

#include "model/datetext.h"
#include "model/printtextfile.h"
#include "model/objectdraw.h"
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

// A description that cannot become a print text.
struct DescriptionError {
    int code;
    QString message;
};

[[noreturn]] void invalid(const QString &message)
{
    throw DescriptionError{kExitMalformed, message};
}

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

// An integer member within [min, max]; `fallback` when it is absent.
int intMember(const QJsonObject &o, const QString &key, int min, int max, int fallback, const QString &where)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger()))
        invalid(QStringLiteral("%1: %2 must be a whole number").arg(where, key));
    const qint64 n = v.toInteger();
    if (n < min || n > max)
        invalid(QStringLiteral("%1: %2 = %3 is outside %4 ... %5").arg(where, key).arg(n).arg(min).arg(max));
    return static_cast<int>(n);
}

// A colour as info prints it ("0x00BBGGRR") or as a number.
std::uint32_t colorMember(const QJsonObject &o, const QString &where)
{
    const QJsonValue v = o.value(QStringLiteral("color"));
    if (v.isUndefined() || v.isNull())
        return 0;
    if (v.isString()) {
        bool ok = false;
        const qulonglong n = v.toString().toULongLong(&ok, 0);
        if (!ok || n > 0xFFFFFFFFull)
            invalid(QStringLiteral("%1: color %2 is not a 32-bit number").arg(where, v.toString()));
        return static_cast<std::uint32_t>(n);
    }
    return static_cast<std::uint32_t>(intMember(o, QStringLiteral("color"), 0, std::numeric_limits<int>::max(), 0, where));
}

FontSpec fontFrom(const QJsonObject &object, const QString &where)
{
    const QJsonObject f = object.value(QStringLiteral("font")).toObject();
    const QString fw = where + QStringLiteral(" font");
    LayFontRecord record;
    record.charset = static_cast<std::uint8_t>(intMember(f, QStringLiteral("charset"), 0, 255, 1, fw));
    record.size = static_cast<std::uint8_t>(intMember(f, QStringLiteral("size"), 1, 255, 20, fw));
    record.style = static_cast<std::uint8_t>(intMember(f, QStringLiteral("style"), 0, 255, kStyleRegular, fw));
    record.color = colorMember(f, fw);
    const QJsonValue face = f.value(QStringLiteral("face"));
    if (!face.isUndefined() && !face.isString())
        invalid(fw + QStringLiteral(": face must be a text"));
    return record.toFont(face.isString() ? face.toString() : QStringLiteral("Arial"));
}

// A graphic's picture: rows of '#' (dot) and '.', or the path of a picture
// file (relative paths from the description's folder) made black and white.
QImage pictureFrom(const QJsonObject &object, const QDir &base, const QString &where)
{
    const QJsonValue v = object.value(QStringLiteral("picture"));
    if (v.isString()) {
        const QString path = base.filePath(v.toString());
        QImage image;
        if (!image.load(path))
            throw DescriptionError{kExitCannotRead, QStringLiteral("%1: cannot read picture %2").arg(where, path)};
        return toBlackAndWhite(image);
    }
    if (!v.isArray() && !v.isUndefined())
        invalid(where + QStringLiteral(": picture must be rows of '#' and '.' or a file path"));
    const QJsonArray rows = v.toArray();
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows.first().toString().size());
    if (height > 0xFFFF || width > 0xFFFF)
        invalid(where + QStringLiteral(": picture larger than 65535 dots"));
    if (width == 0 || height == 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        if (!rows[y].isString())
            invalid(QStringLiteral("%1: picture row %2 is not a text").arg(where).arg(y));
        const QString row = rows[y].toString();
        if (row.size() != width)
            invalid(QStringLiteral("%1: picture row %2 has %3 dots, row 0 has %4").arg(where).arg(y).arg(row.size()).arg(width));
        for (int x = 0; x < width; ++x) {
            const QChar c = row[x];
            if (c != QLatin1Char('#') && c != QLatin1Char('.'))
                invalid(QStringLiteral("%1: picture row %2 holds '%3'; only '#' and '.' are dots").arg(where).arg(y).arg(c));
            image.setPixel(x, y, c == QLatin1Char('#') ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    return image;
}

PrintParameters parametersFrom(const QJsonObject &json)
{
    const QJsonObject p = json.value(QStringLiteral("parameters")).toObject();
    const QString w = QStringLiteral("parameters");
    PrintParameters r;
    r.copies = static_cast<std::uint8_t>(intMember(p, QStringLiteral("copies"), 0, 255, r.copies, w));
    r.lead = static_cast<std::int16_t>(intMember(p, QStringLiteral("lead"), -32768, 32767, r.lead, w));
    r.orientation = static_cast<std::uint8_t>(intMember(p, QStringLiteral("orientation"), 0, 255, r.orientation, w));
    r.printLength = static_cast<std::uint16_t>(
        intMember(p, QStringLiteral("printLength"), 0, 65535, r.printLength, w));
    r.gap = static_cast<std::int16_t>(intMember(p, QStringLiteral("gap"), -32768, 32767, r.gap, w));
    // The file keeps the total length; trail, when given, wins over it.
    if (p.contains(QStringLiteral("trail")))
        r.trail = static_cast<std::int16_t>(intMember(p, QStringLiteral("trail"), -32768, 32767, 0, w));
    else if (p.contains(QStringLiteral("total")))
        r.trail = r.trailForTotal(static_cast<std::uint16_t>(intMember(p, QStringLiteral("total"), 0, 65535, 0, w)));
    return r;
}

PrintText printTextFrom(const QJsonObject &json, const QDir &base)
{
    PrintText text;
    text.setParameters(parametersFrom(json));
    text.setReservedWord(static_cast<std::uint16_t>(intMember(json, QStringLiteral("reserved"), 0, 65535, 0, QStringLiteral("print text"))));
    const QJsonValue objects = json.value(QStringLiteral("objects"));
    if (!objects.isArray() && !objects.isUndefined())
        invalid(QStringLiteral("objects must be a list"));
    const QJsonArray list = objects.toArray();
    if (list.size() > kMaxObjects)
        invalid(QStringLiteral("%1 objects; a print text holds at most %2").arg(list.size()).arg(kMaxObjects));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("object %1").arg(i);
        if (!list[i].isObject())
            invalid(where + QStringLiteral(" is not an object"));
        const QJsonObject j = list[i].toObject();
        auto o = std::make_unique<PrintObject>(
            static_cast<std::uint16_t>(intMember(j, QStringLiteral("kind"), 0, 65535, kKindText, where)));
        o->left = intMember(j, QStringLiteral("left"), -32768, 32767, 0, where);
        o->top = intMember(j, QStringLiteral("top"), -32768, 32767, 0, where);
        if (o->isGraphic()) {
            o->setPicture(pictureFrom(j, base, where));
            o->topMargin = intMember(j, QStringLiteral("topMargin"), 0, 255, 0, where);
            o->bottomMargin = intMember(j, QStringLiteral("bottomMargin"), 0, 255, 0, where);
            o->text = QString::fromLatin1(PrintText::kGraphicText);
        } else {
            o->font = fontFrom(j, where);
            if (o->isDate()) {
                o->dateFormat = static_cast<std::uint8_t>(intMember(j, QStringLiteral("format"), 0, 255, kDefaultDateFormat, where));
                o->changeMode = static_cast<std::uint8_t>(intMember(j, QStringLiteral("changeMode"), 0, 255, 0, where));
                o->dateOffset = static_cast<std::int8_t>(intMember(j, QStringLiteral("offset"), -128, 127, 0, where));
            } else {
                const QJsonValue t = j.value(QStringLiteral("text"));
                if (!t.isUndefined() && !t.isString())
                    invalid(where + QStringLiteral(": text must be a text"));
                o->text = t.toString();
            }
        }
        text.appendObject(std::move(o));
    }
    // Sizes, margins and date texts come from drawing, as when a file loads.
    redrawAfterLoad(text);
    return text;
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
            throw DescriptionError{kExitCannotRead, QStringLiteral("cannot read %1: %2").arg(descPath, file.errorString())};
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (doc.isNull())
            invalid(QStringLiteral("%1: not JSON: %2 at offset %3").arg(descPath, parseError.errorString()).arg(parseError.offset));
        if (!doc.isObject())
            invalid(descPath + QStringLiteral(": the description must be a JSON object"));
        PrintText text = printTextFrom(doc.object(), QFileInfo(descPath).absoluteDir());
        savePrintText(text, *output);
        return kExitOk;
    } catch (const DescriptionError &e) {
        err(e.message + QLatin1Char('\n'));
        return e.code;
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
