/*
 * Builds a PrintText from a JSON description: readPrintTextDescription parses the bytes, and
 * printTextFromDescription reads the parameters, the reserved word and then each object in list
 * order before the print text is redrawn. Every check throws a DescriptionError, mostly through
 * invalid(), so the first bad value ends the whole read and no partly built print text is
 * returned. Values are held to fixed ranges, absent or null members take defaults, and graphic
 * pictures come either from rows of '#' and '.' or from a picture file whose size is bounded
 * before decoding.
 */
#include "model/printtextdescription.h"

#include "base/ansicodec.h"
#include "model/datetext.h"
#include "model/printtextfile.h"
#include "model/objectdraw.h"
#include "model/render.h"

#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <limits>

namespace tamrix {

namespace {

[[noreturn]] void invalid(const QString &message)
{
    // Marked noreturn because it always throws, so callers need no value after a failed check.
    throw DescriptionError{DescriptionError::Kind::Invalid, message};
}

// An integer member within [min, max]; `fallback` when it is absent.
int intMember(const QJsonObject &o, const QString &key, int min, int max, int fallback, const QString &where)
{
    // Absent and null both take the fallback, which is not range-checked against min and max.
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger()))
        invalid(QStringLiteral("%1: %2 must be a whole number").arg(where, key));
    const qint64 n = v.toInteger();
    // The message gives the value as found, for example "parameters: copies = 60 is outside 1 ...
    // 50".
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
        // Base 0 lets toULongLong read a 0x-prefixed hex, a leading-zero octal or plain decimal,
        // so "0x000000FF" gives 255; anything past 32 bits is refused.
        const qulonglong n = v.toString().toULongLong(&ok, 0);
        if (!ok || n > 0xFFFFFFFFull)
            invalid(QStringLiteral("%1: color %2 is not a 32-bit number").arg(where, v.toString()));
        return static_cast<std::uint32_t>(n);
    }
    // A JSON number is held to 0 ... INT_MAX by intMember, a narrower range than the string form
    // allows.
    return static_cast<std::uint32_t>(intMember(o, QStringLiteral("color"), 0, std::numeric_limits<int>::max(), 0, where));
}

FontSpec fontFrom(const QJsonObject &object, const QString &where)
{
    // A missing or non-object font gives an empty object, so every font value takes its default.
    const QJsonObject f = object.value(QStringLiteral("font")).toObject();
    const QString fw = where + QStringLiteral(" font");
    PrintTextFontRecord record;
    record.charset = static_cast<std::uint8_t>(intMember(f, QStringLiteral("charset"), 0, 255, 1, fw));
    record.size = static_cast<std::uint8_t>(intMember(f, QStringLiteral("size"), 1, 255, 20, fw));
    record.style = static_cast<std::uint8_t>(intMember(f, QStringLiteral("style"), 0, 255, kStyleRegular, fw));
    record.color = colorMember(f, fw);
    const QJsonValue face = f.value(QStringLiteral("face"));
    // A face that is present must be a string; an absent face means Arial.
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
        // QDir::filePath joins a relative path to the description's folder and leaves an absolute
        // one as it is.
        const QString path = base.filePath(v.toString());
        // The size the file announces is checked before the picture is
        // decoded, so that a huge one costs no memory.
        QImageReader reader(path);
        // Either side over 65535 or an area over kMaxGraphicDots (255 * 504 * 50 = 6,426,000 dots)
        // counts as too large.
        auto tooLarge = [&](QSize size) {
            return size.width() > 0xFFFF || size.height() > 0xFFFF
                   || qint64(size.width()) * size.height() > kMaxGraphicDots;
        };
        // reader.size() answers an invalid size when the format announces none; that passes here,
        // and the check after decoding catches an oversize picture then.
        if (const QSize announced = reader.size(); tooLarge(announced))
            invalid(QStringLiteral("%1: picture %2 of %3 x %4 dots is larger than a print text holds (%5 dots)")
                        .arg(where, path)
                        .arg(announced.width())
                        .arg(announced.height())
                        .arg(kMaxGraphicDots));
        QImage image;
        if (!reader.read(&image))
            throw DescriptionError{DescriptionError::Kind::CannotRead, QStringLiteral("%1: cannot read picture %2").arg(where, path)};
        if (tooLarge(image.size()))
            invalid(QStringLiteral("%1: picture %2 is larger than a print text holds (%3 dots)").arg(where, path).arg(kMaxGraphicDots));
        return toBlackAndWhite(image);
    }
    // An absent picture reads as an empty array and gives an empty picture; any type other than
    // string or array is refused.
    if (!v.isArray() && !v.isUndefined())
        invalid(where + QStringLiteral(": picture must be rows of '#' and '.' or a file path"));
    const QJsonArray rows = v.toArray();
    const int height = static_cast<int>(rows.size());
    // The width comes from row 0, and every later row must match it.
    const int width = height == 0 ? 0 : static_cast<int>(rows.first().toString().size());
    if (height > 0xFFFF || width > 0xFFFF)
        invalid(where + QStringLiteral(": picture larger than 65535 dots"));
    // The area check runs before the image is allocated, so an oversize description costs no
    // memory.
    if (qint64(height) * width > kMaxGraphicDots)
        invalid(where + QStringLiteral(": picture larger than a print text holds (%1 dots)").arg(kMaxGraphicDots));
    // An empty list, or a row 0 with no dots, gives a null image and so a 0 x 0 graphic.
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
            // '#' becomes opaque black and '.' opaque white, the colour the object treats as
            // transparent.
            image.setPixel(x, y, c == QLatin1Char('#') ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    return image;
}

PrintParameters parametersFrom(const QJsonObject &json)
{
    const QJsonObject p = json.value(QStringLiteral("parameters")).toObject();
    const QString w = QStringLiteral("parameters");
    // The ranges of the parameter editor: nothing the program would not write.
    PrintParameters r;
    // Parameters are read in field order, so copies, lead, print length and gap are final before
    // trailForTotal uses them below.
    r.copies = static_cast<std::uint8_t>(intMember(p, QStringLiteral("copies"), 1, 50, r.copies, w));
    r.lead = static_cast<std::int16_t>(intMember(p, QStringLiteral("lead"), 0, 500, r.lead, w));
    r.orientation = static_cast<std::uint8_t>(intMember(p, QStringLiteral("orientation"), 0, 1, r.orientation, w));
    r.printLength = static_cast<std::uint16_t>(intMember(p, QStringLiteral("printLength"), 1, 42, r.printLength, w));
    r.gap = static_cast<std::int16_t>(intMember(p, QStringLiteral("gap"), 0, 500, r.gap, w));
    // The file keeps the total length; trail, when given, wins over it.
    if (p.contains(QStringLiteral("trail")))
        r.trail = static_cast<std::int16_t>(intMember(p, QStringLiteral("trail"), 0, 500, 0, w));
    else if (p.contains(QStringLiteral("total")))
        r.trail = r.trailForTotal(static_cast<std::uint16_t>(intMember(p, QStringLiteral("total"), 0, 65535, 0, w)));
    // A trail given directly is already within 0 ... 500, so this test matters for a trail worked
    // out from the total; with neither member the default 0 stays.
    if (r.trail < 0 || r.trail > 500)
        invalid(QStringLiteral("parameters: the total gives a trail of %1 mm, outside 0 ... 500").arg(r.trail));
    return r;
}

} // namespace

PrintText printTextFromDescription(const QJsonObject &json, const QDir &base)
{
    PrintText text;
    text.setParameters(parametersFrom(json));
    text.setReservedWord(static_cast<std::uint16_t>(intMember(json, QStringLiteral("reserved"), 0, 65535, 0, QStringLiteral("print text"))));
    const QJsonValue objects = json.value(QStringLiteral("objects"));
    if (!objects.isArray() && !objects.isUndefined())
        invalid(QStringLiteral("objects must be a list"));
    const QJsonArray list = objects.toArray();
    // The count is checked before any object is built, so a long list fails before any picture is
    // decoded.
    if (list.size() > kMaxObjects)
        invalid(QStringLiteral("%1 objects; a print text holds at most %2").arg(list.size()).arg(kMaxObjects));
    // Only what the file can hold: Windows-1252 text, one date object, a
    // date font whose digits fit the printer's 490-dot strip.
    auto checkAnsi = [](const QString &value, const QString &where) {
        // firstUnencodable answers the position of the first character Windows-1252 cannot store,
        // or a negative value; the message counts positions from 1.
        if (const qsizetype at = firstUnencodable(value); at >= 0)
            invalid(QStringLiteral("%1: character %2 at position %3 cannot be stored (Windows-1252)")
                        .arg(where, describeCharacter(value, at))
                        .arg(at + 1));
    };
    int dates = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("object %1").arg(i);
        if (!list[i].isObject())
            invalid(where + QStringLiteral(" is not an object"));
        const QJsonObject j = list[i].toObject();
        // Any kind number is taken; kinds other than graphic and date act as text, and an absent
        // kind makes a text object.
        auto o = std::make_unique<PrintObject>(
            static_cast<std::uint16_t>(intMember(j, QStringLiteral("kind"), 0, 65535, kKindText, where)));
        o->left = intMember(j, QStringLiteral("left"), -32768, 32767, 0, where);
        o->top = intMember(j, QStringLiteral("top"), -32768, 32767, 0, where);
        // Graphic objects take a picture and margins but no font, and their text is set to the
        // graphic placeholder whatever the description holds.
        if (o->isGraphic()) {
            o->setPicture(pictureFrom(j, base, where));
            o->topMargin = intMember(j, QStringLiteral("topMargin"), 0, 255, 0, where);
            o->bottomMargin = intMember(j, QStringLiteral("bottomMargin"), 0, 255, 0, where);
            o->text = QString::fromLatin1(PrintText::kGraphicText);
        } else {
            o->font = fontFrom(j, where);
            // The face is checked for Windows-1252 just as a text is.
            checkAnsi(o->font.face, where + QStringLiteral(": font face"));
            if (o->isDate()) {
                // The date count rises before the width check, so a second date object is refused
                // even when its font would fit.
                if (++dates > 1)
                    invalid(where + QStringLiteral(": a second date object; a print text holds one"));
                if (const int width = dateSampleWidth(o->font); width > kMaxDateSampleWidth)
                    invalid(QStringLiteral("%1: the date digits are %2 dots wide in this font; at most %3 fit")
                                .arg(where)
                                .arg(width)
                                .arg(kMaxDateSampleWidth));
                o->dateFormat = static_cast<std::uint8_t>(intMember(j, QStringLiteral("format"), 0, 255, kDefaultDateFormat, where));
                o->changeMode = static_cast<std::uint8_t>(intMember(j, QStringLiteral("changeMode"), 0, 255, 0, where));
                o->dateOffset = static_cast<std::int8_t>(intMember(j, QStringLiteral("offset"), -128, 127, 0, where));
            } else {
                const QJsonValue t = j.value(QStringLiteral("text"));
                if (!t.isUndefined() && !t.isString())
                    invalid(where + QStringLiteral(": text must be a text"));
                // An absent text reads as an empty string, since toString of an undefined value
                // answers an empty QString.
                o->text = t.toString();
                checkAnsi(o->text, where + QStringLiteral(": text"));
            }
        }
        // appendObject also adds the object at the back of the drawing order, so drawing starts in
        // list order.
        text.appendObject(std::move(o));
    }
    // Sizes, margins and date texts come from drawing, as when a file loads.
    redrawAfterLoad(text);
    return text;
}

PrintText readPrintTextDescription(const QByteArray &bytes, const QString &name, const QDir &base)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // fromJson answers a null document on a parse error; parseError then holds the cause and byte
    // offset.
    if (doc.isNull())
        invalid(QStringLiteral("%1: not JSON: %2 at offset %3").arg(name, parseError.errorString()).arg(parseError.offset));
    // A valid array or scalar document is refused as well; only an object is read.
    if (!doc.isObject())
        invalid(name + QStringLiteral(": the description must be a JSON object"));
    return printTextFromDescription(doc.object(), base);
}

} // namespace tamrix
