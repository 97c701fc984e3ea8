// The import of a group archive that holds many more members than its group:
// an archive of one group (the group file and eight print texts) among N
// members named like print texts of other groups, all AES-256 encrypted
// under the archive password as an export writes them. Printed per N: the
// archive's size, the time of one import (best of three) and the number of
// files it unpacked, which must stay nine. The import is meant to take well
// under a second for 3,000 members.
//   bench_archive_import [N...]   (default 100 500 3000)
#include "archive/archive.h"

#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Member {
    QByteArray name;
    QByteArray data;
};

// The group "Eier", its members last, after the others in the archive.
std::vector<Member> archiveMembers(int count)
{
    std::vector<Member> members;
    for (int i = 0; static_cast<int>(members.size()) < count - 9; ++i)
        members.push_back({"Abc" + QByteArray::number(i).rightJustified(5, '0') + "_0" + QByteArray::number(1 + i % 8)
                               + ".tmx",
                           QByteArray(600, char('a' + i % 26))});
    QByteArray group("Tamrix-PrintText-GroupFile-Version: V01.00\r\n");
    for (int n = 1; n <= 8; ++n)
        group += "FILE_PATH_0" + QByteArray::number(n) + ": Eier_0" + QByteArray::number(n) + ".tmx\r\n";
    members.push_back({"Eier.tmg", group});
    for (int n = 1; n <= 8; ++n)
        members.push_back({"Eier_0" + QByteArray::number(n) + ".tmx", QByteArray(4000 + n * 100, char(n))});
    return members;
}

bool writeArchive(const QString &path, const std::vector<Member> &members, const QByteArray &password)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const Member &m : members) {
        zip_source_t *src = zip_source_buffer(za, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        const zip_int64_t idx = zip_file_add(za, m.name.constData(), src, ZIP_FL_ENC_RAW);
        if (idx < 0 || zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_AES_256, password.constData()) != 0) {
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(9, std::atoi(argv[i])));
    if (counts.empty())
        counts = {100, 500, 3000};

    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 1;
    const QByteArray password = tamrix::archivePassword();
    std::printf("%8s %12s %12s %10s\n", "members", "archive KiB", "import ms", "unpacked");
    for (const int count : counts) {
        const QString archive = tmp.filePath(QStringLiteral("many.ztmg"));
        if (!writeArchive(archive, archiveMembers(count), password)) {
            std::fprintf(stderr, "cannot write the archive of %d members\n", count);
            return 1;
        }
        double best = 1e9;
        int unpacked = 0;
        for (int round = 0; round < 3; ++round) {
            const QString folder = tmp.filePath(QStringLiteral("out"));
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            QElapsedTimer clock;
            clock.start();
            const tamrix::ArchiveResult r = tamrix::importGroupArchive(archive, folder);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            if (!r.ok()) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(r.error));
                return 1;
            }
            best = std::min(best, ms);
            unpacked = static_cast<int>(QDir(folder).entryList(QDir::Files).size());
        }
        std::printf("%8d %12lld %12.1f %10d\n", count, QFileInfo(archive).size() / 1024, best, unpacked);
    }
    return 0;
}
