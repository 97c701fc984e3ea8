// tamrixctl export / import: group archives (".ztmg").
#include "command.h"
#include "output.h"

#include "archive/archive.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "base/atomicfile.h"
#include <QTemporaryDir>

namespace tamrixctl {
namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

int runExport(Context &ctx)
{
    const QStringList pos = ctx.args.positional();
    if (pos.size() != 2)
        throw UsageError{QStringLiteral("expected GROUP.tmg and OUT.ztmg")};
    // The positional order is fixed: the group file first, then the archive to write.
    const QString group = pos[0], archive = pos[1];
    if (!mayWrite({archive}, ctx.args.flag(QStringLiteral("--force"))))
        return kExitExists;
    if (!QFileInfo(group).isFile()) {
        verbError(QStringLiteral("no group file %1").arg(native(group)));
        return kExitCannotRead;
    }
    // exportGroupArchive does all the packing; any failure it reports is printed as given and
    // answers kExitFailure.
    const tamrix::ArchiveResult r = tamrix::exportGroupArchive(group, archive);
    if (!r.ok()) {
        verbError(r.error);
        return kExitFailure;
    }
    // The summary lists the member names that groupMemberNames reads from the group file, joined
    // with commas, after the archive has been written.
    out(QStringLiteral("exported %1 (%2) to %3\n")
            .arg(QFileInfo(group).fileName(), tamrix::groupMemberNames(group).join(QStringLiteral(", ")),
                 native(archive)));
    return kExitOk;
}

// Reads the whole source into memory and writes it through AtomicFile, so the target is only
// complete once commit succeeds; on failure the message goes into *error, which must not be null.
bool copyFile(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(native(from), in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    tamrix::AtomicFile outFile(to);
    // The || chain skips the later steps once one fails, and a write that returns fewer bytes than
    // the source holds counts as a failure.
    if (!outFile.open(QIODevice::WriteOnly) || outFile.write(bytes) != bytes.size() || !outFile.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(native(to), outFile.errorString());
        return false;
    }
    return true;
}

// Import unpacks into a temporary folder and checks the group file and every print text there
// before DIR is made or written.
int runImport(Context &ctx)
{
    const Args &args = ctx.args;
    const bool force = args.flag(QStringLiteral("--force"));
    const QStringList pos = args.positional();
    if (pos.size() != 2)
        throw UsageError{QStringLiteral("expected IN.ztmg and DIR")};
    const QString archive = pos[0], dir = pos[1];
    if (!QFileInfo(archive).isFile()) {
        verbError(QStringLiteral("no archive %1").arg(native(archive)));
        return kExitCannotRead;
    }

    // QTemporaryDir deletes its folder and contents when work leaves scope, so every return below
    // also removes the unpacked members.
    QTemporaryDir work;
    if (!work.isValid()) {
        verbError(QStringLiteral("no temporary folder: %1").arg(work.errorString()));
        return kExitFailure;
    }
    const tamrix::ArchiveResult r = tamrix::importGroupArchive(archive, work.path());
    if (!r.ok()) {
        verbError(r.error);
        return kExitFailure;
    }
    // findGroupFile answers an empty string when the unpacked folder holds no group file.
    const QString groupFile = tamrix::findGroupFile(work.path());
    if (groupFile.isEmpty()) {
        verbError(QStringLiteral("the archive holds no group file"));
        return kExitFailure;
    }

    // Everything is checked before anything is written into DIR.
    const QString name = QFileInfo(groupFile).fileName();
    try {
        // A group file must have more than Group::kSize lines; one with exactly kSize lines or
        // fewer is rejected before any print text is looked at.
        if (tamrix::readTextLines(groupFile).size() <= tamrix::Group::kSize) {
            verbError(QStringLiteral("%1 is not a group file (too few lines)").arg(name));
            return kExitFailure;
        }
    } catch (const tamrix::PrintTextFileError &e) {
        verbError(e.message(groupFile));
        return kExitFailure;
    }
    // sources[0] is the group file and sources[n] is print text n, so sources and targets share
    // their indexes in the copy loops below.
    QStringList sources{groupFile};
    for (int n = 1; n <= tamrix::Group::kSize; ++n) {
        const QString text = tamrix::groupTextFile(groupFile, n);
        // A print text the archive lacks is not an error here; it is still listed so that its name
        // in DIR is checked and it is written empty later.
        if (QFileInfo::exists(text)) {
            try {
                tamrix::readStoredPrintText(text);
            } catch (const tamrix::PrintTextFileError &e) {
                verbError(e.message(text));
                return kExitFailure;
            }
        }
        sources << text;
    }

    // mkpath also succeeds when DIR already exists.
    if (!QDir().mkpath(dir)) {
        verbError(QStringLiteral("cannot make folder %1").arg(native(dir)));
        return kExitCannotWrite;
    }
    QStringList targets;
    for (const QString &s : sources)
        targets << QDir(dir).filePath(QFileInfo(s).fileName());
    if (!force) {
        QStringList existing;
        for (const QString &t : targets)
            if (QFileInfo::exists(t) || QFileInfo(t).isSymLink())
                existing << native(t);
        if (!existing.isEmpty()) {
            verbError(QStringLiteral("would overwrite %1 (use --force)")
                          .arg(existing.join(QStringLiteral(", "))));
            return kExitExists;
        }
    }

    // The print texts first and the group file last, so that a group file in
    // DIR always has its print texts beside it. A print text the archive
    // lacks is written empty, as the group shows it.
    int empty = 0;
    // The loop starts at 1 to skip the group file, which is copied last.
    for (int i = 1; i < sources.size(); ++i) {
        QString error;
        if (QFileInfo::exists(sources[i])) {
            if (!copyFile(sources[i], targets[i], &error)) {
                verbError(error);
                return kExitFailure;
            }
            continue;
        }
        try {
            tamrix::PrintText blank;
            tamrix::savePrintText(blank, targets[i]);
            // empty counts the print texts written blank, for the summary line.
            ++empty;
        } catch (const tamrix::PrintTextFileError &e) {
            verbError(e.message(native(targets[i])));
            return kExitFailure;
        }
    }
    QString error;
    if (!copyFile(sources[0], targets[0], &error)) {
        verbError(error);
        return kExitFailure;
    }
    out(QStringLiteral("imported %1 with 8 print texts into %2%3\n")
            .arg(name, native(dir),
                 empty ? QStringLiteral(" (%1 not in the archive, written empty)").arg(empty) : QString()));
    return kExitOk;
}

// Constructed at namespace scope, so this Command is built before main runs; runExport is its
// handler.
const CommandRegistration exportReg{Command{
    QStringLiteral("export"),
    QStringLiteral("pack a group into an archive"),
    {QStringLiteral("GROUP.tmg OUT.ztmg [--force]")},
    QStringLiteral("Packs the group file GROUP.tmg and its eight print-text files G_01.tmx ... G_08.tmx (beside it) "
                   "into the archive OUT.ztmg: nine members under their bare names, compressed at the highest "
                   "level and AES-256 encrypted with the archive password (the environment variable "
                   "TAMRIX_ARCHIVE_PASSWORD, else the built-in one). An existing OUT.ztmg is replaced only with "
                   "--force, and then only by a complete archive."),
    {forceOption(QStringLiteral("replace OUT.ztmg if it exists"))},
    {ValueKind::File, {}, {QStringLiteral("tmg"), QStringLiteral("ztmg")}},
    {kExitCannotRead, kExitExists},
    {},
    runExport}};

// The import operand accepts only .ztmg files, and --force is spelled out here instead of using
// forceOption.
const CommandRegistration importReg{Command{
    QStringLiteral("import"),
    QStringLiteral("unpack a group archive into a folder"),
    {QStringLiteral("[--force] IN.ztmg DIR")},
    QStringLiteral("Unpacks the group of the archive IN.ztmg into the folder DIR (made if needed): DIR/G.tmg and its "
                   "eight print texts DIR/G_01.tmx ... G_08.tmx. Only members with plain names are taken; the group "
                   "file and print texts are checked before anything is written. A print text the archive lacks "
                   "is written empty. The archive password is TAMRIX_ARCHIVE_PASSWORD, else the built-in one. An "
                   "archive that cannot be read (wrong password, damaged, no group file) answers 1."),
    {{QStringLiteral("--force"), {}, QStringLiteral("replace files of that name in DIR"), ValueKind::None, {}, {}}},
    {ValueKind::File, {}, {QStringLiteral("ztmg")}},
    {kExitCannotRead, kExitExists, kExitCannotWrite},
    {},
    runImport}};

} // namespace
} // namespace tamrixctl
