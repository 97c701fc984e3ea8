/*
 * Implements the print-text model: the ten-byte parameter record and its length arithmetic, print
 * objects, and a PrintText that owns its objects in list (file) order while keeping a separate
 * back-to-front drawing order and a selected-object pointer into the same objects. Each object
 * sits once in m_objects, which owns it, and once in m_zOrder. Inserting appends to both and
 * taking out removes from both, so the two lists hold the same set. m_selected is nullptr or one
 * of the owned objects, and it is cleared when that object is taken out, the mode changes or the
 * text is cleared. Selection editors answer status codes, while inserts throw PrintTextError when
 * a limit would be passed.
 */
#include "model/printtext.h"

#include "model/datetext.h"

#include "base/atomicfile.h"
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace tamrix {

// --- PrintParameters ---------------------------------------------------------

std::uint16_t PrintParameters::total() const
{
    // With copies 3, print length 42, lead 0, gap 10 and trail 0 this gives 3*42 + 0 + 2*10 + 0 =
    // 146 mm; the cast back to 16 bits wraps any larger sum.
    const std::uint16_t n = copies;
    return static_cast<std::uint16_t>(n * printLength + lead + (n - 1) * gap + trail);
}

int PrintParameters::totalColumns() const
{
    constexpr int kColumnsPerMm = 12;
    constexpr int kMaxCopyColumns = 500;
    const int n = copies;
    // Each copy is capped at 500 columns although 42 mm is 504 dots. With 3 copies of 42 mm and a
    // 10 mm gap this gives 3*500 + (0 + 2*10 + 0)*12 = 1740 columns.
    const int length = std::min(int(printLength) * kColumnsPerMm, kMaxCopyColumns);
    // n - 1 is guarded so that zero copies adds no negative gap, and the sum stays in int without
    // 16-bit wrap-around.
    return n * length + (int(lead) + (n > 0 ? n - 1 : 0) * int(gap) + int(trail)) * kColumnsPerMm;
}

QString PrintParameters::totalLengthRefusal() const
{
    const int columns = totalColumns();
    if (columns <= kMaxTotalColumns)
        return {};
    // Both lengths in the message are whole millimetres from integer division by 12 dots per mm,
    // so 70000 columns report 5833 mm against a limit of 5461 mm.
    return QStringLiteral("Die Gesamtlänge von %1 mm ist zu lang für den Drucker (höchstens %2 mm).")
        .arg(columns / 12)
        .arg(kMaxTotalColumns / 12);
}

std::int16_t PrintParameters::trailForTotal(std::uint16_t totalLength) const
{
    // Solves total() for trail: with total 146, lead 0, three copies of 42 mm and a gap of 10 this
    // gives 146 - 126 - 20 = 0. A total of 100 wraps through uint16 to 65490 and back through
    // int16 to -46, so the caller sees a negative trail.
    const int n = copies;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(
        totalLength - lead - n * printLength - (n - 1) * gap));
}

QByteArray PrintParameters::toRecord() const
{
    // Zero-filled so that the record is exactly kRecordSize bytes; the offsets follow the struct's
    // field order without padding: copies 0, trail 1-2, lead 3-4, orientation 5, print length 6-7,
    // gap 8-9.
    QByteArray r(kRecordSize, '\0');
    auto *d = reinterpret_cast<uchar *>(r.data());
    d[0] = copies;
    qToLittleEndian<std::int16_t>(trail, d + 1);
    qToLittleEndian<std::int16_t>(lead, d + 3);
    d[5] = orientation;
    qToLittleEndian<std::uint16_t>(printLength, d + 6);
    qToLittleEndian<std::int16_t>(gap, d + 8);
    return r;
}

PrintParameters PrintParameters::fromRecord(const QByteArray &record)
{
    PrintParameters p;
    // A record shorter than ten bytes yields the defaults (one copy, 42 mm, gap 10) rather than an
    // error; a longer record is read only in its first ten bytes.
    if (record.size() < kRecordSize)
        return p;
    const auto *d = reinterpret_cast<const uchar *>(record.constData());
    p.copies = d[0];
    p.trail = qFromLittleEndian<std::int16_t>(d + 1);
    p.lead = qFromLittleEndian<std::int16_t>(d + 3);
    p.orientation = d[5];
    p.printLength = qFromLittleEndian<std::uint16_t>(d + 6);
    p.gap = qFromLittleEndian<std::int16_t>(d + 8);
    return p;
}

// --- PrintObject -------------------------------------------------------------

PrintObject::PrintObject(std::uint16_t k)
    : kind(k)
{
    // A graphic object gets the fixed graphic placeholder text here; other kinds start with an
    // empty text.
    if (isGraphic())
        text = QString::fromLatin1(PrintText::kGraphicText);
}

void PrintObject::setPicture(const QImage &image)
{
    picture = image;
    // The object's size follows the picture, so a null image gives 0 x 0.
    width = image.width();
    height = image.height();
}

// --- PrintText ---------------------------------------------------------------

PrintText::PrintText() = default;
PrintText::~PrintText() = default;

// Delegates to move assignment; the members start default-constructed, so the assignment only
// overwrites them.
PrintText::PrintText(PrintText &&other) noexcept
{
    *this = std::move(other);
}

PrintText &PrintText::operator=(PrintText &&other) noexcept
{
    if (this != &other) {
        m_objects = std::move(other.m_objects);
        m_zOrder = std::move(other.m_zOrder);
        // The selected pointer stays valid because only the vectors' ownership moves, not the
        // objects; the source loses its selection.
        m_selected = std::exchange(other.m_selected, nullptr);
        m_parameters = other.m_parameters;
        m_checksum = other.m_checksum;
        m_reservedWord = other.m_reservedWord;
        m_filePath = std::move(other.m_filePath);
        m_fileLoad = other.m_fileLoad;
        m_mode = other.m_mode;
        m_viewMode = other.m_viewMode;
        // Clearing the source leaves it an empty print text that no longer lists the objects now
        // owned here.
        other.m_objects.clear();
        other.m_zOrder.clear();
    }
    return *this;
}

PrintText::PrintText(const PrintText &other)
{
    copyFrom(other);
}

PrintText &PrintText::operator=(const PrintText &other)
{
    if (this != &other) {
        // Copy first, then move in: if copying throws, this print text is left unchanged.
        PrintText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void PrintText::copyFrom(const PrintText &other)
{
    // Objects are copied deeply in list order, so index i here is the copy of index i in other;
    // the drawing order is rebuilt by looking up each pointer's index in other.
    m_objects.reserve(other.m_objects.size());
    for (const auto &o : other.m_objects)
        m_objects.push_back(std::make_unique<PrintObject>(*o));
    m_zOrder.clear();
    for (const PrintObject *o : other.m_zOrder)
        m_zOrder.push_back(m_objects[static_cast<size_t>(other.indexOf(o))].get());
    // other.selectedIndex() is -1 when nothing is selected and object(-1) answers nullptr, so no
    // selection carries over then.
    m_selected = object(other.selectedIndex());
    m_parameters = other.m_parameters;
    m_checksum = other.m_checksum;
    m_reservedWord = other.m_reservedWord;
    m_filePath = other.m_filePath;
    m_fileLoad = other.m_fileLoad;
    m_mode = other.m_mode;
    m_viewMode = other.m_viewMode;
}

void PrintText::clear()
{
    // The selection and drawing order are dropped before the owning list, so no pointer outlives
    // its object; m_mode and m_viewMode are kept.
    m_selected = nullptr;
    m_zOrder.clear();
    m_objects.clear();
    m_parameters = PrintParameters();
    m_checksum = 0;
    m_reservedWord = 0;
    m_filePath.clear();
    m_fileLoad = FileLoad::Loaded;
}

PrintObject *PrintText::object(int index) const
{
    if (index < 0 || index >= objectCount())
        return nullptr;
    return m_objects[static_cast<size_t>(index)].get();
}

int PrintText::indexOf(const PrintObject *o) const
{
    if (!o)
        return -1;
    // A linear search that only compares the pointer and never dereferences it, so a pointer from
    // another print text answers -1.
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].get() == o)
            return static_cast<int>(i);
    return -1;
}

int PrintText::dateObjectCount() const
{
    return static_cast<int>(std::count_if(m_objects.begin(), m_objects.end(),
                                          [](const auto &o) { return o->isDate(); }));
}

void PrintText::checkRoomFor(std::uint16_t kind) const
{
    // Checked before anything is created, so a throw leaves the print text unchanged; only the
    // date limit depends on kind.
    if (isFull())
        throw PrintTextError(QStringLiteral("a print text holds at most %1 objects").arg(kMaxObjects).toStdString());
    if (kind == kKindDate && dateObjectCount() >= kMaxDateObjects)
        throw PrintTextError("a print text holds at most one date object");
}

PrintObject *PrintText::appendObject(std::unique_ptr<PrintObject> o)
{
    // The object limit is checked again because the file reader calls this directly; the date
    // limit is not checked here.
    if (isFull())
        throw PrintTextError(QStringLiteral("a print text holds at most %1 objects").arg(kMaxObjects).toStdString());
    PrintObject *raw = o.get();
    m_objects.push_back(std::move(o));
    // New objects go to the end of m_zOrder, which runs back to front, so they are drawn in front.
    m_zOrder.push_back(raw);
    return raw;
}

PrintObject *PrintText::insertObject(std::uint16_t kind, int x, int y, const QString &defaultText)
{
    checkRoomFor(kind);
    auto o = std::make_unique<PrintObject>(kind);
    o->left = x;
    o->top = y;
    // isText is true for any kind other than graphic and date, so unknown kinds also get the
    // default text.
    if (o->isText())
        o->text = defaultText;
    if (o->isDate()) {
        // The date is worked out from today with the new object's defaults (change mode 0, offset
        // 0), stored as the start of that day and formatted into the text.
        const QDate day = printedDate(currentLocalDate(), o->changeMode, o->dateOffset);
        o->printedDate = day.startOfDay();
        o->text = formatDate(day, o->dateFormat);
    }
    return appendObject(std::move(o));
}

PrintObject *PrintText::insertRaster(const QImage &raster)
{
    checkRoomFor(kKindGraphic);
    auto o = std::make_unique<PrintObject>(kKindGraphic);
    o->setPicture(raster);
    return appendObject(std::move(o));
}

void PrintText::selectObject(PrintObject *o)
{
    // Only an object owned here can be selected; anything else, including nullptr, clears the
    // selection.
    m_selected = indexOf(o) >= 0 ? o : nullptr;
}

std::unique_ptr<PrintObject> PrintText::takeSelected()
{
    // The index is read before m_selected is cleared, since selectedIndex looks the pointer up.
    const int i = selectedIndex();
    m_selected = nullptr;
    if (i < 0)
        return nullptr;
    auto it = m_objects.begin() + i;
    // Ownership moves out before the erase, so the object survives its removal and the caller
    // decides when it is freed; std::erase then drops its pointer from the drawing order.
    std::unique_ptr<PrintObject> taken = std::move(*it);
    m_objects.erase(it);
    std::erase(m_zOrder, taken.get());
    return taken;
}

int PrintText::moveSelected(int dx, int dy)
{
    PrintObject *o = m_selected;
    if (!o)
        return -1;
    o->left += dx;
    o->top += dy;
    // At least five dots stay inside on the left: with width 100 and left -200 the left edge
    // becomes -95, putting the right edge at 5. The left edge is held at most at 499.
    if (o->left < 5 - o->width)
        o->left = 5 - o->width;
    else if (o->left > 499)
        o->left = 499;
    // Vertically the same holds at both ends: top at least 5 - height and at most 45, which leaves
    // five rows of the 50-dot area.
    if (o->top < 5 - o->height)
        o->top = 5 - o->height;
    else if (o->top > 45)
        o->top = 45;
    return 0;
}

// Integer division rounding down, also for negative numbers.
static int floorDiv(int a, int b)
{
    // C++ division truncates toward zero; with a remainder and differing signs one is taken off,
    // so -7 / 2 gives -4 instead of -3.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int PrintText::alignSelected(int horizontal, int vertical)
{
    PrintObject *o = m_selected;
    if (!o)
        return -1;
    const int length = m_parameters.printLength;
    switch (horizontal) {
    case kAlignStart: o->left = 0; break;
    // length * 6 is the middle of the print length in dots (half of 12 per mm); 42 mm and width
    // 101 give 252 - 50 = 202.
    case kAlignCentre: o->left = length * 6 - floorDiv(o->width, 2); break;
    // The right edge lands on the end of the print length: 42 mm gives 504 - width.
    case kAlignEnd: o->left = length * kDotsPerMm - o->width; break;
    // kAlignKeep and any unknown code leave the position unchanged.
    default: break;
    }
    switch (vertical) {
    case kAlignStart: o->top = 0; break;
    // 25 is half the 50-dot height, so height 21 gives 25 - 10 = 15.
    case kAlignCentre: o->top = 25 - floorDiv(o->height, 2); break;
    case kAlignEnd: o->top = kPrintAreaHeight - o->height; break;
    default: break;
    }
    return 0;
}

QString PrintText::selectedText() const
{
    return m_selected ? m_selected->text : QString::fromLatin1(kNoSelectionText);
}

int PrintText::setSelectedText(const QString &text)
{
    if (!m_selected)
        return -11;
    m_selected->text = text;
    return 0;
}

int PrintText::setSelectedFont(const FontSpec &font)
{
    if (!m_selected)
        return -11;
    m_selected->font = font;
    return 0;
}

int PrintText::setSelectedPicture(const QImage &picture)
{
    if (!m_selected)
        return -11;
    // Going through setPicture keeps width and height in step with the new picture.
    m_selected->setPicture(picture);
    return 0;
}

int PrintText::selectedPictureWidth() const
{
    return m_selected ? m_selected->width : -1;
}

int PrintText::selectedPictureHeight() const
{
    return m_selected ? m_selected->height : -1;
}

int PrintText::saveSelectedPicture(const QString &path) const
{
    if (!m_selected || m_selected->picture.isNull())
        return -1;
    // Bitmap files of 8 bits per pixel with a grey palette.
    QImage image = m_selected->picture.convertToFormat(QImage::Format_Grayscale8);
    // With a palette whose index i is grey level i, each grey byte is its own palette index, so
    // the bytes copy over unchanged.
    QImage indexed(image.size(), QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette << qRgb(i, i, i);
    indexed.setColorTable(palette);
    // Rows are copied one by one because scan lines can be padded; width bytes per row suffice
    // since both formats use one byte per dot.
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width(), indexed.scanLine(y));
    AtomicFile file(path);
    // Success needs open, save and commit all to succeed; the bitmap goes through AtomicFile and
    // is committed only after it was written.
    if (!file.open(QIODevice::WriteOnly) || !indexed.save(&file, "BMP") || !file.commit())
        return -1;
    return 0;
}

int PrintText::copySelectedPicture(QImage &image) const
{
    if (!m_selected)
        return -1;
    // copy() gives an image of its own, so later edits of the object's picture do not show in the
    // caller's image.
    image = m_selected->picture.copy();
    return 0;
}

int PrintText::selectedDateFormat() const
{
    return m_selected ? m_selected->dateFormat : 0;
}

int PrintText::selectedChangeMode() const
{
    return m_selected ? m_selected->changeMode : 0;
}

int PrintText::selectedDateOffset() const
{
    return m_selected ? m_selected->dateOffset : 0;
}

void PrintText::setSelectedDateFormat(std::uint8_t format)
{
    if (m_selected)
        m_selected->dateFormat = format;
}

void PrintText::setSelectedChangeMode(std::uint8_t mode)
{
    if (m_selected)
        m_selected->changeMode = mode;
}

void PrintText::setSelectedDateOffset(std::int8_t offset)
{
    if (m_selected)
        m_selected->dateOffset = offset;
}

void PrintText::bringToFront(PrintObject *o)
{
    // An object not in the drawing order is ignored; otherwise it moves to the end, which is drawn
    // last and shows in front.
    auto it = std::find(m_zOrder.begin(), m_zOrder.end(), o);
    if (it == m_zOrder.end())
        return;
    m_zOrder.erase(it);
    m_zOrder.push_back(o);
}

void PrintText::sendToBack(PrintObject *o)
{
    auto it = std::find(m_zOrder.begin(), m_zOrder.end(), o);
    if (it == m_zOrder.end())
        return;
    m_zOrder.erase(it);
    // Inserting at the start puts it behind all others; m_objects is not touched, so the file
    // order stays.
    m_zOrder.insert(m_zOrder.begin(), o);
}

void PrintText::setMode(int mode)
{
    m_selected = nullptr;
    m_mode = mode;
}

int PrintText::clickModeForFrameMode(int mode)
{
    // Frame modes 2, 3 and 8 share click mode 1, modes 4 to 7 map to 2 to 5, and every other value
    // gives 0.
    switch (mode) {
    case 2:
    case 3:
    case 8: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    case 7: return 5;
    default: return 0;
    }
}

} // namespace tamrix
