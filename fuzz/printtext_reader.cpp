// Fuzz target for the print-text file reader: any bytes either decode or are
// refused with a PrintTextFileError, and what decodes can be written and read again.
#include "base/crc16.h"
#include "model/printtextfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

using namespace tamrix;

namespace {

void writeSeed(const QDir &dir, const char *name, const QByteArray &bytes)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The files the model tests make: a cleared print text, one object of each
// kind, all kinds together, an old version.
void writeCorpus(const QString &folder)
{
    QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    writeSeed(dir, "cleared.tmx", printTextFileBytes(PrintText()));

    PrintText text;
    text.insertObject(kKindText, 0, 0, QStringLiteral("AB"));
    writeSeed(dir, "text.tmx", printTextFileBytes(text));

    PrintText graphic;
    QImage picture(10, 3, QImage::Format_Grayscale8);
    picture.fill(255);
    picture.scanLine(1)[4] = 0;
    graphic.insertObject(kKindGraphic, 2, 3)->setPicture(picture);
    writeSeed(dir, "graphic.tmx", printTextFileBytes(graphic));

    PrintText date;
    PrintObject *d = date.insertObject(kKindDate, 1, 2);
    d->dateOffset = -5;
    d->font.bold = true;
    d->font.italic = true;
    writeSeed(dir, "date.tmx", printTextFileBytes(date));

    PrintText all = text;
    all.appendObject(std::make_unique<PrintObject>(*graphic.object(0)));
    all.appendObject(std::make_unique<PrintObject>(*date.object(0)));
    all.insertObject(0, -4, 60, QStringLiteral("Größe €"));
    PrintParameters p;
    p.copies = 3;
    p.trail = 7;
    all.setParameters(p);
    all.setReservedWord(0x1234);
    const QByteArray allBytes = printTextFileBytes(all);
    writeSeed(dir, "all.tmx", allBytes);

    QByteArray old = allBytes;
    old[2] = 0x00;
    old[3] = 0x01;
    const auto *rest = reinterpret_cast<const std::uint8_t *>(old.constData()) + 2;
    qToLittleEndian<std::uint16_t>(crc16({rest, static_cast<size_t>(old.size() - 2)}),
                                   reinterpret_cast<uchar *>(old.data()));
    writeSeed(dir, "old.tmo", old);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const char *folder = std::getenv("TAMRIX_MAKE_CORPUS"); folder && *folder)
        writeCorpus(QString::fromLocal8Bit(folder));
    return 0;
}

namespace {

void readAndWriteAgain(const QByteArray &bytes)
{
    PrintText text;
    try {
        text = toPrintText(parseStoredPrintText(bytes));
    } catch (const PrintTextFileError &) {
        return;
    }
    // Whatever was read can be written, and the written file reads back.
    try {
        const QByteArray again = printTextFileBytes(text);
        const PrintText back = toPrintText(parseStoredPrintText(again));
        if (back.objectCount() != text.objectCount() || back.parameters() != text.parameters())
            std::abort();
    } catch (const PrintTextFileError &) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    readAndWriteAgain(bytes);
    // Again with a matching checksum, so that the records behind it are
    // reached as well.
    if (bytes.size() >= 2) {
        const auto *rest = reinterpret_cast<const std::uint8_t *>(bytes.constData()) + 2;
        qToLittleEndian<std::uint16_t>(crc16({rest, static_cast<size_t>(bytes.size() - 2)}),
                                       reinterpret_cast<uchar *>(bytes.data()));
        readAndWriteAgain(bytes);
    }
    return 0;
}
