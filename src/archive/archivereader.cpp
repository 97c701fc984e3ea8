#include "archive/archivereader.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <memory>

namespace tamrix {

namespace {

// libarchive hands out member names in the character set of the current
// locale; while an archive is read, this thread uses UTF-8 whatever the
// process's locale is, so that every name can be given.
class Utf8LocaleScope {
public:
    Utf8LocaleScope()
    {
        m_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~Utf8LocaleScope()
    {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    Utf8LocaleScope(const Utf8LocaleScope &) = delete;
    Utf8LocaleScope &operator=(const Utf8LocaleScope &) = delete;

private:
    locale_t m_locale = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
};

struct ArchiveReadDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchiveReadPtr = std::unique_ptr<archive, ArchiveReadDeleter>;

QString libarchiveErrorText(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

// Opens path for reading as a zip whose central directory is read (the form
// every zip program writes); names without the UTF-8 mark are code page 437.
ArchiveReadPtr openZip(const QString &path, const QByteArray &password, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("no such file");
        return {};
    }
    // A device or a pipe would be read without end or block.
    if (!info.isFile()) {
        *error = QStringLiteral("not a regular file");
        return {};
    }
    ArchiveReadPtr a(archive_read_new());
    if (!a) {
        *error = QStringLiteral("out of memory");
        return {};
    }
    archive_read_support_format_zip_seekable(a.get());
    archive_read_set_format_option(a.get(), "zip", "hdrcharset", "CP437");
    if (!password.isEmpty())
        archive_read_add_passphrase(a.get(), password.constData());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        *error = libarchiveErrorText(a.get());
        return {};
    }
    return a;
}

bool isWrongPassword(archive *a, archive_entry *entry)
{
    if (archive_entry_is_data_encrypted(entry) <= 0)
        return false;
    // "Incorrect passphrase", "Passphrase required for this entry".
    return libarchiveErrorText(a).contains(QStringLiteral("passphrase"), Qt::CaseInsensitive);
}

// Reads the data of the current entry into sink (see ArchiveReader::read).
ArchiveReadEnd readEntryData(archive *a, archive_entry *entry, qint64 maxBytes, const ArchiveReader::Sink &sink,
                             QString &why, bool stopAtLimit)
{
    const QString tooLarge = QStringLiteral("unpacks to more than %1 bytes").arg(maxBytes);
    if (!stopAtLimit && archive_entry_size_is_set(entry) && archive_entry_size(entry) > maxBytes) {
        why = tooLarge;
        return ArchiveReadEnd::TooLarge;
    }
    qint64 total = 0;
    char chunk[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, chunk, sizeof chunk);
        if (n < 0) {
            // A warning here is a failed check too (an AES authentication
            // code that does not match).
            if (isWrongPassword(a, entry)) {
                why = QStringLiteral("wrong password");
                return ArchiveReadEnd::WrongPassword;
            }
            why = libarchiveErrorText(a);
            return ArchiveReadEnd::Failed;
        }
        if (n == 0)
            return ArchiveReadEnd::Ok;
        qint64 take = n;
        if (total + take > maxBytes) {
            if (!stopAtLimit) {
                why = tooLarge;
                return ArchiveReadEnd::TooLarge;
            }
            take = maxBytes - total;
        }
        if (take > 0 && !sink(chunk, take))
            return ArchiveReadEnd::SinkFailed;
        total += take;
        if (stopAtLimit && total >= maxBytes)
            return ArchiveReadEnd::Ok;
    }
}

} // namespace

bool ArchiveReader::list(const QString &path, std::vector<ArchiveMember> *members, QString *error)
{
    members->clear();
    const Utf8LocaleScope utf8;
    ArchiveReadPtr a = openZip(path, {}, error);
    if (!a)
        return false;
    archive_entry *entry = nullptr;
    for (int index = 0;; ++index) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r == ARCHIVE_FATAL) {
            *error = libarchiveErrorText(a.get());
            members->clear();
            return false;
        }
        ArchiveMember member;
        member.index = index;
        // A warning here is a name that could not be decoded, a failure an
        // entry that cannot be read as such (an encrypted link): such a
        // member gets no name and so is never written anywhere.
        if (r != ARCHIVE_OK) {
            members->push_back(member);
            continue;
        }
        const char *name = archive_entry_pathname_utf8(entry);
        if (name)
            member.name = QString::fromUtf8(name);
        member.regularFile = archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry)
                             && !archive_entry_symlink(entry);
        member.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        members->push_back(member);
    }
    return true;
}

ArchiveReadEnd ArchiveReader::read(const QString &path, int index, const QByteArray &password, qint64 maxBytes,
                                   const Sink &sink, QString *error, bool stopAtLimit)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    const Utf8LocaleScope utf8;
    ArchiveReadPtr a = openZip(path, password, &why);
    if (!a)
        return ArchiveReadEnd::OpenFailed;

    archive_entry *entry = nullptr;
    for (int i = 0;; ++i) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) {
            why = QStringLiteral("no member %1").arg(index);
            return ArchiveReadEnd::Failed;
        }
        // An entry before the one wanted may fail on its own (see list()).
        if (r == ARCHIVE_FATAL || (i == index && r < ARCHIVE_WARN)) {
            why = libarchiveErrorText(a.get());
            return ArchiveReadEnd::Failed;
        }
        if (i == index)
            break;
    }
    return readEntryData(a.get(), entry, maxBytes, sink, why, stopAtLimit);
}

ArchiveReadEnd ArchiveReader::readMembers(const QString &path, const QByteArray &password,
                                          const std::vector<Wanted> &wanted,
                                          const std::function<Sink(int index)> &open,
                                          const std::function<bool(int index)> &close, QString *error,
                                          int *failedIndex)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    if (failedIndex)
        *failedIndex = -1;
    if (wanted.empty())
        return ArchiveReadEnd::Ok;
    const Utf8LocaleScope utf8;
    ArchiveReadPtr a = openZip(path, password, &why);
    if (!a)
        return ArchiveReadEnd::OpenFailed;

    auto next = wanted.begin();
    archive_entry *entry = nullptr;
    for (int i = 0; next != wanted.end(); ++i) {
        const int r = archive_read_next_header(a.get(), &entry);
        const auto fail = [&](ArchiveReadEnd end) {
            if (failedIndex)
                *failedIndex = next->index;
            return end;
        };
        if (r == ARCHIVE_EOF) {
            why = QStringLiteral("no member %1").arg(next->index);
            return fail(ArchiveReadEnd::Failed);
        }
        // An entry that is not wanted may fail on its own (see list()).
        if (r == ARCHIVE_FATAL || (i == next->index && r < ARCHIVE_WARN)) {
            why = libarchiveErrorText(a.get());
            return fail(ArchiveReadEnd::Failed);
        }
        if (i < next->index)
            continue;
        if (i > next->index) {
            why = QStringLiteral("the members wanted are not in ascending order");
            return fail(ArchiveReadEnd::Failed);
        }
        const Sink sink = open(i);
        if (!sink)
            return fail(ArchiveReadEnd::SinkFailed);
        const ArchiveReadEnd end = readEntryData(a.get(), entry, next->maxBytes, sink, why, false);
        if (end != ArchiveReadEnd::Ok)
            return fail(end);
        if (!close(i))
            return fail(ArchiveReadEnd::SinkFailed);
        ++next;
    }
    return ArchiveReadEnd::Ok;
}

} // namespace tamrix
