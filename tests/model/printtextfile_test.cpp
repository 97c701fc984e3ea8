/*
 * Checks the binary print-text file. It is a 32-byte header whose first two bytes are a crc16 over
 * everything after them, then for each object a 24-byte record. Drawn objects follow the record
 * with an 8-byte font record and zero-terminated Windows-1252 strings, while a graphic follows it
 * with one byte per pixel. printTextFileBytes builds the bytes, parseStoredPrintText checks
 * checksum, version and lengths and throws PrintTextFileError, and toPrintText turns the result
 * into a PrintText; savePrintText, readPrintTextFile and loadPrintText apply these to files. The
 * helpers recompute the checksum after a deliberate change, so that later checks are reached, and
 * report the error kind of a parse.
 */
#include "base/ansicodec.h"
#include "base/crc16.h"
#include "model/printtextfile.h"

#include "testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

// Puts a fresh checksum over a file that a test has changed on purpose.
QByteArray withChecksum(QByteArray bytes)
{
    // The checksum is stored little-endian in the first two bytes and covers every byte after
    // them. It is therefore computed from offset 2 to the end and written back over those two
    // bytes.
    const auto *rest = reinterpret_cast<const std::uint8_t *>(bytes.constData()) + 2;
    qToLittleEndian<std::uint16_t>(crc16({rest, static_cast<size_t>(bytes.size() - 2)}),
                                   reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

PrintTextFileError::Kind parseErrorKind(const QByteArray &bytes)
{
    try {
        parseStoredPrintText(bytes);
    } catch (const PrintTextFileError &e) {
        return e.kind();
    }
    // Records a test failure when the bytes parse without error, then returns CannotRead so that
    // the caller's comparison fails too.
    ADD_FAILURE() << "no error for " << bytes.toHex().constData();
    return PrintTextFileError::Kind::CannotRead;
}

// A print text with one object of every kind.
PrintText sample()
{
    PrintText t;
    // Every parameter differs from its default, so a field lost on the way shows up in the round
    // trip.
    t.setParameters(PrintParameters{.copies = 3, .trail = 7, .lead = 10, .orientation = 1, .printLength = 20, .gap = 5});
    t.setReservedWord(0xBEEF);
    // The umlauts, ß and € are all in the code page, so this text survives storage.
    PrintObject *text = t.insertObject(kKindText, -4, 7, QStringLiteral("Größe 5 € ÄÖÜ"));
    text->width = 120;
    text->height = 30;
    text->topMargin = 3;
    text->bottomMargin = 4;
    // Every font field, including the colour, is set away from its default so the round trip
    // compares each one.
    text->font = FontSpec{QStringLiteral("Times New Roman"), 14, 0, true, true, qRgb(0x11, 0x22, 0x33)};
    PrintObject *graphic = t.insertObject(kKindGraphic, 5, -2);
    QImage picture(4, 2, QImage::Format_Grayscale8);
    picture.fill(255);
    // Two black dots at opposite corners, with 255 elsewhere for white.
    picture.scanLine(0)[0] = 0;
    picture.scanLine(1)[3] = 0;
    graphic->setPicture(picture);
    PrintObject *date = t.insertObject(kKindDate, 300, 10);
    date->dateFormat = 21;
    date->changeMode = 4;
    date->dateOffset = -28;
    date->width = 90;
    date->height = 25;
    // Bold alone survives storage for a date; the tests below show what happens when italic is
    // added.
    date->font.bold = true;
    return t;
}

} // namespace

TEST(StoredPrintText, ClearedPrintTextIs32ExactBytes)
{
    const QByteArray expected = QByteArray::fromHex(
        "67160002000000000000000000012a00000000002a000a000000000000000000");
    // A cleared print text is the header alone: 32 bytes with object count 0 and the default
    // parameters.
    EXPECT_EQ(printTextFileBytes(PrintText()), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("leer.tmx"));
    PrintText t;
    // savePrintText answers the checksum it wrote and stores it in the text, but does not set the
    // text's file path.
    EXPECT_EQ(savePrintText(t, path), 0x1667);
    EXPECT_EQ(t.checksum(), 0x1667);
    EXPECT_TRUE(t.filePath().isEmpty());
    EXPECT_EQ(testutil::readFile(path), expected);

    const PrintText back = readPrintTextFile(path);
    EXPECT_EQ(back.parameters(), PrintParameters());
    EXPECT_EQ(back.objectCount(), 0);
    EXPECT_EQ(back.checksum(), 0x1667);
}

TEST(StoredPrintText, TextRecordOfABInArial)
{
    PrintText t;
    PrintObject *o = t.insertObject(kKindText, 0, 0, QStringLiteral("AB"));
    o->width = 25;
    o->height = 23;
    // Object data follows straight after the header: the 24-byte record, the 8-byte font record,
    // then the face and the text as zero-terminated strings.
    const QByteArray bytes = printTextFileBytes(t);
    const QByteArray object = bytes.mid(kPrintTextHeaderSize);
    const QByteArray expected = QByteArray::fromHex("e803"
                                                    "0000"
                                                    "0000"
                                                    "0000"
                                                    "1900"
                                                    "1700"
                                                    "00000000"
                                                    "0600"
                                                    "0300"
                                                    "00000000")
                                + QByteArray::fromHex("0114000000000000") + QByteArray("Arial\0AB\0", 9);
    EXPECT_EQ(object, expected);
    EXPECT_EQ(bytes[4], 1); // object count
}

TEST(StoredPrintText, GraphicOf10x3)
{
    PrintText t;
    QImage white(10, 3, QImage::Format_Grayscale8);
    white.fill(255);
    t.insertObject(kKindGraphic, 2, 3)->setPicture(white);
    const QByteArray object = printTextFileBytes(t).mid(kPrintTextHeaderSize);
    // A graphic has no font record or strings, just the 24 record bytes followed by W × H = 30
    // picture bytes.
    ASSERT_EQ(object.size(), 24 + 30);
    EXPECT_EQ(object.left(24), QByteArray::fromHex("d007"
                                                   "0000"
                                                   "0200"
                                                   "0300"
                                                   "0a00"
                                                   "0300"
                                                   "00000000"
                                                   "0000"
                                                   "0000"
                                                   "1e000000"));
    // An all-white picture is stored as 0xFF for every pixel.
    EXPECT_EQ(object.mid(24), QByteArray(30, char(0xFF)));
}

TEST(StoredPrintText, PictureBytesFromAnyImageFormat)
{
    // Black is a printed dot: index 0 of an indexed picture, otherwise an
    // opaque black pixel. Everything else is white (255).
    QImage indexed(3, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    indexed.setPixel(2, 0, 2);
    QImage argb(3, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(0, 0, 0, 255));
    argb.setPixel(1, 0, qRgba(0, 0, 0, 0)); // transparent
    argb.setPixel(2, 0, qRgba(1, 0, 0, 255));
    // Index 2 is also black in the colour table but is stored white, as are the transparent pixel
    // and the almost-black one, so only exact matches count as a dot.
    for (const auto &[image, want] : {std::pair{indexed, QByteArray::fromHex("00ffff")},
                                      std::pair{argb, QByteArray::fromHex("00ffff")}}) {
        PrintText t;
        t.insertObject(kKindGraphic, 0, 0)->setPicture(image);
        EXPECT_EQ(printTextFileBytes(t).mid(kPrintTextHeaderSize + 24), want);
    }
}

TEST(StoredPrintText, DateRecordAndItalicDate)
{
    PrintText t;
    PrintObject *d = t.insertObject(kKindDate, 1, 2);
    d->dateOffset = -5;
    d->dateFormat = 13;
    d->changeMode = 10;
    d->font.bold = true;
    d->font.italic = true;
    const QByteArray bytes = printTextFileBytes(t);
    const QByteArray record = bytes.mid(kPrintTextHeaderSize, 24);
    // The offset −5 is stored as one signed byte, 0xFB in two's complement.
    EXPECT_EQ(static_cast<uchar>(record[13]), 0xFB);
    EXPECT_EQ(record[2], 13);
    EXPECT_EQ(record[12], 10);
    EXPECT_EQ(record[16], 6);                                                 // "Arial" + 0
    EXPECT_EQ(record[18], 0);                                                 // a date stores no text
    EXPECT_EQ(static_cast<uchar>(bytes[kPrintTextHeaderSize + 24 + 2]), 255); // style "other"
    // The size is header, record, font record and the six-byte face name, since a date stores no
    // text string.
    EXPECT_EQ(bytes.size(), kPrintTextHeaderSize + 24 + 8 + 6);

    const PrintText back = toPrintText(parseStoredPrintText(bytes));
    const PrintObject *r = back.object(0);
    EXPECT_EQ(r->dateOffset, -5);
    // A date stored both bold and italic, with style byte 255, comes back neither bold nor italic.
    EXPECT_FALSE(r->font.bold);
    EXPECT_FALSE(r->font.italic);

    // Italic alone, too; a text object keeps its italic.
    d->font.bold = false;
    // Italic alone is lost for a date as well.
    EXPECT_FALSE(toPrintText(parseStoredPrintText(printTextFileBytes(t))).object(0)->font.italic);
    d->kind = kKindText;
    d->font.bold = true;
    const FontSpec textFont = toPrintText(parseStoredPrintText(printTextFileBytes(t))).object(0)->font;
    // A text object with the same font keeps both bold and italic.
    EXPECT_TRUE(textFont.italic);
    EXPECT_TRUE(textFont.bold);
}

TEST(StoredPrintText, RoundTripKeepsEveryStoredValue)
{
    const PrintText t = sample();
    const QByteArray bytes = printTextFileBytes(t);
    const PrintText back = toPrintText(parseStoredPrintText(bytes));

    EXPECT_EQ(back.parameters(), t.parameters()); // trail 7 from the total 87
    // Offset 14 holds the 16-bit total rather than the trail. Reading derives the trail back from
    // the total, so the parameters compare equal.
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(bytes.constData() + 14), 87);
    EXPECT_EQ(back.reservedWord(), 0xBEEF);
    EXPECT_EQ(back.checksum(), qFromLittleEndian<std::uint16_t>(bytes.constData()));
    ASSERT_EQ(back.objectCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const PrintObject &a = *t.object(i);
        const PrintObject &b = *back.object(i);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.left, a.left);
        EXPECT_EQ(b.top, a.top);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.topMargin, a.topMargin);
        EXPECT_EQ(b.bottomMargin, a.bottomMargin);
    }
    EXPECT_EQ(back.object(0)->text, QStringLiteral("Größe 5 € ÄÖÜ"));
    EXPECT_EQ(back.object(0)->font, t.object(0)->font);
    // The picture read back is converted to grayscale before it is compared with the original.
    EXPECT_EQ(back.object(1)->picture.convertToFormat(QImage::Format_Grayscale8),
              t.object(1)->picture);
    EXPECT_EQ(back.object(2)->dateFormat, 21);
    EXPECT_EQ(back.object(2)->changeMode, 4);
    EXPECT_EQ(back.object(2)->dateOffset, -28);
    EXPECT_EQ(back.object(2)->font, t.object(2)->font);
    // Same content, same file, same checksum.
    EXPECT_EQ(printTextFileBytes(back), bytes);
}

TEST(StoredPrintText, TextsAreWindows1252)
{
    PrintText t;
    t.insertObject(kKindText, 0, 0, QStringLiteral("€äß\u4e00"))->font.face = QStringLiteral("Zürich");
    const QByteArray bytes = printTextFileBytes(t);
    // The face and the text each end with a zero. € becomes a single byte, and a character outside
    // the code page is written as '?'.
    EXPECT_TRUE(bytes.endsWith(QByteArray("Z\xfcrich\0\x80\xe4\xdf?\0", 12)));

    // Bytes the code page leaves undefined survive a round trip.
    const QByteArray odd("\x81\x8d\x8f\x90\x9d", 5);
    // Bytes that the code page leaves undefined map to characters and back again, so they are not
    // lost.
    EXPECT_EQ(toAnsi(fromAnsi(odd)), odd);
    EXPECT_EQ(fromAnsi(QByteArray("A\x80Z")), QStringLiteral("A€Z"));
}

TEST(StoredPrintText, Versions)
{
    QByteArray old = printTextFileBytes(sample());
    // Bytes 2 and 3 hold the version, little-endian. The older 0x0100 is still read.
    old[2] = 0x00;
    old[3] = 0x01; // 0x0100
    // withChecksum is needed because a changed version would otherwise fail the checksum first.
    EXPECT_EQ(toPrintText(parseStoredPrintText(withChecksum(old))).objectCount(), 3);

    QByteArray newer = old;
    newer[2] = 0x01;
    newer[3] = 0x02; // 0x0201
    try {
        parseStoredPrintText(withChecksum(newer));
        FAIL() << "version 0x0201 was read";
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.kind(), PrintTextFileError::Kind::UnsupportedVersion);
        EXPECT_EQ(e.version(), 0x0201);
        EXPECT_EQ(e.reason(), QStringLiteral("version 0x0201 not supported"));
        EXPECT_EQ(e.number(), 0);
    }
}

TEST(StoredPrintText, EveryChangedByteIsAChecksumError)
{
    const QByteArray good = printTextFileBytes(sample());
    // Flips one bit in each byte in turn, the checksum bytes included. Every change must be caught
    // as error 6.
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        try {
            parseStoredPrintText(bad);
            ADD_FAILURE() << "byte " << i << " changed, file read";
        } catch (const PrintTextFileError &e) {
            EXPECT_EQ(e.number(), 6) << "byte " << i;
            EXPECT_EQ(e.reason(), QStringLiteral("checksum mismatch (error 6)"));
        }
    }
}

TEST(StoredPrintText, MalformedFilesAreRejected)
{
    const QByteArray good = printTextFileBytes(sample());
    // Every shortened file (with a matching checksum) claims more than it holds.
    for (qsizetype n = 2; n < good.size(); ++n)
        EXPECT_EQ(parseErrorKind(withChecksum(good.left(n))), PrintTextFileError::Kind::Malformed) << n;
    // Empty and one-byte inputs are too short to hold the checksum itself.
    EXPECT_EQ(parseErrorKind(QByteArray()), PrintTextFileError::Kind::Malformed);
    EXPECT_EQ(parseErrorKind(QByteArray(1, 'x')), PrintTextFileError::Kind::Malformed);

    // More objects claimed than there are.
    QByteArray more = good;
    // The header claims 4 objects while only 3 are stored, so the parser runs out of bytes at the
    // fourth.
    more[4] = 4;
    EXPECT_EQ(parseErrorKind(withChecksum(more)), PrintTextFileError::Kind::Malformed);

    // A graphic whose byte count is not W x H.
    PrintText t;
    QImage pic(10, 3, QImage::Format_Grayscale8);
    pic.fill(255);
    t.insertObject(kKindGraphic, 0, 0)->setPicture(pic);
    QByteArray graphic = printTextFileBytes(t);
    // Offset 20 of a graphic record holds the picture byte count: 29 against 10 × 3 = 30.
    qToLittleEndian<std::uint32_t>(29, reinterpret_cast<uchar *>(graphic.data()) + kPrintTextHeaderSize + 20);
    EXPECT_EQ(parseErrorKind(withChecksum(graphic)), PrintTextFileError::Kind::Malformed);
    // A graphic that claims a huge picture is refused before anything is allocated.
    qToLittleEndian<std::uint16_t>(0xFFFF, reinterpret_cast<uchar *>(graphic.data()) + kPrintTextHeaderSize + 8);
    // Offsets 8 and 10 hold the width and height, and 65535 × 65535 = 0xFFFE0001. The byte count
    // therefore agrees with W × H, and only the missing bytes can cause the refusal.
    qToLittleEndian<std::uint16_t>(0xFFFF, reinterpret_cast<uchar *>(graphic.data()) + kPrintTextHeaderSize + 10);
    qToLittleEndian<std::uint32_t>(0xFFFE0001u, reinterpret_cast<uchar *>(graphic.data()) + kPrintTextHeaderSize + 20);
    EXPECT_EQ(parseErrorKind(withChecksum(graphic)), PrintTextFileError::Kind::Malformed);

    // Bytes after the last record are not read and do no harm.
    EXPECT_EQ(toPrintText(parseStoredPrintText(withChecksum(good + "tail"))).objectCount(), 3);
}

TEST(StoredPrintText, StringsEndAtTheirFirstZero)
{
    PrintText t;
    t.insertObject(kKindText, 0, 0, QStringLiteral("AB"));
    QByteArray bytes = printTextFileBytes(t);
    // Overwrites the B with a zero, and the text ends at the first zero.
    bytes[bytes.size() - 2] = '\0'; // "A\0\0"
    EXPECT_EQ(toPrintText(parseStoredPrintText(withChecksum(bytes))).object(0)->text, QStringLiteral("A"));
}

TEST(StoredPrintText, ReadAndWriteErrorsCarryTheirNumber)
{
    QTemporaryDir dir;
    try {
        // A missing file and a directory both give error 2.
        readPrintTextFile(dir.filePath(QStringLiteral("missing.tmx")));
        FAIL();
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.number(), 2);
        EXPECT_EQ(e.reason(), QStringLiteral("cannot read (error 2)"));
    }
    try {
        readPrintTextFile(dir.path());
        FAIL();
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.number(), 2);
    }

    PrintText t = sample();
    t.setChecksum(0x4242);
    try {
        // A failed save throws with number 5 and leaves the text's checksum unchanged.
        savePrintText(t, dir.filePath(QStringLiteral("no/such/folder/x.tmx")));
        FAIL();
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.number(), 5);
    }
    EXPECT_EQ(t.checksum(), 0x4242);
}

TEST(StoredPrintText, SaveReplacesTheFileAndLoadKeepsThePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tmx"));
    PrintText first = sample();
    savePrintText(first, path);
    PrintText cleared;
    // Saving over the file replaces it completely, leaving 32 bytes, and no other file is left in
    // the folder.
    savePrintText(cleared, path);
    EXPECT_EQ(testutil::readFile(path).size(), 32);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.tmx")});

    PrintText target;
    target.setFilePath(QStringLiteral("kept.tmx"));
    // A failed load answers false and leaves the target as it was.
    EXPECT_FALSE(loadPrintText(target, dir.filePath(QStringLiteral("missing.tmx"))));
    EXPECT_EQ(target.objectCount(), 0);

    savePrintText(first, path);
    ASSERT_TRUE(loadPrintText(target, path));
    EXPECT_EQ(target.objectCount(), 3);
    EXPECT_EQ(target.checksum(), first.checksum());
    // Loading takes the objects and checksum but keeps the target's own file path.
    EXPECT_EQ(target.filePath(), QStringLiteral("kept.tmx"));

    // A damaged file leaves the print text as it was.
    QByteArray bytes = testutil::readFile(path);
    // Byte 40 lies inside the first object record. The checksum catches the change and the load
    // throws without touching the target.
    bytes[40] = static_cast<char>(bytes[40] + 1);
    testutil::writeFile(path, bytes);
    EXPECT_THROW(loadPrintText(target, path), PrintTextFileError);
    EXPECT_EQ(target.objectCount(), 3);
}

TEST(PrintTextFileAccess, BufferOperationsAnswerMinusOneInTheWrongMode)
{
    // In write mode, reading answers -1, and each write answers the number of bytes it adds: 32
    // for the header, 24 for an object record and 8 for a font record.
    PrintTextFile writer(QString(), PrintTextFile::Mode::Write);
    PrintTextHeader h;
    EXPECT_EQ(writer.readHeader(h), -1);
    EXPECT_EQ(writer.writeHeader(h), 32);
    EXPECT_EQ(writer.writeObjectRecord(PrintTextObjectRecord()), 24);
    EXPECT_EQ(writer.writeFontRecord(PrintTextFontRecord()), 8);

    PrintTextFile reader = PrintTextFile::fromBytes(printTextFileBytes(PrintText()));
    EXPECT_EQ(reader.writeHeader(h), -1);
    // commit on a reader answers 0.
    EXPECT_EQ(reader.commit(), 0);
    PrintTextObjectRecord r;
    EXPECT_EQ(reader.readHeader(h), 32);
    EXPECT_EQ(h.checksum, 0x1667); // the header read includes checksum and version
    EXPECT_EQ(h.version, 0x0200);
    // The cleared file is the header alone, so no object record is left to read.
    EXPECT_EQ(reader.readObjectRecord(r), -1); // nothing left
    QByteArray bytes;
    EXPECT_EQ(reader.readBytes(bytes, 1), -1);
    // Asking for more bytes than remain answers -1, and asking for none answers 0.
    EXPECT_EQ(reader.readBytes(bytes, 0), 0);
}
