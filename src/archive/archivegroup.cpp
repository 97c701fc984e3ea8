#include "archive/archivegroup.h"

#include "model/printtextfile.h"

#include <QImageWriter>
#include "base/atomicfile.h"

namespace tamrix {

namespace {

void forgetPaths(Group &group)
{
    group.forgetPath();
    for (PrintText &t : group.texts)
        t.setFilePath(QString());
    group.setChanged(true);
}

} // namespace

GroupImportEnd finishGroupImport(Group &group, const ArchiveResult &extraction, const QString &folder,
                                 const GroupFileHooks &hooks)
{
    if (!extraction.ok())
        return GroupImportEnd::ArchiveFailed;
    const QString groupFile = findGroupFile(folder);
    if (groupFile.isEmpty())
        return GroupImportEnd::NoGroupFile;
    try {
        if (loadGroup(group, groupFile, hooks) != 0)
            return GroupImportEnd::LoadFailed;
    } catch (const PrintTextFileError &) {
        // Loaded part way: the paths still point into the folder that is
        // emptied next, so they go all the same.
        forgetPaths(group);
        return GroupImportEnd::LoadFailed;
    }
    forgetPaths(group);
    return GroupImportEnd::Loaded;
}

OldTextImport importOldPrintText(PrintText &text, const QString &path)
{
    try {
        if (!loadPrintText(text, path))
            return OldTextImport::Missing;
    } catch (const PrintTextFileError &e) {
        return e.kind() == PrintTextFileError::Kind::UnsupportedVersion ? OldTextImport::VersionRefused
                                                                        : OldTextImport::Failed;
    }
    text.setFilePath(path);
    return OldTextImport::Loaded;
}

bool savePictureAsBitmap(const QImage &picture, const QString &path)
{
    if (picture.isNull() || path.isEmpty())
        return false;
    // One byte per pixel with a palette, as the pictures are held.
    QImage image = picture.format() == QImage::Format_Indexed8
                       ? picture
                       : picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    // A full palette: with 16 colours or fewer the writer would pack 4 bits
    // per pixel.
    QList<QRgb> table = image.colorTable();
    while (table.size() < 256)
        table.append(qRgb(255, 255, 255));
    image.setColorTable(table);
    AtomicFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "bmp");
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int saveSelectedPicture(const PrintText &text, const QString &path)
{
    const PrintObject *object = text.selected();
    if (!object)
        return -1;
    return savePictureAsBitmap(object->picture, path) ? 0 : -1;
}

} // namespace tamrix
