// Fuzz target for the group archive import: any bytes as an archive. The
// import may refuse them, but nothing may appear outside the output folder,
// and what appears inside is plain files only.
#include "fuzzsupport.h"

#include "archive/archive.h"
#include "model/group.h"
#include "model/groupfile.h"

#include <QDirIterator>
#include <QFileInfo>

#include <zip.h>

#include <cstdlib>
#include <utility>
#include <vector>

using namespace tamrix;

namespace {

// A zip of the given members (AES-256 under the archive password when
// `encrypted`); `link` names a member stored as a symbolic link.
QByteArray zipBytes(const QString &path, const std::vector<std::pair<QByteArray, QByteArray>> &members,
                    bool encrypted, const QByteArray &link = {})
{
    int error = 0;
    // ZIP_TRUNCATE lets every seed reuse the same scratch path, since each call rewrites the file
    // from scratch.
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return {};
    const QByteArray password = archivePassword();
    for (const auto &[name, bytes] : members) {
        // With a last argument of 0 the source does not free the buffer, so the member bytes must
        // outlive zip_close; the caller's vector holds them until then.
        zip_source_t *src = zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
        // A member the library refuses is skipped, so the archive may hold fewer members than were
        // given.
        if (index < 0)
            continue;
        if (encrypted)
            zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, password.constData());
        // The upper 16 bits of the external attributes carry the Unix mode: file type symbolic
        // link with rwx for all, so the member's contents become the link target.
        if (name == link)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    // The archive is written only at zip_close and then read back; if it cannot be read, the seed
    // is empty.
    zip_close(za);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeCorpus(const QDir &dir)
{
    QDir work = fuzzsupport::scratch();
    work.mkpath(QStringLiteral("seed"));
    Group group;
    group.text(1).insertObject(kKindText, 0, 0, QStringLiteral("A"));
    const QString groupPath = work.filePath(QStringLiteral("seed/Eier.tmg"));
    // The first seed is a real export of a group holding one text object; it is written only if
    // the export succeeds.
    saveGroup(group, groupPath);
    const QString exported = work.filePath(QStringLiteral("seed/Eier.ztmg"));
    if (exportGroupArchive(groupPath, exported).ok()) {
        QFile file(exported);
        if (file.open(QIODevice::ReadOnly))
            fuzzsupport::writeSeed(dir, QStringLiteral("group.ztmg"), file.readAll());
    }

    const QString scratchZip = work.filePath(QStringLiteral("seed/scratch.zip"));
    const QByteArray groupLines = groupFileLines(QStringLiteral("G.tmg")).join(QStringLiteral("\r\n")).toLatin1();
    // Member names that climb up with "..", name an absolute path or lie in a subfolder must not
    // land outside or below the output folder.
    fuzzsupport::writeSeed(dir, QStringLiteral("escape.ztmg"),
                           zipBytes(scratchZip,
                                    {{"../G.tmg", groupLines},
                                     {"/tmp/G_01.tmx", "x"},
                                     {"sub/G_02.tmx", "y"},
                                     {"G_03.tmx", "z"}},
                                    true));
    // Here G_01.tmx is stored as a symbolic link pointing two folders up, which checkTree rejects
    // if it is extracted as a link.
    fuzzsupport::writeSeed(dir, QStringLiteral("link.ztmg"),
                           zipBytes(scratchZip, {{"G.tmg", groupLines}, {"G_01.tmx", "../../outside"}}, true,
                                    "G_01.tmx"));
    // The same members without encryption.
    fuzzsupport::writeSeed(dir, QStringLiteral("plain.ztmg"),
                           zipBytes(scratchZip, {{"G.tmg", groupLines}, {"G_01.tmx", "abc"}}, false));
}

// Everything below `root` but the archive and the output folder's plain
// files is a finding.
void checkTree(const QDir &root, const QString &archiveName, const QString &outName)
{
    for (const QFileInfo &entry : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // Only the archive as a regular file and the output as a real folder may stand at the
        // root; a file written through "../", for example, aborts.
        if (entry.fileName() == archiveName && entry.isFile() && !entry.isSymLink())
            continue;
        if (entry.fileName() == outName && entry.isDir() && !entry.isSymLink())
            continue;
        std::abort();
    }
    const QDir out(root.filePath(outName));
    // Any entry of the output folder that is not a plain file, including a subfolder, is a
    // finding.
    for (const QFileInfo &entry : out.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.isSymLink() || !entry.isFile())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    QDir root(fuzzsupport::scratch().filePath(QStringLiteral("import")));
    // Each run starts from an emptied import folder, so nothing left by an earlier input can trip
    // checkTree.
    root.removeRecursively();
    fuzzsupport::scratch().mkpath(QStringLiteral("import/out"));
    const QString archive = root.filePath(QStringLiteral("in.ztmg"));
    fuzzsupport::writeFile(archive, data, size);

    const ArchiveResult result = importGroupArchive(archive, root.filePath(QStringLiteral("out")));
    // A failed import must carry a reason.
    if (!result.ok() && result.error.isEmpty())
        std::abort(); // a refusal says why
    // The tree is checked whether or not the import succeeded.
    checkTree(root, QStringLiteral("in.ztmg"), QStringLiteral("out"));
    return 0;
}
