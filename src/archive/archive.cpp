#include "archive/archive.h"

#include "archive/archivereader.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include "base/atomicfile.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tamrix {

namespace {

// Upper half of code page 437, byte 0x80 + i -> Unicode.
constexpr std::array<char16_t, 128> kCp437High = {
    u'\u00C7',
    u'\u00FC',
    u'\u00E9',
    u'\u00E2',
    u'\u00E4',
    u'\u00E0',
    u'\u00E5',
    u'\u00E7',
    u'\u00EA',
    u'\u00EB',
    u'\u00E8',
    u'\u00EF',
    u'\u00EE',
    u'\u00EC',
    u'\u00C4',
    u'\u00C5',
    u'\u00C9',
    u'\u00E6',
    u'\u00C6',
    u'\u00F4',
    u'\u00F6',
    u'\u00F2',
    u'\u00FB',
    u'\u00F9',
    u'\u00FF',
    u'\u00D6',
    u'\u00DC',
    u'\u00A2',
    u'\u00A3',
    u'\u00A5',
    u'\u20A7',
    u'\u0192',
    u'\u00E1',
    u'\u00ED',
    u'\u00F3',
    u'\u00FA',
    u'\u00F1',
    u'\u00D1',
    u'\u00AA',
    u'\u00BA',
    u'\u00BF',
    u'\u2310',
    u'\u00AC',
    u'\u00BD',
    u'\u00BC',
    u'\u00A1',
    u'\u00AB',
    u'\u00BB',
    u'\u2591',
    u'\u2592',
    u'\u2593',
    u'\u2502',
    u'\u2524',
    u'\u2561',
    u'\u2562',
    u'\u2556',
    u'\u2555',
    u'\u2563',
    u'\u2551',
    u'\u2557',
    u'\u255D',
    u'\u255C',
    u'\u255B',
    u'\u2510',
    u'\u2514',
    u'\u2534',
    u'\u252C',
    u'\u251C',
    u'\u2500',
    u'\u253C',
    u'\u255E',
    u'\u255F',
    u'\u255A',
    u'\u2554',
    u'\u2569',
    u'\u2566',
    u'\u2560',
    u'\u2550',
    u'\u256C',
    u'\u2567',
    u'\u2568',
    u'\u2564',
    u'\u2565',
    u'\u2559',
    u'\u2558',
    u'\u2552',
    u'\u2553',
    u'\u256B',
    u'\u256A',
    u'\u2518',
    u'\u250C',
    u'\u2588',
    u'\u2584',
    u'\u258C',
    u'\u2590',
    u'\u2580',
    u'\u03B1',
    u'\u00DF',
    u'\u0393',
    u'\u03C0',
    u'\u03A3',
    u'\u03C3',
    u'\u00B5',
    u'\u03C4',
    u'\u03A6',
    u'\u0398',
    u'\u03A9',
    u'\u03B4',
    u'\u221E',
    u'\u03C6',
    u'\u03B5',
    u'\u2229',
    u'\u2261',
    u'\u00B1',
    u'\u2265',
    u'\u2264',
    u'\u2320',
    u'\u2321',
    u'\u00F7',
    u'\u2248',
    u'\u00B0',
    u'\u2219',
    u'\u00B7',
    u'\u221A',
    u'\u207F',
    u'\u00B2',
    u'\u25A0',
    u'\u00A0',
};

// Owns an open archive; discards it (nothing written) unless closed.
struct ZipDeleter {
    void operator()(zip_t *za) const
    {
        if (za)
            zip_discard(za);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDeleter>;

QString zipErrorText(zip_t *za)
{
    return QString::fromUtf8(zip_strerror(za));
}

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// The most a member may unpack to: the largest file of its kind.
qint64 memberLimit(int step)
{
    return step == 3 ? kMaxTextLinesFileSize : kMaxPrintTextFileSize;
}

// Opens dest for a member's bytes: written completely or not at all, never
// through a link.
std::unique_ptr<AtomicFile> openMemberFile(const QString &dest, QString *error)
{
    const QFileInfo destInfo(dest);
    if (destInfo.isSymLink() && !QFile::remove(dest)) {
        *error = QStringLiteral("cannot replace %1").arg(dest);
        return {};
    }
    if (destInfo.isDir()) {
        *error = QStringLiteral("%1 is a folder").arg(dest);
        return {};
    }
    auto out = std::make_unique<AtomicFile>(dest);
    if (!out->open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(dest, out->errorString());
        return {};
    }
    return out;
}

// The members an import unpacks, by step: [0] the group file, the first
// "*.tmg" by name as findGroupFile() would pick it in the folder, [1..8] its
// print texts G_01.tmx ... G_08.tmx (letter case ignored, the first of a
// name in the archive's order). Null where the archive has none.
std::array<const ArchiveMember *, 9> chooseGroupMembers(const std::vector<ArchiveMember> &members)
{
    std::array<const ArchiveMember *, 9> chosen{};
    for (const ArchiveMember &m : members) {
        if (!matchesMask(m.name, QStringLiteral("*.tmg")))
            continue;
        if (!chosen[0]) {
            chosen[0] = &m;
            continue;
        }
        const int order = m.name.compare(chosen[0]->name, Qt::CaseInsensitive);
        if (order < 0 || (order == 0 && m.name < chosen[0]->name))
            chosen[0] = &m;
    }
    if (!chosen[0])
        return chosen;
    const QStringList names = groupMemberNames(chosen[0]->name);
    for (const ArchiveMember &m : members)
        for (int n = 1; n <= 8; ++n)
            if (!chosen[n] && m.name.compare(names[n], Qt::CaseInsensitive) == 0)
                chosen[n] = &m;
    return chosen;
}

// Adds one file of the group under its bare name.
bool addMember(zip_t *za, const QString &path, const QString &name, const QByteArray &password,
               QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = QStringLiteral("missing file %1").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // libzip frees the copy with free() once the archive is written.
    void *copy = std::malloc(data.isEmpty() ? 1 : static_cast<size_t>(data.size()));
    if (!copy) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    if (!data.isEmpty())
        std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
    zip_source_t *src = zip_source_buffer(za, copy, static_cast<zip_uint64_t>(data.size()), 1);
    if (!src) {
        std::free(copy);
        *error = zipErrorText(za);
        return false;
    }
    bool oem = false;
    const QByteArray encoded = encodeMemberName(name, &oem);
    const zip_int64_t index = zip_file_add(za, encoded.constData(), src,
                                           ZIP_FL_OVERWRITE | (oem ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8));
    if (index < 0) {
        zip_source_free(src);
        *error = zipErrorText(za);
        return false;
    }
    const auto idx = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(za, idx, ZIP_CM_DEFLATE, 9) != 0
        || zip_file_set_encryption(za, idx, ZIP_EM_AES_256, password.constData()) != 0) {
        *error = zipErrorText(za);
        return false;
    }
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        zip_file_set_mtime(za, idx, static_cast<time_t>(modified.toSecsSinceEpoch()), 0);
    return true;
}

} // namespace

QByteArray archivePassword()
{
    const QByteArray fromEnv = qgetenv(kArchivePasswordEnv);
    return fromEnv.isEmpty() ? QByteArray(kArchivePasswordDefault) : fromEnv;
}

QStringList groupMemberNames(const QString &groupFilePath)
{
    const QString base = QFileInfo(groupFilePath).completeBaseName();
    QStringList names{base + QStringLiteral(".tmg")};
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("%1_%2.tmx").arg(base).arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

QByteArray encodeMemberName(const QString &name, bool *isOem)
{
    QByteArray out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(static_cast<char>(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 128; ++i)
            if (kCp437High[static_cast<size_t>(i)] == u) {
                found = i;
                break;
            }
        if (found < 0) {
            if (isOem)
                *isOem = false;
            return name.toUtf8();
        }
        out.append(static_cast<char>(0x80 + found));
    }
    if (isOem)
        *isOem = true;
    return out;
}

bool isSafeMemberName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool matchesMask(const QString &name, const QString &mask)
{
    // Greedy glob with backtracking to the last "*".
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

ArchiveResult exportGroupArchive(const QString &groupFilePath, const QString &archivePath,
                                 const ArchiveStepFn &onStep, const QByteArray &password)
{
    ArchiveResult result;
    auto reached = [&](int step) {
        result.steps = step;
        if (onStep)
            onStep(step);
    };

    // Step 1: paths.
    if (groupFilePath.isEmpty() || archivePath.isEmpty()) {
        result.error = QStringLiteral("no group file or archive path");
        return result;
    }
    const QFileInfo groupInfo(groupFilePath);
    const QString folder = groupInfo.absolutePath();
    const QStringList names = groupMemberNames(groupFilePath);
    if (QFileInfo(archivePath).isDir()) {
        result.error = QStringLiteral("%1 is a folder").arg(archivePath);
        return result;
    }
    reached(1);

    // Step 2: the archive, created afresh (an existing file is ignored and
    // replaced when the new archive is written).
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
        result.error = QStringLiteral("AES-256 encryption is not available");
        return result;
    }
    int openError = 0;
    ZipPtr za(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!za) {
        result.error = QStringLiteral("cannot create %1: %2").arg(archivePath, zipErrorText(openError));
        return result;
    }
    reached(2);

    // Steps 3-11: the group file and the eight print-text files.
    for (int i = 0; i < names.size(); ++i) {
        const QString file = withExistingCase(folder + QLatin1Char('/') + names[i]);
        if (!addMember(za.get(), file, names[i], password, &result.error))
            return result;
        reached(3 + i);
    }

    // Step 12: compress, encrypt and write; libzip writes a temporary file
    // beside the archive and renames it over the old one.
    if (zip_close(za.get()) != 0) {
        result.error = QStringLiteral("cannot write %1: %2").arg(archivePath, zipErrorText(za.get()));
        return result;
    }
    za.release();
    reached(12);
    reached(13);
    return result;
}

namespace {

ArchiveResult importWithPassword(const QString &archivePath, const QString &folder, const ArchiveStepFn &onStep,
                                 const QByteArray &password, bool *wrongPassword);

} // namespace

ArchiveResult importGroupArchive(const QString &archivePath, const QString &folder,
                                 const ArchiveStepFn &onStep, const QByteArray &password)
{
    // The password of the setting first; archives written before it was set
    // (or elsewhere) still carry the built-in one.
    // Each step is reported once: the second try passes on only the steps
    // the first did not reach, so a progress bar moved by each report ends
    // where one try would leave it.
    int reported = 0;
    const ArchiveStepFn onNewStep = [&onStep, &reported](int step) {
        if (step <= reported)
            return;
        reported = step;
        if (onStep)
            onStep(step);
    };
    bool wrongPassword = false;
    ArchiveResult result = importWithPassword(archivePath, folder, onNewStep, password, &wrongPassword);
    if (!result.ok() && wrongPassword && password != QByteArray(kArchivePasswordDefault))
        result = importWithPassword(archivePath, folder, onNewStep, QByteArray(kArchivePasswordDefault), &wrongPassword);
    return result;
}

namespace {

ArchiveResult importWithPassword(const QString &archivePath, const QString &folder, const ArchiveStepFn &onStep,
                                 const QByteArray &password, bool *wrongPassword)
{
    *wrongPassword = false;
    ArchiveResult result;
    auto reached = [&](int step) {
        result.steps = step;
        if (onStep)
            onStep(step);
    };

    // Step 1: paths.
    const QString target = QFileInfo(folder).canonicalFilePath();
    if (archivePath.isEmpty() || folder.isEmpty() || target.isEmpty() || !QFileInfo(target).isDir()) {
        result.error = QStringLiteral("no archive path or no extraction folder");
        return result;
    }
    reached(1);

    // Step 2: open for reading; the members are listed.
    std::vector<ArchiveMember> members;
    QString listError;
    if (!ArchiveReader::list(archivePath, &members, &listError)) {
        result.error = QStringLiteral("cannot open %1: %2").arg(archivePath, listError);
        return result;
    }
    reached(2);

    // Only regular files with a plain name may be written into the folder;
    // links, folders and names with a folder part are passed over.
    std::erase_if(members, [](const ArchiveMember &m) { return !m.regularFile || !isSafeMemberName(m.name); });

    // Steps 3-11: the group file and its eight print texts, nothing else.
    const std::array<const ArchiveMember *, 9> chosen = chooseGroupMembers(members);
    std::vector<ArchiveReader::Wanted> wanted;
    std::map<int, int> stepOf; // member index -> step
    for (int k = 0; k < 9; ++k)
        if (chosen[k]) {
            wanted.push_back({chosen[k]->index, memberLimit(3 + k)});
            stepOf[chosen[k]->index] = 3 + k;
        }
    std::sort(wanted.begin(), wanted.end(), [](const auto &x, const auto &y) { return x.index < y.index; });

    // The members come in the archive's order; a step is reported once its
    // member and those of all steps before it are written.
    std::array<bool, 9> done{};
    for (int k = 0; k < 9; ++k)
        done[k] = chosen[k] == nullptr;
    const auto advance = [&] {
        while (result.steps < 11 && done[result.steps + 1 - 3])
            reached(result.steps + 1);
    };
    advance();

    std::unique_ptr<AtomicFile> out;
    QString dest;
    QString why;
    int failed = -1;
    const auto open = [&](int index) -> ArchiveReader::Sink {
        const ArchiveMember &m = *chosen[stepOf.at(index) - 3];
        dest = target + QLatin1Char('/') + m.name;
        // The name has no folder part, so this holds; checked all the same
        // because a write outside the folder must never happen.
        if (QFileInfo(dest).absolutePath() != target) {
            why = QStringLiteral("it lies outside the folder");
            return {};
        }
        out = openMemberFile(dest, &why);
        if (!out)
            return {};
        return [&](const char *data, qint64 size) {
            if (out->write(data, size) == size)
                return true;
            why = QStringLiteral("cannot write %1: %2").arg(dest, out->errorString());
            return false;
        };
    };
    const auto close = [&](int index) {
        const bool committed = out->commit();
        out.reset();
        if (!committed) {
            why = QStringLiteral("cannot write %1").arg(dest);
            return false;
        }
        done[stepOf.at(index) - 3] = true;
        advance();
        return true;
    };
    const ArchiveReadEnd end = ArchiveReader::readMembers(archivePath, password, wanted, open, close, &why, &failed);
    if (out)
        out->cancelWriting();
    if (end != ArchiveReadEnd::Ok) {
        *wrongPassword = end == ArchiveReadEnd::WrongPassword;
        const auto step = stepOf.find(failed);
        const QString name = step != stepOf.end() ? chosen[step->second - 3]->name : QString::number(failed);
        result.error = QStringLiteral("cannot unpack %1: %2").arg(name, why);
        return result;
    }
    for (int k = 0; k < 9; ++k)
        if (chosen[k])
            result.extracted << chosen[k]->name;

    // Step 12: close (the members were read in one pass).
    reached(12);
    reached(13);
    return result;
}

} // namespace

QString findGroupFile(const QString &folder)
{
    const QDir dir(folder);
    const QStringList found = dir.entryList({QStringLiteral("*.tmg")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                                            QDir::Name | QDir::IgnoreCase);
    return found.isEmpty() ? QString() : dir.filePath(found.first());
}

} // namespace tamrix
