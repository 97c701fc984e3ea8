#pragma once
// Reading zip archives (group archives and firmware packages) with libarchive.
// It reads the forms other zip programs write as well as our own: WinZip
// AES entries of both kinds (AE-2 entries carry a CRC of 0 and are checked by
// their authentication code alone), traditional encryption, deflate and the
// other methods libarchive knows. Writing stays with libzip (archive.cpp).
//
// Member names are given as the zip stores them: UTF-8 where the entry says
// so, else the DOS code page 437.
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace tamrix {

struct ArchiveMember {
    int index = 0;            // position in the archive, 0 ...
    QString name;             // empty when the stored name cannot be decoded
    bool regularFile = false; // false for folders, links and other special entries
    qint64 size = -1;         // unpacked size as the archive states it (not trusted), -1 unknown
};

enum class ArchiveReadEnd {
    Ok,
    OpenFailed,    // not a zip archive this reader can open, or its directory is damaged
    WrongPassword, // the member is encrypted and the password does not fit
    TooLarge,      // the member unpacks to more than the limit
    Failed,        // damaged data, failed check, unsupported method, no such member
    SinkFailed,    // the sink refused the data (its own error stands)
};

class ArchiveReader {
public:
    // Lists the members of the archive at path. On failure answers false and
    // fills *error.
    static bool list(const QString &path, std::vector<ArchiveMember> *members, QString *error);

    // Unpacks member `index` of the archive at path, decrypted with password
    // (if it is encrypted), and hands its bytes to sink in pieces, in order.
    // At most maxBytes are accepted: a member that unpacks to more is stopped
    // at that point and answers TooLarge (after its stated size was checked
    // first, so most such members are refused before anything is unpacked).
    // With stopAtLimit the reading simply ends after maxBytes and answers Ok.
    // A member read to its end has had its check (CRC or AES authentication)
    // verified. *error (if given) says why on failure; never the password.
    using Sink = std::function<bool(const char *data, qint64 size)>;
    static ArchiveReadEnd read(const QString &path, int index, const QByteArray &password, qint64 maxBytes,
                               const Sink &sink, QString *error, bool stopAtLimit = false);

    // Unpacks several members in one pass over the archive, in the order the
    // archive holds them: for each index of `wanted` (ascending, each with
    // its own limit as in read()), `open` gives the sink its bytes go to and
    // `close` is told when the member has been read whole and checked. The
    // pass ends at the last wanted member. Answers Ok when every wanted
    // member was read; otherwise *failedIndex (if given) names the member
    // that stopped the pass. `open` or `close` answering false stops it with
    // SinkFailed.
    struct Wanted {
        int index = 0;
        qint64 maxBytes = 0;
    };
    static ArchiveReadEnd readMembers(const QString &path, const QByteArray &password,
                                      const std::vector<Wanted> &wanted, const std::function<Sink(int index)> &open,
                                      const std::function<bool(int index)> &close, QString *error,
                                      int *failedIndex = nullptr);
};

} // namespace tamrix
