#pragma once
// The print text: up to 255 objects (texts, one date, graphics) in a print
// area 50 dots high, and the six print parameters. Pure data: the on-screen
// print frame and its object widgets are built on top of these classes.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tamrix {

// Units: one dot is one screen pixel and one printer column; 12 dots per mm.
inline constexpr int kDotsPerMm = 12;
inline constexpr int kPrintAreaHeight = 50;  // dots
inline constexpr int kMaxPrintLengthMm = 42; // 504 dots
inline constexpr int kMaxObjects = 255;      // the object count is stored in 8 bits
inline constexpr int kMaxDateObjects = 1;
// Most dots the pictures of one print text cover together: as many as 255
// objects each as large as the print area. A picture beyond that prints
// nothing more and only costs memory, so a file that holds one is refused
// before its pictures are decoded (as are picture files of more dots).
inline constexpr qint64 kMaxGraphicDots = qint64(kMaxObjects) * kMaxPrintLengthMm * kDotsPerMm * kPrintAreaHeight;

// Object kinds. Any kind other than graphic and date is a text object.
inline constexpr std::uint16_t kKindText = 1000;
inline constexpr std::uint16_t kKindGraphic = 2000;
inline constexpr std::uint16_t kKindDate = 3000;

// The print parameters: a fixed ten-byte record (in field order, packed,
// little-endian), copied as a whole between print texts.
struct PrintParameters {
    std::uint8_t copies = 1;        // copies of the print length, 1 ... 50
    std::int16_t trail = 0;         // trail after the last copy, mm
    std::int16_t lead = 0;          // lead before the first copy, mm
    std::uint8_t orientation = 0;   // 0 = 0 degrees, 1 = 180 degrees
    std::uint16_t printLength = 42; // print length of one copy, mm, 1 ... 42
    std::int16_t gap = 10;          // gap between two copies, mm

    static constexpr int kRecordSize = 10;

    // Total length in mm: copies * printLength + lead
    // + (copies - 1) * gap + trail, in 16-bit arithmetic.
    std::uint16_t total() const;
    // Total length in printer columns (12 per mm, one copy at most 500), as
    // the printer counts it, without 16-bit wrap-around.
    int totalColumns() const;
    // The printer counts a print text's columns in 16 bits.
    static constexpr int kMaxTotalColumns = 0xFFFF;
    // Why the printer cannot take this total length (with the length in the
    // message), or an empty string.
    QString totalLengthRefusal() const;
    // trail worked out back from a total length (16-bit arithmetic), as
    // the print-text file stores the total instead of trail.
    std::int16_t trailForTotal(std::uint16_t total) const;

    QByteArray toRecord() const;                                 // 10 bytes
    static PrintParameters fromRecord(const QByteArray &record); // needs 10 bytes

    friend bool operator==(const PrintParameters &, const PrintParameters &) = default;
};

// Font of a text or date object. The style holds bold and italic only.
struct FontSpec {
    QString face = QStringLiteral("Arial");
    int size = 20;            // points
    std::uint8_t charset = 1; // 1 = the system default character set
    bool bold = false;
    bool italic = false;
    QRgb color = qRgb(0, 0, 0);

    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

// One object of a print text.
class PrintObject {
public:
    explicit PrintObject(std::uint16_t kind = kKindText);

    std::uint16_t kind = kKindText; // 1000 text, 2000 graphic, 3000 date, other = text
    int left = 0;                   // dots; may be negative
    int top = 0;
    int width = 0; // size of the picture
    int height = 0;
    int topMargin = 0;    // blank rows above the ink, cut off when drawing
    int bottomMargin = 0; // blank rows below the ink
    QString text;         // text: its text; date: the date text; graphic: "[Grafik]"
    FontSpec font;        // text and date objects
    // What is shown and printed; white is transparent. Pictures read from a
    // file are Format_Grayscale8 (0 black, 255 white); any format can be set.
    QImage picture;

    // Date values (date objects only).
    std::uint8_t dateFormat = 2; // 1, 2, 3, 4, 11, 12, 13, 21, 22
    std::uint8_t changeMode = 0; // 0 ... 10
    std::int8_t dateOffset = 0;  // days, -28 ... +28
    QDateTime printedDate;       // the date last worked out for the date text

    bool isGraphic() const { return kind == kKindGraphic; }
    bool isDate() const { return kind == kKindDate; }
    bool isText() const { return !isGraphic() && !isDate(); }

    // Replaces the picture; the object takes its width and height.
    void setPicture(const QImage &image);
};

// Raised by print-text operations that would break its limits.
class PrintTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A print text: objects in list order (the order of its file), the selected
// object, the parameters, and what its file gave it.
class PrintText {
public:
    static constexpr const char *kGraphicText = "[Grafik]";
    static constexpr const char *kDefaultObjectText = "[Text Objekt]";
    static constexpr const char *kNoSelectionText = "error 1";

    PrintText();
    ~PrintText();
    PrintText(const PrintText &other); // deep copy, selection kept by position
    PrintText &operator=(const PrintText &other);
    PrintText(PrintText &&) noexcept;
    PrintText &operator=(PrintText &&) noexcept;

    // Frees all objects; selection none, checksum and reserved word 0, file
    // path empty, parameters back to their defaults.
    void clear();

    // --- objects -----------------------------------------------------------
    const std::vector<std::unique_ptr<PrintObject>> &objects() const { return m_objects; }
    int objectCount() const { return static_cast<int>(m_objects.size()); }
    PrintObject *object(int index) const;         // nullptr when out of range
    int indexOf(const PrintObject *object) const; // -1 when not in the list
    int dateObjectCount() const;
    bool isFull() const { return objectCount() >= kMaxObjects; }

    // Creates an object of the kind with the defaults, appends it and places
    // its top-left corner at (x, y). A text object gets `defaultText` (the
    // edit frame's "[Text Objekt]"), a graphic object "[Grafik]" and an empty
    // picture, a date object format 2, change mode 0, offset 0 and today's
    // date text. Pictures are drawn by the caller. Throws PrintTextError for a 256th
    // object or a second date object; nothing is added then.
    PrintObject *insertObject(std::uint16_t kind, int x, int y,
                              const QString &defaultText = QString::fromLatin1(kDefaultObjectText));
    // Creates a graphic object at (0, 0) from a printer raster (500 x 50) and
    // appends it. Throws PrintTextError when the print text is full.
    PrintObject *insertRaster(const QImage &raster);
    // Appends an object as it is (used by the file reader). Throws
    // PrintTextError for a 256th object.
    PrintObject *appendObject(std::unique_ptr<PrintObject> object);

    // --- selection ---------------------------------------------------------
    PrintObject *selected() const { return m_selected; }
    int selectedIndex() const { return indexOf(m_selected); }
    void selectObject(PrintObject *object); // ignored for objects of other print texts
    void clearSelection() { m_selected = nullptr; }

    // Takes the selected object out of the list and hands it to the caller,
    // who frees it (later, when asked from the object's own click handler).
    // Nothing is selected afterwards; nullptr when none was selected.
    std::unique_ptr<PrintObject> takeSelected();
    void deleteSelected() { takeSelected(); }

    // Moves the selected object by (dx, dy) and clamps it so that five dots
    // stay inside the area on the left and vertically, and its left edge
    // never goes beyond 499. Answers 0, or -1 when nothing is selected.
    int moveSelected(int dx, int dy);

    // Align codes.
    static constexpr int kAlignKeep = 10;
    static constexpr int kAlignStart = 20;
    static constexpr int kAlignCentre = 30;
    static constexpr int kAlignEnd = 40;
    // Aligns the selected object in the print length (no clamping). Answers
    // 0, or -1 when nothing is selected.
    int alignSelected(int horizontal, int vertical);

    // The selected object's text, or "error 1" when none is selected.
    QString selectedText() const;
    // 0, or -11 when none is selected. The caller draws the object again.
    int setSelectedText(const QString &text);
    // 0, or -11 when none is selected. Whether a font fits a date object is
    // measured by the caller before; the caller draws the object again.
    int setSelectedFont(const FontSpec &font);
    // 0, or -11 when none is selected. The object takes the picture's size.
    int setSelectedPicture(const QImage &picture);
    int selectedPictureWidth() const;  // -1 when none is selected
    int selectedPictureHeight() const; // -1 when none is selected
    // Saves the selected object's picture as a bitmap file: 0, or -1 when
    // none is selected or the file cannot be written.
    int saveSelectedPicture(const QString &path) const;
    // Gives `image` the selected object's size and picture: 0, or -1 when
    // none is selected.
    int copySelectedPicture(QImage &image) const;

    // Date values of the selected object; reading answers 0 and setting does
    // nothing when none is selected. The caller works out the date text anew.
    int selectedDateFormat() const;
    int selectedChangeMode() const;
    int selectedDateOffset() const;
    void setSelectedDateFormat(std::uint8_t format);
    void setSelectedChangeMode(std::uint8_t mode);
    void setSelectedDateOffset(std::int8_t offset);

    // --- z-order (front = drawn last) ---------------------------------------
    // The drawing order starts as the list order (also after loading); the
    // list order itself, which is the file order, never changes with it.
    std::vector<PrintObject *> zOrder() const { return m_zOrder; }
    void bringToFront(PrintObject *object);
    void sendToBack(PrintObject *object);

    // --- frame mode ----------------------------------------------------------
    // Frame mode 0 ... 8 of the print frame showing this print text. Setting
    // it clears the selection.
    int mode() const { return m_mode; }
    void setMode(int mode);
    // Click mode that every object gets in a frame mode (0 ... 5).
    static int clickModeForFrameMode(int mode);
    int viewMode() const { return m_viewMode; } // 0, 1, 2: overlay shown
    void setViewMode(int mode) { m_viewMode = mode; }

    // --- parameters and file values -----------------------------------------
    const PrintParameters &parameters() const { return m_parameters; }
    void setParameters(const PrintParameters &p) { m_parameters = p; }

    // checksum of the print text's file at its last load or save; 0 after clear.
    std::uint16_t checksum() const { return m_checksum; }
    void setChecksum(std::uint16_t checksum) { m_checksum = checksum; }
    // Carried unchanged from the file it was loaded from into every save.
    std::uint16_t reservedWord() const { return m_reservedWord; }
    void setReservedWord(std::uint16_t word) { m_reservedWord = word; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }

    // Whether this print text stands empty for a file of its group that did
    // not load; sending it would put an empty print text into a slot in
    // place of the file's. clear(), loading a file and saving the group
    // (saveGroup) reset it; other saves are copies through a file.
    enum class FileLoad {
        Loaded,       // loaded, or never read from a file
        Missing,      // the file is not there
        NewerVersion, // the file is of a newer version
        Unreadable,   // the file cannot be read or is damaged
        NotReached,   // an earlier print text of the group stopped the loading
    };
    FileLoad fileLoad() const { return m_fileLoad; }
    void setFileLoad(FileLoad load) { m_fileLoad = load; }

private:
    void checkRoomFor(std::uint16_t kind) const;
    void copyFrom(const PrintText &other);

    std::vector<std::unique_ptr<PrintObject>> m_objects;
    std::vector<PrintObject *> m_zOrder; // back to front
    PrintObject *m_selected = nullptr;
    PrintParameters m_parameters;
    std::uint16_t m_checksum = 0;
    std::uint16_t m_reservedWord = 0;
    QString m_filePath;
    FileLoad m_fileLoad = FileLoad::Loaded;
    int m_mode = 0;
    int m_viewMode = 0;
};

} // namespace tamrix
