// The two zip libraries as writers of AES-256 archives: libzip, which writes
// the group archives today, and libarchive, which reads them (and the
// archives of other zip programs). Both write the same members from memory:
// a group (the group file and eight print texts) many times, and one large
// member a few times. Printed per library: the time per archive, the size,
// whether the other library and 7-Zip read the archive back with the
// password, and the AES fields of each member (WinZip AE-1 keeps the CRC,
// AE-2 leaves it 0), so that the formats can be compared field by field.
//   bench_zip_writers [GROUP_ROUNDS]   (default 200)
#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// One password is used for writing and for every read-back, so writers and readers agree on it.
const char kPassword[] = "bench-password";

struct Member {
    QByteArray name;
    QByteArray data;
};

// A print text-like member: a header, text records and picture bytes of 0
// and 255 in runs, as pictures of printer dots are.
QByteArray printTextLike(int n, int pictureBytes)
{
    // The member starts with a 32-byte zero header, then a 21-byte field that keeps its embedded
    // NUL because the length is given, then the number n. Seeding with n gives the same bytes for
    // the same n. Runs of 1 to 40 bytes are appended until pictureBytes is reached, so the size
    // can overshoot by up to 39 bytes.
    QByteArray out(32, '\0');
    out += QByteArray("Arial\0Hof Sonnenberg ", 21) + QByteArray::number(n);
    QRandomGenerator random{quint32(n)};
    while (out.size() < pictureBytes) {
        const int run = 1 + int(random.bounded(40));
        out += QByteArray(run, random.bounded(2) ? '\0' : '\xff');
    }
    return out;
}

std::vector<Member> groupMembers()
{
    std::vector<Member> members;
    // The group file comes first and names the eight texts, one line each ending in CR LF. The
    // texts follow with picture sizes 1000 + n * 3000, from 4000 bytes for n = 1 to 25000 for n =
    // 8.
    QByteArray group("Tamrix-PrintText-GroupFile-Version: V01.00\r\n");
    for (int n = 1; n <= 8; ++n)
        group += "FILE_PATH_0" + QByteArray::number(n) + ": Eier_0" + QByteArray::number(n) + ".tmx\r\n";
    members.push_back({"Eier.tmg", group});
    for (int n = 1; n <= 8; ++n)
        members.push_back({"Eier_0" + QByteArray::number(n) + ".tmx", printTextLike(n, 1000 + n * 3000)});
    return members;
}

std::vector<Member> largeMember()
{
    // 8 MiB: half of it compresses well, half not at all.
    QByteArray data = printTextLike(99, 4 << 20);
    // 4 << 20 is 4 MiB. fillRange counts quint32 words, so noise.size() / 4 words fill all 4 MiB.
    // The fixed seeds give the same member on every run.
    QRandomGenerator random(7);
    QByteArray noise(4 << 20, '\0');
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    return {{"firmware.bin", data + noise}};
}

bool writeWithLibzip(const QString &path, const std::vector<Member> &members)
{
    int error = 0;
    // ZIP_TRUNCATE replaces the archive of the previous round. The last argument of
    // zip_source_buffer is 0, so libzip does not free the member buffers and they must outlive
    // zip_close, where libzip compresses, encrypts and writes them.
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const Member &m : members) {
        zip_source_t *src = zip_source_buffer(za, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        const zip_int64_t index = zip_file_add(za, m.name.constData(), src, ZIP_FL_ENC_CP437);
        // Each member gets deflate level 9 and AES-256. The first failing step discards the whole
        // archive and returns false.
        if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0
            || zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, kPassword) != 0) {
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

bool writeWithLibarchive(const QString &path, const std::vector<Member> &members)
{
    archive *a = archive_write_new();
    // The && chain stops at the first failing setup step, and the loop then writes nothing.
    bool ok = archive_write_set_format_zip(a) == ARCHIVE_OK
              && archive_write_set_options(a, "zip:encryption=aes256,zip:compression-level=9") == ARCHIVE_OK
              && archive_write_set_passphrase(a, kPassword) == ARCHIVE_OK
              && archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const Member &m : members) {
        if (!ok)
            break;
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, m.data.size());
        archive_entry_set_mtime(e, 1765713600, 0);
        // A member counts as written only when archive_write_data reports all of its bytes. The
        // entry is freed either way.
        ok = archive_write_header(a, e) == ARCHIVE_OK
             && archive_write_data(a, m.data.constData(), size_t(m.data.size())) == m.data.size();
        archive_entry_free(e);
    }
    if (!ok)
        std::fprintf(stderr, "libarchive: %s\n", archive_error_string(a));
    // archive_write_close runs even after a failure, and archive_write_free runs on every path, so
    // the handle is always released.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// The members as libzip reads them back with the password.
bool readBackWithLibzip(const QString &path, const std::vector<Member> &members)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za)
        return false;
    // Members are opened by name, so their order does not matter here, but the count must match.
    // The buffer is one byte longer than the expected data, so a member that decrypts to more
    // bytes reads past m.data.size() and fails the comparison.
    bool ok = zip_get_num_entries(za, 0) == zip_int64_t(members.size());
    for (const Member &m : members) {
        zip_file_t *f = ok ? zip_fopen_encrypted(za, m.name.constData(), 0, kPassword) : nullptr;
        QByteArray data(m.data.size() + 1, '\0');
        const zip_int64_t n = f ? zip_fread(f, data.data(), zip_uint64_t(data.size())) : -1;
        ok = ok && f && n == m.data.size() && data.left(n) == m.data;
        if (f)
            zip_fclose(f);
    }
    zip_close(za);
    return ok;
}

// The members as libarchive reads them back with the password.
bool readBackWithLibarchive(const QString &path, const std::vector<Member> &members)
{
    archive *a = archive_read_new();
    archive_read_support_format_zip_seekable(a);
    archive_read_add_passphrase(a, kPassword);
    // Headers are compared in order with the member at the same index. An entry beyond the list
    // gives a null m and fails. A data read that ends with n < 0 counts as an error, not as the
    // end of the data.
    bool ok = archive_read_open_filename(a, QFile::encodeName(path).constData(), 64 * 1024) == ARCHIVE_OK;
    std::size_t count = 0;
    archive_entry *e = nullptr;
    while (ok && archive_read_next_header(a, &e) == ARCHIVE_OK) {
        const Member *m = count < members.size() ? &members[count] : nullptr;
        QByteArray data;
        char chunk[65536];
        la_ssize_t n;
        while ((n = archive_read_data(a, chunk, sizeof chunk)) > 0)
            data.append(chunk, n);
        ok = m && n == 0 && m->name == archive_entry_pathname(e) && data == m->data;
        ++count;
    }
    archive_read_free(a);
    return ok && count == members.size();
}

// 7-Zip's test of the archive with the password ("-" without 7zz).
const char *sevenZipTest(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("7zz")).isEmpty())
        return "-";
    QProcess p;
    // The exit code decides the result: 0 gives yes, anything else gives NO.
    p.start(QStringLiteral("7zz"), {QStringLiteral("t"), QStringLiteral("-p") + QLatin1String(kPassword), path});
    p.waitForFinished(120000);
    return p.exitCode() == 0 ? "yes" : "NO";
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    // Zip fields are little-endian, so bytes 0x34 0x12 give 0x1234. u32 joins two such halves the
    // same way.
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// The central directory's fields of each member.
void printMembers(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray b = file.readAll();
    // The end-of-central-directory record is searched from the end of the file and needs its 22
    // fixed bytes. Its field at offset 16 holds the offset where the central directory starts.
    const qsizetype end = b.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > b.size())
        return;
    qsizetype at = u32(b, end + 16);
    std::printf("    %-12s %6s %6s %6s %4s %8s %10s %10s\n", "member", "needs", "flags", "method", "AE-", "strength",
                "crc", "packed");
    // Each central record is 46 fixed bytes followed by the name, the extra field and the comment.
    // The walk stops at the end of the file or at the first record without the central header
    // signature.
    while (at + 46 <= b.size() && u32(b, at) == 0x02014b50) {
        const int nameLen = u16(b, at + 28), extraLen = u16(b, at + 30), commentLen = u16(b, at + 32);
        const QByteArray name = b.mid(at + 46, nameLen);
        int aeVersion = 0, strength = 0, method = u16(b, at + 10);
        // The extra field is a list of id and size pairs. The AES field 0x9901 holds the AE
        // version, the key strength byte and the real compression method, which replaces the
        // method taken from the header.
        for (qsizetype x = at + 46 + nameLen; x + 4 <= at + 46 + nameLen + extraLen;) {
            const int id = u16(b, x), size = u16(b, x + 2);
            if (id == 0x9901 && size >= 7) {
                aeVersion = u16(b, x + 4);
                strength = quint8(b[x + 8]);
                method = u16(b, x + 9);
            }
            x += 4 + size;
        }
        // The columns are version needed (offset 6), flags (8), method, AE version, strength, CRC
        // (16) and packed size (20).
        std::printf("    %-12s %6d 0x%04x %6d %4d %8d 0x%08x %10u\n", name.constData(), u16(b, at + 6), u16(b, at + 8),
                    method, aeVersion, strength, u32(b, at + 16), u32(b, at + 20));
        at += 46 + nameLen + extraLen + commentLen;
    }
}

struct Writer {
    const char *name;
    std::function<bool(const QString &, const std::vector<Member> &)> write;
};

void run(const Writer &w, const char *what, const std::vector<Member> &members, int rounds, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i) {
        if (!w.write(path, members)) {
            std::printf("%-10s %-6s cannot write\n", w.name, what);
            return;
        }
    }
    // The time per archive is the mean over all rounds. MB/s divides the input bytes by 1e3 and by
    // the ms, so 100000 bytes in 2 ms give 50 MB/s. The read-back checks test only the archive of
    // the last round.
    const double ms = double(clock.nsecsElapsed()) / 1e6 / rounds;
    qint64 input = 0;
    for (const Member &m : members)
        input += m.data.size();
    std::printf("%-10s %-6s %9.3f ms/archive %8.1f MB/s %10lld bytes (from %lld)  read by libzip %s, libarchive %s, "
                "7-Zip %s\n",
                w.name, what, ms, double(input) / 1e3 / ms, static_cast<long long>(QFile(path).size()),
                static_cast<long long>(input), readBackWithLibzip(path, members) ? "yes" : "NO",
                readBackWithLibarchive(path, members) ? "yes" : "NO", sevenZipTest(path));
}

} // namespace

int main(int argc, char **argv)
{
    const int groupRounds = argc > 1 ? std::atoi(argv[1]) : 200;
    QTemporaryDir dir;
    const std::vector<Member> group = groupMembers();
    const std::vector<Member> large = largeMember();
    // Each writer writes files named after itself in the same temporary folder, so neither writer
    // overwrites the other's archives.
    const Writer writers[] = {{"libzip", writeWithLibzip}, {"libarchive", writeWithLibarchive}};
    std::printf("libzip %s, %s; AES-256, deflate level 9\n", zip_libzip_version(), archive_version_details());
    for (const Writer &w : writers) {
        const QString groupPath = dir.filePath(QString::fromLatin1(w.name) + QStringLiteral("-group.zip"));
        run(w, "group", group, groupRounds, groupPath);
        run(w, "large", large, 3, dir.filePath(QString::fromLatin1(w.name) + QStringLiteral("-large.zip")));
        std::printf("  members of the %s group archive:\n", w.name);
        // Only the group archive's members are listed. The large archive is timed and read back
        // but not printed.
        printMembers(groupPath);
    }
    return 0;
}
