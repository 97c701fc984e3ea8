#pragma once
// The print-text file (".tmx", older ".tmo"): a 32-byte header and one record
// per object, little-endian and packed, with a CRC-16 over everything after
// the first two bytes.
//
// Layers:
//  - PrintTextFile: the buffer with its header and record reads and writes;
//  - StoredPrintText: a whole file decoded with every value as stored
//    (parseStoredPrintText, readStoredPrintText), and its conversion into a
//    PrintText (toPrintText);
//  - readPrintTextFile: the plain reader, values exactly as stored;
//  - loadPrintText / savePrintText: what the application uses (loading draws
//    text and date objects again with the fonts installed here).
#include "model/printtext.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <stdexcept>
#include <vector>

namespace tamrix {

inline constexpr std::uint16_t kPrintTextFileVersion = 0x0200;
inline constexpr int kPrintTextHeaderSize = 32;
inline constexpr int kPrintTextObjectRecordSize = 24;
inline constexpr int kPrintTextFontRecordSize = 8;

// Style codes of the font record.
inline constexpr std::uint8_t kStyleRegular = 0;
inline constexpr std::uint8_t kStyleItalic = 1;
inline constexpr std::uint8_t kStyleBold = 2;
inline constexpr std::uint8_t kStyleBoldItalic = 3;
inline constexpr std::uint8_t kStyleOther = 255;

// The message shown when a file of a newer version is refused.
inline const char *const kVersionNotSupportedMessage =
    "Version of File not supported!\n\n        A new version of 'Tamrix' is available.\n\n"
    "Please contact immediately Verlano AG.";

// Failure of the file layer. Errors 2 (cannot read), 5 (cannot write) and 6
// (checksum mismatch) carry their number; a newer version and a malformed
// file (records that claim more bytes than the file holds, a picture whose
// byte count is not W x H) are kinds of their own with number 0.
class PrintTextFileError : public std::runtime_error {
public:
    enum class Kind {
        CannotRead,
        CannotWrite,
        ChecksumMismatch,
        UnsupportedVersion,
        Malformed
    };

    PrintTextFileError(Kind kind, const QString &detail = QString(), std::uint16_t version = 0);

    Kind kind() const { return m_kind; }
    // 2, 5 or 6; 0 for an unsupported version or a malformed file.
    int number() const;
    // The version found in a refused file.
    std::uint16_t version() const { return m_version; }
    // One line: "cannot read (error 2)", "cannot write (error 5)",
    // "checksum mismatch (error 6)", "version 0x0201 not supported",
    // "malformed: <detail>".
    QString reason() const { return m_reason; }
    // A message that names the file and says why, for a person:
    // "G_02.tmx: checksum 0x1234 stored, 0x5678 computed: checksum mismatch
    // (error 6)". `path`
    // names the file when the error does not carry it.
    QString message(const QString &path) const;
    // Further detail (the path, the system's message), may be empty.
    QString detail() const { return m_detail; }

private:
    Kind m_kind;
    std::uint16_t m_version;
    QString m_reason;
    QString m_detail;
};

// Header, 32 bytes.
struct PrintTextHeader {
    std::uint16_t checksum = 0;                    // 0: CRC-16 of bytes 2 ... end
    std::uint16_t version = kPrintTextFileVersion; // 2
    std::uint8_t objectCount = 0;                  // 4
    std::uint16_t reservedWord = 0;                // 6
    std::uint8_t copies = 1;                       // 13
    std::uint16_t total = 42;                      // 14: total length, mm (instead of trail)
    std::int16_t lead = 0;                         // 16
    std::uint8_t orientation = 0;                  // 18
    std::uint16_t printLength = 42;                // 20
    std::int16_t gap = 10;                         // 22

    QByteArray encode() const;
    static PrintTextHeader decode(const char *bytes); // kPrintTextHeaderSize bytes

    // The parameters, trail worked out from the total length.
    PrintParameters parameters() const;
    void setParameters(const PrintParameters &p);
};

// Object record, 24 bytes.
struct PrintTextObjectRecord {
    std::uint16_t kind = 0;         // 0
    std::int16_t dateFormat = 0;    // 2: date objects
    std::int16_t left = 0;          // 4
    std::int16_t top = 0;           // 6
    std::uint16_t width = 0;        // 8: picture width W for graphics
    std::uint16_t height = 0;       // 10: picture height H for graphics
    std::uint8_t changeMode = 0;    // 12: date objects
    std::int8_t dateOffset = 0;     // 13: date objects, days
    std::uint8_t topMargin = 0;     // 14
    std::uint8_t bottomMargin = 0;  // 15
    std::uint16_t faceLength = 0;   // 16: face name bytes including the 0
    std::uint16_t textLength = 0;   // 18: text bytes including the 0
    std::uint32_t pictureBytes = 0; // 20: W x H for graphics

    QByteArray encode() const;
    static PrintTextObjectRecord decode(const char *bytes); // kPrintTextObjectRecordSize bytes
};

// Font record, 8 bytes.
struct PrintTextFontRecord {
    std::uint8_t charset = 1;
    std::uint8_t size = 20;
    std::uint8_t style = kStyleRegular;
    std::uint8_t reserved = 0;
    std::uint32_t color = 0; // 0x00BBGGRR

    QByteArray encode() const;
    static PrintTextFontRecord decode(const char *bytes); // kPrintTextFontRecordSize bytes

    // Date objects cannot be italic in the file: italic becomes code 255.
    static PrintTextFontRecord fromFont(const FontSpec &font, bool forDate);
    // Face name and the style as read (1 italic, 2 bold, 3 both, else regular).
    FontSpec toFont(const QString &face) const;
};

// Largest print-text file read (bytes): far beyond what the program writes
// (255 pictures of 500 x 500 dots fit), so that only a file made to exhaust
// memory is refused.
inline constexpr qint64 kMaxPrintTextFileSize = qint64(64) << 20;

// The buffer of one print-text file.
class PrintTextFile {
public:
    enum class Mode {
        Write,
        Read
    };

    // Write mode: an empty buffer. Read mode: the whole file is read (error 2
    // when it cannot be, is no regular file or is larger than
    // kMaxPrintTextFileSize), its checksum checked (error 6) and the read
    // position set to 0.
    PrintTextFile(const QString &path, Mode mode);
    // Read mode on bytes already in memory (checksum checked likewise).
    static PrintTextFile fromBytes(const QByteArray &bytes, const QString &name = QString());

    Mode mode() const { return m_mode; }
    const QByteArray &buffer() const { return m_buffer; }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_buffer.size() - m_pos; }

    // Write mode: the number of bytes written, or -1 in read mode.
    int writeHeader(const PrintTextHeader &header);
    int writeObjectRecord(const PrintTextObjectRecord &record);
    int writeFontRecord(const PrintTextFontRecord &record);
    int writeBytes(const QByteArray &bytes);

    // Read mode: the number of bytes read, or -1 in write mode or when the
    // buffer holds fewer bytes (nothing is read then).
    int readHeader(PrintTextHeader &header);
    int readObjectRecord(PrintTextObjectRecord &record);
    int readFontRecord(PrintTextFontRecord &record);
    qsizetype readBytes(QByteArray &bytes, qsizetype count);

    // Write mode: puts version 0x0200 and the checksum into the buffer and
    // replaces the file atomically (error 5 when it cannot be written);
    // answers the checksum. Read mode: nothing, answers 0.
    std::uint16_t commit();
    // Write mode: fills in version and checksum without writing a file.
    std::uint16_t finish();

private:
    PrintTextFile(Mode mode, QString path)
        : m_path(std::move(path))
        , m_mode(mode)
    {
    }
    void checkChecksum();

    QString m_path;
    Mode m_mode;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

// One object as stored: the record and the data that follow it.
struct StoredObject {
    PrintTextObjectRecord record;
    std::optional<PrintTextFontRecord> font; // text and date objects
    QByteArray face;                         // face name bytes, without the 0
    QByteArray text;                         // text bytes, without the 0 (text objects)
    QByteArray picture;                      // W x H bytes (graphic objects)
};

// A whole print-text file as stored.
struct StoredPrintText {
    PrintTextHeader header;
    std::vector<StoredObject> objects;
    qsizetype size = 0; // bytes in the file
};

// Decodes a print-text file. Throws PrintTextFileError: 6 checksum mismatch,
// unsupported version (above 0x0200), malformed.
StoredPrintText parseStoredPrintText(const QByteArray &bytes);
// Reads and decodes a file; error 2 when it cannot be read.
StoredPrintText readStoredPrintText(const QString &path);
// The print text with every value as stored (sizes and margins from the
// file; the checksum is the stored one). The file path is left empty.
PrintText toPrintText(const StoredPrintText &file);

// Plain reader: readStoredPrintText + toPrintText + checkDrawable.
PrintText readPrintTextFile(const QString &path);
// What a print text of a file must be beyond its form: no text object too
// large to draw, and text objects that together do not take too long to
// draw. Throws a malformed PrintTextFileError naming `path` otherwise.
void checkDrawable(const PrintText &text, const QString &path);

// The file bytes of a print text, version and checksum filled in. Throws
// PrintTextFileError (error 5) for a print text the format cannot hold.
QByteArray printTextFileBytes(const PrintText &text);

// Saves a print text (the file is replaced atomically) and gives it the
// checksum of the written file, which is also answered. Error 5 when the
// file cannot be written. The print text's file path is not changed.
std::uint16_t savePrintText(PrintText &text, const QString &path);

// Loads a print-text file into a print text for the application: answers
// false and leaves the print text as it was when the file does not exist.
// Otherwise the print text is cleared (its file path kept), filled from the
// file and its text and date objects drawn again (redrawAfterLoad). Throws
// PrintTextFileError (2, 6, unsupported version, malformed); the print text is
// unchanged then.
bool loadPrintText(PrintText &text, const QString &path);

} // namespace tamrix
