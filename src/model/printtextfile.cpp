/*
 * Reads and writes the binary print-text format through a PrintTextFile buffer. In read mode the
 * buffer is loaded whole, from disk or from memory, and its checksum is checked before any record
 * is decoded. In write mode records are appended and finish() or commit() then stamps the version
 * at offset 2 and the CRC-16 at offset 0. Reading runs parseStoredPrintText (raw records), then
 * toPrintText (model objects), then checkDrawable; saving runs writePrintText in the same record
 * order. Every failure is a PrintTextFileError whose Kind picks its reason text and its number.
 */
#include "model/printtextfile.h"

#include "base/ansicodec.h"
#include "base/crc16.h"
#include "model/objectdraw.h"

#include <QFile>
#include <QFileInfo>
#include "base/atomicfile.h"
#include <QtEndian>

#include <algorithm>

namespace tamrix {

namespace {

// Only UnsupportedVersion uses `version`, as four uppercase hex digits, so 0x201 gives "version
// 0x0201 not supported"; only Malformed uses `detail`. The return after the switch covers a value
// outside the enumerators.
QString reasonFor(PrintTextFileError::Kind kind, const QString &detail, std::uint16_t version)
{
    switch (kind) {
    case PrintTextFileError::Kind::CannotRead: return QStringLiteral("cannot read (error 2)");
    case PrintTextFileError::Kind::CannotWrite: return QStringLiteral("cannot write (error 5)");
    case PrintTextFileError::Kind::ChecksumMismatch: return QStringLiteral("checksum mismatch (error 6)");
    case PrintTextFileError::Kind::UnsupportedVersion:
        return QStringLiteral("version 0x%1 not supported")
            .arg(QString::number(version, 16).rightJustified(4, QLatin1Char('0')).toUpper());
    case PrintTextFileError::Kind::Malformed: return QStringLiteral("malformed: ") + detail;
    }
    return QString();
}

// Builds the what() text. Malformed is left alone because its reason already contains the detail,
// which would otherwise appear twice.
QString whatFor(const QString &reason, PrintTextFileError::Kind kind, const QString &detail)
{
    if (detail.isEmpty() || kind == PrintTextFileError::Kind::Malformed)
        return reason;
    return reason + QStringLiteral(": ") + detail;
}

// Being [[noreturn]] lets the guards below call it without a return after it.
[[noreturn]] void malformed(const QString &detail)
{
    throw PrintTextFileError(PrintTextFileError::Kind::Malformed, detail);
}

// Bytes are read unsigned, so a byte 0xC8 yields 200 and not a negative value.
const uchar *u(const char *p)
{
    return reinterpret_cast<const uchar *>(p);
}

// Writes in place and never grows the array: `b` must already hold offset + sizeof(T) bytes, which
// the encoders ensure by sizing the array to the record first.
template <typename T>
void put(QByteArray &b, int offset, T value)
{
    qToLittleEndian<T>(value, reinterpret_cast<uchar *>(b.data()) + offset);
}

// The caller must supply at least offset + sizeof(T) readable bytes; the read functions check
// remaining() before decoding.
template <typename T>
T get(const char *bytes, int offset)
{
    return qFromLittleEndian<T>(u(bytes) + offset);
}

// Bytes up to the first 0 (the stored strings end with one).
QByteArray untilNul(const QByteArray &bytes)
{
    // Without a 0 the whole array is kept, so an unterminated string still reads; "Arial\0\0"
    // gives "Arial".
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// What counts as black depends on the format: palette index 0 in Indexed8 (whatever colour it
// holds), value 0 in Grayscale8, and otherwise pure black with alpha of at least 128, so
// half-transparent black is stored as white.
bool isBlack(const QImage &image, int x, int y)
{
    if (image.format() == QImage::Format_Indexed8)
        return image.pixelIndex(x, y) == 0;
    if (image.format() == QImage::Format_Grayscale8)
        return image.constScanLine(y)[x] == 0;
    const QRgb p = image.pixel(x, y);
    return qAlpha(p) >= 128 && qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

QByteArray pictureBytes(const QImage &image)
{
    // One byte per dot, row by row. Every byte starts at 0xFF (white) and only black dots become
    // 0; a 2 x 1 picture with a black left dot gives 00 FF.
    QByteArray bytes(static_cast<qsizetype>(image.width()) * image.height(), char(0xFF));
    char *d = bytes.data();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++d)
            if (isBlack(image, x, y))
                *d = 0;
    return bytes;
}

// Inverse of pictureBytes: 0 becomes black and any other byte becomes 255. `bytes` must hold at
// least w x h bytes, which parsing guarantees by checking pictureBytes against W x H.
QImage pictureFromBytes(const QByteArray &bytes, int w, int h)
{
    // A zero width or height yields a null image without reading any bytes.
    if (w == 0 || h == 0)
        return QImage();
    QImage image(w, h, QImage::Format_Grayscale8);
    const char *s = bytes.constData();
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x, ++s)
            line[x] = *s == 0 ? 0 : 255;
    }
    return image;
}

} // namespace

// --- PrintTextFileError ------------------------------------------------------------

PrintTextFileError::PrintTextFileError(Kind kind, const QString &detail, std::uint16_t version)
    : std::runtime_error(whatFor(reasonFor(kind, detail, version), kind, detail).toStdString())
    , m_kind(kind)
    , m_version(version)
    , m_reason(reasonFor(kind, detail, version))
    , m_detail(detail)
{
}

// With an empty detail the result is "path: reason". Otherwise the path is left off when it is
// empty or the detail already starts with it. For example, CannotRead with detail "a.tmx: not a
// regular file" and path "a.tmx" gives "a.tmx: not a regular file: cannot read (error 2)".
QString PrintTextFileError::message(const QString &path) const
{
    if (m_detail.isEmpty())
        return path + QStringLiteral(": ") + m_reason;
    const QString prefix = path.isEmpty() || m_detail.startsWith(path) ? QString() : path + QStringLiteral(": ");
    // A malformed file's reason already carries the detail.
    if (m_kind == Kind::Malformed)
        return prefix + m_reason;
    return prefix + m_detail + QStringLiteral(": ") + m_reason;
}

// The numbers match those printed by reasonFor; UnsupportedVersion and Malformed answer 0.
int PrintTextFileError::number() const
{
    switch (m_kind) {
    case Kind::CannotRead: return 2;
    case Kind::CannotWrite: return 5;
    case Kind::ChecksumMismatch: return 6;
    default: return 0;
    }
}

// --- records -------------------------------------------------------------------

QByteArray PrintTextHeader::encode() const
{
    // The zero fill leaves bytes 5, 8–12, 19 and 24–31 at 0. The checksum written here is
    // overwritten later by finish().
    QByteArray b(kPrintTextHeaderSize, '\0');
    put<std::uint16_t>(b, 0, checksum);
    put<std::uint16_t>(b, 2, version);
    // Only the low byte of objectCount fits; writePrintText refuses more than kMaxObjects before
    // this point is reached.
    b[4] = static_cast<char>(objectCount);
    put<std::uint16_t>(b, 6, reservedWord);
    b[13] = static_cast<char>(copies);
    put<std::uint16_t>(b, 14, total);
    put<std::int16_t>(b, 16, lead);
    b[18] = static_cast<char>(orientation);
    put<std::uint16_t>(b, 20, printLength);
    put<std::int16_t>(b, 22, gap);
    return b;
}

// Reads kPrintTextHeaderSize bytes from `b` and ignores the unused ones; readHeader checks that
// they are present.
PrintTextHeader PrintTextHeader::decode(const char *b)
{
    PrintTextHeader h;
    h.checksum = get<std::uint16_t>(b, 0);
    h.version = get<std::uint16_t>(b, 2);
    h.objectCount = u(b)[4];
    h.reservedWord = get<std::uint16_t>(b, 6);
    h.copies = u(b)[13];
    h.total = get<std::uint16_t>(b, 14);
    h.lead = get<std::int16_t>(b, 16);
    h.orientation = u(b)[18];
    h.printLength = get<std::uint16_t>(b, 20);
    h.gap = get<std::int16_t>(b, 22);
    return h;
}

PrintParameters PrintTextHeader::parameters() const
{
    PrintParameters p;
    p.copies = copies;
    p.lead = lead;
    p.orientation = orientation;
    p.printLength = printLength;
    p.gap = gap;
    // The file stores the total length, not the trail, so the trail is worked back from `total`;
    // setParameters stores p.total() in the opposite direction.
    p.trail = p.trailForTotal(total);
    return p;
}

void PrintTextHeader::setParameters(const PrintParameters &p)
{
    copies = p.copies;
    total = p.total();
    lead = p.lead;
    orientation = p.orientation;
    printLength = p.printLength;
    gap = p.gap;
}

QByteArray PrintTextObjectRecord::encode() const
{
    QByteArray b(kPrintTextObjectRecordSize, '\0');
    put<std::uint16_t>(b, 0, kind);
    put<std::int16_t>(b, 2, dateFormat);
    put<std::int16_t>(b, 4, left);
    put<std::int16_t>(b, 6, top);
    put<std::uint16_t>(b, 8, width);
    put<std::uint16_t>(b, 10, height);
    // The kind decides which fields matter; those left unset stay 0.
    b[12] = static_cast<char>(changeMode);
    // The signed day offset goes out as one byte and decode casts it back through int8_t, so -3
    // becomes 0xFD and reads back as -3.
    b[13] = static_cast<char>(dateOffset);
    b[14] = static_cast<char>(topMargin);
    b[15] = static_cast<char>(bottomMargin);
    put<std::uint16_t>(b, 16, faceLength);
    put<std::uint16_t>(b, 18, textLength);
    put<std::uint32_t>(b, 20, pictureBytes);
    return b;
}

PrintTextObjectRecord PrintTextObjectRecord::decode(const char *b)
{
    PrintTextObjectRecord r;
    r.kind = get<std::uint16_t>(b, 0);
    r.dateFormat = get<std::int16_t>(b, 2);
    r.left = get<std::int16_t>(b, 4);
    r.top = get<std::int16_t>(b, 6);
    r.width = get<std::uint16_t>(b, 8);
    r.height = get<std::uint16_t>(b, 10);
    r.changeMode = u(b)[12];
    r.dateOffset = static_cast<std::int8_t>(u(b)[13]);
    r.topMargin = u(b)[14];
    r.bottomMargin = u(b)[15];
    r.faceLength = get<std::uint16_t>(b, 16);
    r.textLength = get<std::uint16_t>(b, 18);
    r.pictureBytes = get<std::uint32_t>(b, 20);
    return r;
}

QByteArray PrintTextFontRecord::encode() const
{
    QByteArray b(kPrintTextFontRecordSize, '\0');
    b[0] = static_cast<char>(charset);
    b[1] = static_cast<char>(size);
    b[2] = static_cast<char>(style);
    b[3] = static_cast<char>(reserved);
    put<std::uint32_t>(b, 4, color);
    return b;
}

PrintTextFontRecord PrintTextFontRecord::decode(const char *b)
{
    PrintTextFontRecord r;
    r.charset = u(b)[0];
    r.size = u(b)[1];
    r.style = u(b)[2];
    r.reserved = u(b)[3];
    r.color = get<std::uint32_t>(b, 4);
    return r;
}

// Sizes outside 0–255 are clamped, so 300 is stored as 255. An italic date font becomes
// kStyleOther whatever its boldness, and toFont reads 255 as regular, so such a date loses italic
// and bold on reload.
PrintTextFontRecord PrintTextFontRecord::fromFont(const FontSpec &font, bool forDate)
{
    PrintTextFontRecord r;
    r.charset = font.charset;
    r.size = static_cast<std::uint8_t>(std::clamp(font.size, 0, 255));
    if (font.italic)
        r.style = forDate ? kStyleOther : (font.bold ? kStyleBoldItalic : kStyleItalic);
    else
        r.style = font.bold ? kStyleBold : kStyleRegular;
    // Packs the colour as 0x00BBGGRR and drops alpha; qRgb(0x12, 0x34, 0x56) is stored as
    // 0x00563412.
    r.color = static_cast<std::uint32_t>(qRed(font.color)) | static_cast<std::uint32_t>(qGreen(font.color)) << 8
              | static_cast<std::uint32_t>(qBlue(font.color)) << 16;
    return r;
}

// Any style code other than 1, 2 or 3 reads as regular. The colour comes back through qRgb, so its
// alpha is opaque.
FontSpec PrintTextFontRecord::toFont(const QString &face) const
{
    FontSpec f;
    f.face = face;
    f.size = size;
    f.charset = charset;
    f.italic = style == kStyleItalic || style == kStyleBoldItalic;
    f.bold = style == kStyleBold || style == kStyleBoldItalic;
    f.color = qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                   static_cast<int>((color >> 16) & 0xFF));
    return f;
}

// --- PrintTextFile ----------------------------------------------------------------

PrintTextFile::PrintTextFile(const QString &path, Mode mode)
    : m_path(path)
    , m_mode(mode)
{
    // Write mode opens nothing; the file on disk is touched only by commit().
    if (mode == Mode::Write)
        return;
    // Only a regular file of a sensible size: a name that leads to a device
    // or a pipe must not read without end or block.
    const QFileInfo info(path);
    // A missing path passes this check and fails at open() with the system's message.
    if (info.exists() && !info.isFile())
        throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, path + QStringLiteral(": not a regular file"));
    const QString tooLarge = path + QStringLiteral(": larger than %1 bytes").arg(kMaxPrintTextFileSize);
    if (info.size() > kMaxPrintTextFileSize)
        throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, path + QStringLiteral(": ") + file.errorString());
    // One byte more than stated tells a file that grew meanwhile.
    m_buffer = file.read(info.size() + 1);
    if (m_buffer.size() > info.size())
        throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, path + QStringLiteral(": changed while being read"));
    if (file.error() != QFileDevice::NoError)
        throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, path + QStringLiteral(": ") + file.errorString());
    // Sets the read position back to 0, so reads start at the header.
    checkChecksum();
}

// Uses the private constructor, which never touches the disk; `name` only appears in checksum
// messages.
PrintTextFile PrintTextFile::fromBytes(const QByteArray &bytes, const QString &name)
{
    PrintTextFile access(Mode::Read, name);
    access.m_buffer = bytes;
    access.checkChecksum();
    return access;
}

void PrintTextFile::checkChecksum()
{
    // Fewer than two bytes is malformed rather than a checksum mismatch, since there is no stored
    // value to compare.
    if (m_buffer.size() < 2)
        malformed(QStringLiteral("file of %1 bytes has no checksum").arg(m_buffer.size()));
    const std::uint16_t stored = get<std::uint16_t>(m_buffer.constData(), 0);
    const auto *rest = reinterpret_cast<const std::uint8_t *>(m_buffer.constData()) + 2;
    // The CRC covers everything from byte 2, the version included. A file of exactly two bytes is
    // checked against the CRC of no bytes.
    const std::uint16_t computed = crc16({rest, static_cast<size_t>(m_buffer.size() - 2)});
    if (stored != computed)
        throw PrintTextFileError(PrintTextFileError::Kind::ChecksumMismatch,
                                 QStringLiteral("%1: checksum 0x%2 stored, 0x%3 computed")
                                     .arg(m_path)
                                     .arg(stored, 4, 16, QLatin1Char('0'))
                                     .arg(computed, 4, 16, QLatin1Char('0')));
    m_pos = 0;
}

int PrintTextFile::writeHeader(const PrintTextHeader &header)
{
    // In read mode nothing is appended and -1 is answered.
    return static_cast<int>(m_mode == Mode::Write ? writeBytes(header.encode()) : -1);
}

int PrintTextFile::writeObjectRecord(const PrintTextObjectRecord &record)
{
    return static_cast<int>(m_mode == Mode::Write ? writeBytes(record.encode()) : -1);
}

int PrintTextFile::writeFontRecord(const PrintTextFontRecord &record)
{
    return static_cast<int>(m_mode == Mode::Write ? writeBytes(record.encode()) : -1);
}

int PrintTextFile::writeBytes(const QByteArray &bytes)
{
    if (m_mode != Mode::Write)
        return -1;
    // The write side has no position: bytes always go at the end, so records must be written in
    // file order.
    m_buffer.append(bytes);
    return static_cast<int>(bytes.size());
}

int PrintTextFile::readHeader(PrintTextHeader &header)
{
    // A short buffer consumes nothing and answers -1; otherwise the position advances by the fixed
    // record size.
    if (m_mode != Mode::Read || remaining() < kPrintTextHeaderSize)
        return -1;
    header = PrintTextHeader::decode(m_buffer.constData() + m_pos);
    m_pos += kPrintTextHeaderSize;
    return kPrintTextHeaderSize;
}

int PrintTextFile::readObjectRecord(PrintTextObjectRecord &record)
{
    if (m_mode != Mode::Read || remaining() < kPrintTextObjectRecordSize)
        return -1;
    record = PrintTextObjectRecord::decode(m_buffer.constData() + m_pos);
    m_pos += kPrintTextObjectRecordSize;
    return kPrintTextObjectRecordSize;
}

int PrintTextFile::readFontRecord(PrintTextFontRecord &record)
{
    if (m_mode != Mode::Read || remaining() < kPrintTextFontRecordSize)
        return -1;
    record = PrintTextFontRecord::decode(m_buffer.constData() + m_pos);
    m_pos += kPrintTextFontRecordSize;
    return kPrintTextFontRecordSize;
}

qsizetype PrintTextFile::readBytes(QByteArray &bytes, qsizetype count)
{
    // A negative count is refused. A count of 0 yields an empty array and answers 0.
    if (m_mode != Mode::Read || count < 0 || remaining() < count)
        return -1;
    bytes = m_buffer.mid(m_pos, count);
    m_pos += count;
    return count;
}

std::uint16_t PrintTextFile::finish()
{
    if (m_mode != Mode::Write)
        return 0;
    // Pads a buffer shorter than the header, so there are always slots for the version and the
    // checksum.
    if (m_buffer.size() < kPrintTextHeaderSize)
        m_buffer.append(QByteArray(kPrintTextHeaderSize - m_buffer.size(), '\0'));
    // The version is written here whatever the header carried, and before the CRC so that the CRC
    // covers it. Calling finish again gives the same bytes and the same CRC.
    put<std::uint16_t>(m_buffer, 2, kPrintTextFileVersion);
    const auto *rest = reinterpret_cast<const std::uint8_t *>(m_buffer.constData()) + 2;
    const std::uint16_t crc = crc16({rest, static_cast<size_t>(m_buffer.size() - 2)});
    put<std::uint16_t>(m_buffer, 0, crc);
    return crc;
}

std::uint16_t PrintTextFile::commit()
{
    if (m_mode != Mode::Write)
        return 0;
    // finish comes first so the bytes written carry the version and the checksum.
    const std::uint16_t crc = finish();
    AtomicFile file(m_path);
    // A failed open, a short write or a failed commit all end up here.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_buffer) != m_buffer.size() || !file.commit()) {
        const QString why = m_path + QStringLiteral(": ") + file.errorString();
        // The error text is taken before the buffer is cleared; after the throw buffer() is empty.
        m_buffer.clear();
        throw PrintTextFileError(PrintTextFileError::Kind::CannotWrite, why);
    }
    return crc;
}

// --- whole files -------------------------------------------------------------------

StoredPrintText parseStoredPrintText(const QByteArray &bytes)
{
    // The checksum is checked before any structure, so damaged data give error 6 rather than a
    // malformed report. No name is passed, so the checksum message here starts without a path.
    PrintTextFile access = PrintTextFile::fromBytes(bytes);
    StoredPrintText file;
    file.size = bytes.size();
    if (access.readHeader(file.header) < 0)
        malformed(QStringLiteral("file of %1 bytes is shorter than the %2-byte header").arg(bytes.size()).arg(kPrintTextHeaderSize));
    // Versions up to 0x0200, older ones included, are accepted. A newer one is refused before any
    // object is read.
    if (file.header.version > kPrintTextFileVersion)
        throw PrintTextFileError(PrintTextFileError::Kind::UnsupportedVersion, QString(), file.header.version);

    const int count = file.header.objectCount;
    file.objects.reserve(static_cast<size_t>(count));
    qint64 pictureDots = 0;
    for (int i = 0; i < count; ++i) {
        const QString where = QStringLiteral("object %1 of %2").arg(i + 1).arg(count);
        // need() runs before every read, so the read calls below cannot answer -1 and their
        // results are not checked. Its message counts objects from 1 and gives the offset and the
        // file size.
        auto need = [&](qsizetype n, const QString &what) {
            if (access.remaining() < n)
                malformed(QStringLiteral("%1: %2 needs %3 bytes at offset %4, the file holds %5")
                              .arg(where, what)
                              .arg(n)
                              .arg(access.position())
                              .arg(bytes.size()));
        };
        StoredObject o;
        need(kPrintTextObjectRecordSize, QStringLiteral("record"));
        access.readObjectRecord(o.record);
        const PrintTextObjectRecord &r = o.record;
        // Only graphics carry a picture; every other kind is read with the text layout of font
        // record, face name and text.
        if (r.kind == kKindGraphic) {
            // The product is taken in 32 bits, where 65535 x 65535 still fits.
            const std::uint32_t wh = std::uint32_t(r.width) * r.height;
            if (r.pictureBytes != wh)
                malformed(QStringLiteral("%1: graphic of %2 x %3 dots claims %4 picture bytes")
                              .arg(where)
                              .arg(r.width)
                              .arg(r.height)
                              .arg(r.pictureBytes));
            // Pictures beyond what prints are refused before they are
            // copied out of the file.
            pictureDots += wh;
            if (pictureDots > kMaxGraphicDots)
                malformed(QStringLiteral("%1: graphic of %2 x %3 dots: the graphics would cover more than %4 dots "
                                         "together")
                              .arg(where)
                              .arg(r.width)
                              .arg(r.height)
                              .arg(kMaxGraphicDots));
            need(static_cast<qsizetype>(wh), QStringLiteral("picture"));
            access.readBytes(o.picture, static_cast<qsizetype>(wh));
        } else {
            PrintTextFontRecord font;
            need(kPrintTextFontRecordSize, QStringLiteral("font record"));
            access.readFontRecord(font);
            o.font = font;
            QByteArray raw;
            need(r.faceLength, QStringLiteral("face name"));
            access.readBytes(raw, r.faceLength);
            o.face = untilNul(raw);
            // Date objects store no text, so their textLength is not read.
            if (r.kind != kKindDate) {
                need(r.textLength, QStringLiteral("text"));
                access.readBytes(raw, r.textLength);
                o.text = untilNul(raw);
            }
        }
        file.objects.push_back(std::move(o));
    }
    return file;
}

StoredPrintText readStoredPrintText(const QString &path)
{
    const QFileInfo info(path);
    // A missing path and a path that is not a file get different details.
    if (!info.isFile())
        throw PrintTextFileError(PrintTextFileError::Kind::CannotRead,
                                 path + (info.exists() ? QStringLiteral(": not a file") : QStringLiteral(": no such file")));
    PrintTextFile access(path, PrintTextFile::Mode::Read); // error 2 and 6 as the file layer raises them
    try {
        return parseStoredPrintText(access.buffer());
    } catch (const PrintTextFileError &e) {
        // The parser does not know the path, so malformed details are prefixed with it here. Other
        // kinds are rethrown unchanged, and message(path) can add the path later.
        if (e.kind() == PrintTextFileError::Kind::Malformed)
            throw PrintTextFileError(PrintTextFileError::Kind::Malformed, path + QStringLiteral(": ") + e.detail());
        throw;
    }
}

PrintText toPrintText(const StoredPrintText &file)
{
    PrintText text;
    // Keeps the stored checksum and reserved word, so the text matches the file it came from.
    text.setChecksum(file.header.checksum);
    text.setReservedWord(file.header.reservedWord);
    text.setParameters(file.header.parameters());
    for (const StoredObject &stored : file.objects) {
        const PrintTextObjectRecord &r = stored.record;
        auto o = std::make_unique<PrintObject>(r.kind);
        o->left = r.left;
        o->top = r.top;
        o->topMargin = r.topMargin;
        o->bottomMargin = r.bottomMargin;
        if (o->isGraphic()) {
            // Width and height are assigned after setPicture, so they end up as the record's
            // values whatever setPicture did.
            o->setPicture(pictureFromBytes(stored.picture, r.width, r.height));
            o->width = r.width;
            o->height = r.height;
        } else {
            o->width = r.width;
            o->height = r.height;
            // An object without a font record takes the record defaults: charset 1, size 20,
            // regular, black.
            o->font = stored.font.value_or(PrintTextFontRecord()).toFont(fromAnsi(stored.face));
            if (o->isDate()) {
                // Only the low byte survives the cast, so a stored 0x0102 becomes format 2.
                o->dateFormat = static_cast<std::uint8_t>(r.dateFormat);
                o->changeMode = r.changeMode;
                o->dateOffset = r.dateOffset;
            } else {
                o->text = fromAnsi(stored.text);
            }
        }
        text.appendObject(std::move(o));
    }
    return text;
}

PrintText readPrintTextFile(const QString &path)
{
    // The file path of the result is left empty.
    PrintText text = toPrintText(readStoredPrintText(path));
    checkDrawable(text, path);
    return text;
}

void checkDrawable(const PrintText &text, const QString &path)
{
    // A text object too large to draw, or text objects that together would
    // take too long to draw, are refused as the file is read, so that
    // checking a file and loading it agree.
    qint64 dots = 0;
    // Graphics are skipped. Each text object is checked on its own first, then its drawnDots are
    // added to the running total that tooManyDotsToDraw judges; the first failure is thrown, with
    // the object index counted from 0.
    for (int i = 0; i < text.objectCount(); ++i) {
        const PrintObject *object = text.object(i);
        if (object->isGraphic())
            continue;
        if (const QString why = tooLargeToDraw(object->font, object->text); !why.isEmpty())
            throw PrintTextFileError(PrintTextFileError::Kind::Malformed, QStringLiteral("%1: object %2: %3").arg(path).arg(i).arg(why));
        dots += drawnDots(object->font, object->text);
        if (const QString why = tooManyDotsToDraw(dots); !why.isEmpty())
            throw PrintTextFileError(PrintTextFileError::Kind::Malformed, QStringLiteral("%1: %2").arg(path, why));
    }
}

namespace {

void writePrintText(PrintTextFile &access, const PrintText &text)
{
    // The count is refused before anything is written, because the header keeps only one byte for
    // it.
    if (text.objectCount() > kMaxObjects)
        throw PrintTextFileError(PrintTextFileError::Kind::CannotWrite,
                                 QStringLiteral("a print text holds at most %1 objects").arg(kMaxObjects));
    PrintTextHeader header;
    header.objectCount = static_cast<std::uint8_t>(text.objectCount());
    header.reservedWord = text.reservedWord();
    header.setParameters(text.parameters());
    // The header goes first so the records start at offset 32. Its checksum and version are filled
    // in later by finish().
    access.writeHeader(header);

    qint64 pictureDots = 0;
    for (const auto &o : text.objects()) {
        PrintTextObjectRecord r;
        r.kind = o->kind;
        r.left = static_cast<std::int16_t>(o->left);
        r.top = static_cast<std::int16_t>(o->top);
        r.topMargin = static_cast<std::uint8_t>(o->topMargin);
        r.bottomMargin = static_cast<std::uint8_t>(o->bottomMargin);
        if (o->isGraphic()) {
            const QImage &picture = o->picture;
            // Record widths and heights are 16 bits, so larger pictures cannot be stored.
            if (picture.width() > 0xFFFF || picture.height() > 0xFFFF)
                throw PrintTextFileError(PrintTextFileError::Kind::CannotWrite, QStringLiteral("picture too large"));
            // Never a file that reading would refuse.
            pictureDots += qint64(picture.width()) * picture.height();
            // Uses the same limit as parseStoredPrintText, so a file it writes is never refused by
            // that check.
            if (pictureDots > kMaxGraphicDots)
                throw PrintTextFileError(PrintTextFileError::Kind::CannotWrite,
                                         QStringLiteral("the graphics cover more than %1 dots together").arg(kMaxGraphicDots));
            r.width = static_cast<std::uint16_t>(picture.width());
            r.height = static_cast<std::uint16_t>(picture.height());
            // The picture size is W x H, the exact equality the reader demands.
            r.pictureBytes = std::uint32_t(r.width) * r.height;
            access.writeObjectRecord(r);
            access.writeBytes(pictureBytes(picture));
            continue;
        }
        const QByteArray face = toAnsi(o->font.face);
        // A date has no body, so its textLength stays 0 and the reader never looks for text.
        const QByteArray body = o->isDate() ? QByteArray() : toAnsi(o->text);
        // The limit is below 0xFFFF because the length includes the 0; 65534 bytes give a stored
        // length of 65535.
        if (face.size() >= 0xFFFF || body.size() >= 0xFFFF)
            throw PrintTextFileError(PrintTextFileError::Kind::CannotWrite, QStringLiteral("text or face name too long"));
        r.width = static_cast<std::uint16_t>(o->width);
        r.height = static_cast<std::uint16_t>(o->height);
        r.faceLength = static_cast<std::uint16_t>(face.size() + 1);
        if (o->isDate()) {
            r.dateFormat = o->dateFormat;
            r.changeMode = o->changeMode;
            r.dateOffset = o->dateOffset;
        } else {
            r.textLength = static_cast<std::uint16_t>(body.size() + 1);
        }
        access.writeObjectRecord(r);
        // The font record, the face name with its 0 and the text with its 0 follow the object
        // record in the order parseStoredPrintText reads them.
        access.writeFontRecord(PrintTextFontRecord::fromFont(o->font, o->isDate()));
        access.writeBytes(face + '\0');
        if (!o->isDate())
            access.writeBytes(body + '\0');
    }
}

} // namespace

QByteArray printTextFileBytes(const PrintText &text)
{
    // The path is empty and commit() is never called, so no file is written; finish() only fills
    // in the version and the checksum.
    PrintTextFile access(QString(), PrintTextFile::Mode::Write);
    writePrintText(access, text);
    access.finish();
    return access.buffer();
}

std::uint16_t savePrintText(PrintText &text, const QString &path)
{
    PrintTextFile access(path, PrintTextFile::Mode::Write);
    writePrintText(access, text);
    const std::uint16_t crc = access.commit();
    // The checksum is set only after commit succeeds; when writing throws, `text` keeps its old
    // checksum.
    text.setChecksum(crc);
    return crc;
}

bool loadPrintText(PrintText &text, const QString &path)
{
    // Only a missing path answers false. A directory passes this check, and readStoredPrintText
    // then throws "not a file".
    if (!QFileInfo::exists(path))
        return false;
    PrintText loaded = readPrintTextFile(path);
    // The file path and the modes come from the old text, because readPrintTextFile leaves them
    // unset.
    loaded.setFilePath(text.filePath());
    loaded.setMode(text.mode());
    loaded.setViewMode(text.viewMode());
    redrawAfterLoad(loaded);
    // `text` is replaced only after reading, checking and redrawing have all succeeded, so a throw
    // leaves it untouched.
    text = std::move(loaded);
    return true;
}

} // namespace tamrix
