/*
 * Keeps a journal of transfers as lines of JSON, one object per line, in a current file and
 * monthly archives. begin(), finish() and recordHeal() each write one line through append(), which
 * locks the file, rotates it into an archive when the month changes or it would grow too large,
 * and deletes archives past kJournalMonthsKept. read() gathers the files in order, reads each
 * backwards from its end, and parse() joins start and finish lines by id into records. leftInPc()
 * asks whether a printer's last record is a failed transfer to heal.
 */
#include "link/transferjournal.h"

#include "base/folders.h"
#include "model/printtextfile.h"
#include "model/printtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrix {

namespace {

// parse() skips such lines without parsing them.
constexpr qsizetype kMaxLineBytes = 64 * 1024; // longer lines are not ours
// Caps the texts and slot results taken from one line at eight, one per slot.
constexpr qsizetype kMaxTexts = 8;

QString timeText(const QDateTime &time)
{
    // A UTC time with milliseconds is written in 24 characters, which firstLineTime() relies on.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString checksumText(std::uint16_t checksum)
{
    // Only the digits are upper-cased, so 4660 becomes "0x1234".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(checksum, 4, 16, QLatin1Char('0')).toUpper();
}

QJsonArray textsJson(const QList<JournalText> &texts)
{
    QJsonArray array;
    for (const JournalText &t : texts)
        array.append(QJsonObject{{QStringLiteral("slot"), t.slot},
                                 {QStringLiteral("name"), t.name},
                                 {QStringLiteral("checksum"), checksumText(t.checksum)}});
    return array;
}

// Keeps at most eight entries with slots 1 to 8; a checksum that is no number or above 0xFFFF
// becomes 0.
QList<JournalText> textsFrom(const QJsonValue &value)
{
    QList<JournalText> texts;
    for (const QJsonValue &v : value.toArray()) {
        if (texts.size() >= kMaxTexts)
            break;
        const QJsonObject o = v.toObject();
        JournalText t;
        t.slot = o.value(QStringLiteral("slot")).toInt();
        t.name = o.value(QStringLiteral("name")).toString();
        bool ok = false;
        // Base 0 reads the "0x" prefix that checksumText() writes.
        const uint checksum = o.value(QStringLiteral("checksum")).toString().toUInt(&ok, 0);
        t.checksum = ok && checksum <= 0xFFFF ? static_cast<std::uint16_t>(checksum) : 0;
        if (t.slot >= 1 && t.slot <= 8)
            texts.append(t);
    }
    return texts;
}

QList<int> slotsFrom(const QJsonValue &value)
{
    QList<int> slotNumbers;
    for (const QJsonValue &v : value.toArray()) {
        // Out-of-range and repeated slots are dropped in first-seen order: [3, 3, 9, 1] gives [3,
        // 1].
        const int slot = v.toInt();
        if (slot >= 1 && slot <= 8 && !slotNumbers.contains(slot))
            slotNumbers.append(slot);
    }
    return slotNumbers;
}

QDateTime timeFrom(const QJsonValue &value)
{
    // Unreadable text gives an invalid time, by which parse() drops the line.
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (time.isValid())
        time = time.toUTC();
    return time;
}

QJsonArray slotResultsJson(const QList<std::pair<int, QString>> &results)
{
    QJsonArray array;
    for (const auto &[slot, content] : results)
        array.append(QJsonObject{{QStringLiteral("slot"), slot}, {QStringLiteral("content"), content}});
    return array;
}

QList<std::pair<int, QString>> slotResultsFrom(const QJsonValue &value)
{
    QList<std::pair<int, QString>> results;
    for (const QJsonValue &v : value.toArray()) {
        if (results.size() >= kMaxTexts)
            break;
        const QJsonObject o = v.toObject();
        const int slot = o.value(QStringLiteral("slot")).toInt();
        const QString content = o.value(QStringLiteral("content")).toString();
        // Entries whose content exceeds 16 characters are dropped.
        if (slot >= 1 && slot <= 8 && content.size() <= 16)
            results.append({slot, content});
    }
    return results;
}

int stateFrom(const QJsonValue &value)
{
    const int state = value.toInt();
    // Anything outside one byte becomes 0, the value for an unknown state.
    return state >= 0 && state <= 255 ? state : 0;
}

// "transfers-2026-11.jsonl" (or "…-2026-11-2.jsonl"): the month of an
// archive's first line, as year * 12 + month - 1; -1 for other names.
int archiveMonth(const QString &name)
{
    static const QString prefix = QStringLiteral("transfers-");
    // 23 characters is the shortest possible name; a "-n" after the month is not parsed and does
    // not change the month.
    if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".jsonl")) || name.size() < prefix.size() + 13)
        return -1;
    bool yearOk = false, monthOk = false;
    const int year = name.mid(prefix.size(), 4).toInt(&yearOk);
    const int month = name.mid(prefix.size() + 5, 2).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12 || name.at(prefix.size() + 4) != QLatin1Char('-'))
        return -1;
    // Year Y and month M give Y * 12 + M - 1, so December and the following January are adjacent
    // numbers.
    return year * 12 + month - 1;
}

int monthOf(const QDateTime &time)
{
    const QDate d = time.toUTC().date();
    // Same scale as archiveMonth(), taken in UTC.
    return d.year() * 12 + d.month() - 1;
}

// Opens a journal file that must be a regular file of ours: no link, no
// device, no pipe (opened without blocking, so a pipe cannot hang us).
int openRegular(const QString &path, int flags, struct stat *st)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW refuses a link as the last path component; the mode matters only when O_CREAT is
    // passed.
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    // Anything but a regular file is closed and reported as EINVAL.
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool readAt(int fd, qint64 offset, char *out, qint64 count)
{
    // Continues over short reads and interrupted calls; an error or end of file before count bytes
    // gives false.
    while (count > 0) {
        const ssize_t n = ::pread(fd, out, static_cast<size_t>(count), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        offset += n;
        count -= n;
    }
    return true;
}

// The month of a file's first line (its "time"), or -1.
int firstLineMonth(int fd)
{
    // Only the first 512 bytes are searched, so the first line's time must stand early in it.
    char head[512];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    if (n <= 0)
        return -1;
    const QByteArray bytes(head, static_cast<qsizetype>(n));
    const qsizetype at = bytes.indexOf("\"time\":\"");
    // 8 characters for the key plus 7 for year and month.
    if (at < 0 || at + 15 > bytes.size())
        return -1;
    // Year and month plus "-01" form a date that QDate can parse.
    const QDate day = QDate::fromString(QString::fromLatin1(bytes.mid(at + 8, 7)) + QStringLiteral("-01"), Qt::ISODate);
    return day.isValid() ? day.year() * 12 + day.month() - 1 : -1;
}

QString monthName(int month)
{
    // Inverse of the month numbering: year padded to four digits, month to two.
    return QStringLiteral("%1-%2").arg(month / 12, 4, 10, QLatin1Char('0')).arg(month % 12 + 1, 2, 10, QLatin1Char('0'));
}

// The time of the first whole line of `bytes` that has one.
QDateTime firstLineTime(QByteArrayView bytes)
{
    // Lines without a time key, with fewer than 24 characters after it or an invalid time are
    // skipped.
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        const qsizetype at = line.indexOf(QByteArrayView("\"time\":\""));
        if (at < 0 || at + 8 + 24 > line.size())
            continue;
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(line.sliced(at + 8, 24)), Qt::ISODateWithMs);
        if (time.isValid())
            return time.toUTC();
    }
    return {};
}

// A transfer runs for minutes at most: lines more than this before `since`
// belong to transfers that started before it.
constexpr qint64 kSinceSlackSeconds = 24 * 3600;
constexpr qint64 kReadBlock = 256 * 1024;

// The lines of one journal file: at most its last kMaxJournalFileBytes; with
// `since`, reading backwards from the end stops at the first block that
// begins well before it.
QByteArray readJournalFile(const QString &path, const std::optional<QDateTime> &since)
{
    struct stat st { };
    const int fd = openRegular(path, O_RDONLY, &st);
    if (fd < 0)
        return {};
    const qint64 size = static_cast<qint64>(st.st_size);
    // Only the last kMaxJournalFileBytes of a file are read.
    const qint64 floor = std::max<qint64>(0, size - kMaxJournalFileBytes);
    qint64 from = size;
    QByteArray bytes;
    // Reads blocks backwards from the end, putting each before what was read so far.
    while (from > floor) {
        const qint64 n = std::min(kReadBlock, from - floor);
        QByteArray block(n, Qt::Uninitialized);
        if (!readAt(fd, from - n, block.data(), n))
            break;
        from -= n;
        bytes.prepend(block);
        // Lines are appended as they happen, so once the first whole line is more than a day
        // before `since`, earlier blocks hold only older lines.
        if (since && from > floor) {
            // The first line in what was read is whole after the first line break.
            const qsizetype cut = bytes.indexOf('\n');
            const QDateTime first = cut >= 0 ? firstLineTime(QByteArrayView(bytes).sliced(cut + 1)) : QDateTime();
            if (first.isValid() && first.secsTo(since->toUTC()) > kSinceSlackSeconds)
                break;
        }
    }
    ::close(fd);
    // Set both when the size cap was reached and when reading stopped early.
    if (from > 0) {
        // Begun in the middle of a line: that line is dropped.
        const qsizetype cut = bytes.indexOf('\n');
        bytes = cut < 0 ? QByteArray() : bytes.mid(cut + 1);
    }
    // A final line break keeps the last line of one file from merging with the first of the next.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes.append('\n');
    return bytes;
}

} // namespace

// The first two bytes of the file form, low byte first: 0x34, 0x12 give 0x1234; fewer bytes or a
// failure give 0.
std::uint16_t printTextChecksum(const PrintText &text)
{
    try {
        const QByteArray bytes = printTextFileBytes(text);
        if (bytes.size() < 2)
            return 0;
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0])
                                          | (static_cast<std::uint8_t>(bytes[1]) << 8));
    } catch (const PrintTextFileError &) {
        return 0;
    }
}

TransferJournal::TransferJournal(QString path)
    : m_path(std::move(path))
{
}

QString TransferJournal::pathIn(const QString &baseFolder)
{
    return QDir(baseFolder).filePath(FolderTable::folderName(Folder::Log) + QLatin1Char('/') + QLatin1String(kJournalFileName));
}

bool TransferJournal::append(const QByteArray &line, const QDateTime &time)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    // A failure here shows up when the file is opened.
    QDir().mkpath(folder);
    struct stat st { };
    int fd = -1;
    // Another program may rotate the file between our open and our lock:
    // then the name leads to a new file, which is opened again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Opened for reading too, so the first line's month can be read.
        fd = openRegular(m_path, O_RDWR | O_APPEND | O_CREAT, &st); // read: the first line's month
        if (fd < 0)
            return false;
        // flock is repeated while a signal interrupts it.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat named { };
        const QByteArray name = QFile::encodeName(m_path);
        // The name must still lead to the inode that was opened; otherwise it is opened again, and
        // after three misses append() gives false.
        if (::lstat(name.constData(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev)
            break;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        return false;
    ::fstat(fd, &st);
    const int month = monthOf(time);
    // An empty file takes the month of the line, so it is never rotated.
    const int first = st.st_size > 0 ? firstLineMonth(fd) : month;
    // A first line without a time (not ours) does not start a new month.
    if (st.st_size > 0 && ((first >= 0 && first != month) || st.st_size + line.size() > kMaxJournalFileBytes)) {
        // Rotation: the file becomes the archive of its first line's month.
        const int archived = first >= 0 ? first : month;
        QString target;
        // The first free name is taken: without a number, then "-2", "-3" and so on; a dangling
        // link counts as taken.
        for (int n = 1; n < 1000; ++n) {
            target = QDir(folder).filePath(QStringLiteral("transfers-") + monthName(archived)
                                           + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".jsonl"));
            if (!QFileInfo(target).exists() && !QFileInfo(target).isSymLink())
                break;
        }
        // The locked descriptor still refers to the archive, and writers waiting on the lock find
        // the name changed and reopen it.
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) == 0) {
            ::close(fd); // releases the lock; the archive is complete
            const QStringList names = QDir(folder).entryList({QStringLiteral("transfers-*.jsonl")}, QDir::Files | QDir::System);
            for (const QString &archive : names) {
                const int m = archiveMonth(archive);
                // Archives more than kJournalMonthsKept months before the line's month are
                // deleted; names that do not parse are kept.
                if (m >= 0 && m < month - kJournalMonthsKept)
                    QFile::remove(QDir(folder).filePath(archive));
            }
            // The new file is empty and so is not rotated again. When the rename fails, the line
            // goes into the current file.
            return append(line, time);
        }
    }
    // One write: appends of several programs never interleave.
    ssize_t written;
    // One write, repeated only while a signal interrupts it; a short write gives false, and fsync
    // puts the line on disk before true.
    do {
        written = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    } while (written < 0 && errno == EINTR);
    const bool ok = written == line.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QStringList TransferJournal::files() const
{
    const QFileInfo current(m_path);
    // Only names archiveMonth() can read are kept.
    QStringList names = current.dir().entryList({QStringLiteral("transfers-*.jsonl")}, QDir::Files | QDir::System, QDir::Name);
    names.removeIf([](const QString &n) { return archiveMonth(n) < 0; });
    // By month, and within a month by the number after it.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int ma = archiveMonth(a), mb = archiveMonth(b);
        if (ma != mb)
            return ma < mb;
        // Length goes before text, so the name without a number precedes "-2" and "-9" precedes
        // "-10".
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    QStringList paths;
    for (const QString &n : names)
        paths << current.dir().filePath(n);
    // The current file comes last, after all archives.
    paths << m_path;
    return paths;
}

bool TransferJournal::begin(JournalRecord &record)
{
    // Each begin() gets a new id and start time, and finish() must be given the same record so its
    // line carries that id.
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.started = QDateTime::currentDateTimeUtc();
    record.finished = QDateTime();
    QJsonArray slotNumbers;
    for (int slot : record.slotNumbers)
        slotNumbers.append(slot);
    const QJsonObject line{{QStringLiteral("event"), QStringLiteral("started")},
                           {QStringLiteral("id"), record.id},
                           {QStringLiteral("time"), timeText(record.started)},
                           {QStringLiteral("operation"), record.operation},
                           {QStringLiteral("program"), record.program},
                           {QStringLiteral("device"), record.device},
                           {QStringLiteral("port"), record.port},
                           {QStringLiteral("slots"), slotNumbers},
                           {QStringLiteral("texts"), textsJson(record.texts)},
                           {QStringLiteral("verify"), record.verify},
                           {QStringLiteral("stateFound"), record.stateFound}};
    // The line's own time decides the month of rotation.
    return append(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n', record.started);
}

bool TransferJournal::finish(JournalRecord &record)
{
    // The texts are written again so parse() can replace those of the start line.
    record.finished = QDateTime::currentDateTimeUtc();
    const QJsonObject line{{QStringLiteral("event"), QStringLiteral("finished")},
                           {QStringLiteral("id"), record.id},
                           {QStringLiteral("time"), timeText(record.finished)},
                           {QStringLiteral("result"), record.result},
                           {QStringLiteral("message"), record.message},
                           {QStringLiteral("verified"), record.verified},
                           {QStringLiteral("texts"), textsJson(record.texts)},
                           {QStringLiteral("stateLeft"), record.stateLeft},
                           {QStringLiteral("slotResults"), slotResultsJson(record.slotResults)}};
    return append(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n', record.finished);
}

bool TransferJournal::recordHeal(JournalRecord &record)
{
    // A heal is a record of its own with a new id; "of" names the transfer it heals.
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.started = record.finished = QDateTime::currentDateTimeUtc();
    record.operation = QString::fromLatin1(kJournalHeal);
    record.result = QString::fromLatin1(kJournalOk);
    const QJsonObject line{{QStringLiteral("event"), QStringLiteral("healed")},
                           {QStringLiteral("id"), record.id},
                           {QStringLiteral("time"), timeText(record.started)},
                           {QStringLiteral("of"), record.healedId},
                           {QStringLiteral("program"), record.program},
                           {QStringLiteral("device"), record.device},
                           {QStringLiteral("port"), record.port},
                           {QStringLiteral("stateFound"), record.stateFound},
                           {QStringLiteral("stateLeft"), record.stateLeft},
                           {QStringLiteral("message"), record.message}};
    return append(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n', record.started);
}

std::optional<JournalRecord> TransferJournal::leftInPc(const QString &port, const QString &device) const
{
    // Only the last record of the printer counts; a month is plenty to find it.
    const QList<JournalRecord> records = read(QDateTime::currentDateTimeUtc().addDays(-31));
    // Newest first: the first record of this printer decides.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        const JournalRecord &r = records[i];
        // The same port and, where both are known, the same device name.
        const bool samePort = !port.isEmpty() && !r.port.isEmpty() ? r.port == port : !device.isEmpty() && r.device == device;
        const bool same = samePort && (device.isEmpty() || r.device.isEmpty() || r.device == device);
        if (!same)
            continue;
        constexpr int kPc = 5;
        // An interrupted transfer counts whatever its state; a failed or mismatched one only if it
        // left state 5 or an unknown state 0; a heal never counts.
        const bool failed = r.result == QLatin1String(kJournalFailed) || r.result == QLatin1String(kJournalMismatch);
        if (r.operation != QLatin1String(kJournalHeal)
            && (r.result == QLatin1String(kJournalInterrupted) || (failed && (r.stateLeft == kPc || r.stateLeft == 0))))
            return r;
        // The printer's newest record that does not qualify ends the search, so an older failure
        // followed by a success or heal is not healed again.
        return std::nullopt;
    }
    return std::nullopt;
}

QList<JournalRecord> TransferJournal::parse(const QByteArray &bytes)
{
    QList<JournalRecord> records;
    QHash<QString, qsizetype> byId;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        start = end + 1;
        // Empty lines and lines longer than kMaxLineBytes are skipped.
        if (line.isEmpty() || line.size() > kMaxLineBytes)
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toByteArray(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            continue; // a line cut short by a crash, or not ours
        const QJsonObject o = doc.object();
        const QString event = o.value(QStringLiteral("event")).toString();
        const QString id = o.value(QStringLiteral("id")).toString();
        const QDateTime time = timeFrom(o.value(QStringLiteral("time")));
        // Lines without an id or a valid time are ignored.
        if (id.isEmpty() || !time.isValid())
            continue;
        if (event == QLatin1String("started")) {
            // Only the first start of an id counts.
            if (byId.contains(id))
                continue;
            JournalRecord r;
            r.id = id;
            r.started = time;
            r.operation = o.value(QStringLiteral("operation")).toString();
            r.program = o.value(QStringLiteral("program")).toString();
            r.device = o.value(QStringLiteral("device")).toString();
            r.port = o.value(QStringLiteral("port")).toString();
            r.slotNumbers = slotsFrom(o.value(QStringLiteral("slots")));
            r.texts = textsFrom(o.value(QStringLiteral("texts")));
            r.verify = o.value(QStringLiteral("verify")).toBool();
            r.stateFound = stateFrom(o.value(QStringLiteral("stateFound")));
            // A start without a finish stays interrupted.
            r.result = QString::fromLatin1(kJournalInterrupted);
            byId.insert(id, records.size());
            records.append(r);
        } else if (event == QLatin1String("finished")) {
            const auto it = byId.constFind(id);
            // A finish whose start was not read is dropped.
            if (it == byId.cend())
                continue;
            JournalRecord &r = records[*it];
            // Only the first finish of a record counts.
            if (r.finished.isValid())
                continue;
            r.finished = time;
            r.result = o.value(QStringLiteral("result")).toString();
            // An empty or "interrupted" result becomes failed, so "interrupted" means only that no
            // finish line exists.
            if (r.result.isEmpty() || r.result == QLatin1String(kJournalInterrupted))
                r.result = QString::fromLatin1(kJournalFailed);
            r.message = o.value(QStringLiteral("message")).toString();
            r.verified = o.value(QStringLiteral("verified")).toBool();
            const QList<JournalText> texts = textsFrom(o.value(QStringLiteral("texts")));
            // The finish's texts replace those of the start only when present.
            if (!texts.isEmpty())
                r.texts = texts;
            r.stateLeft = stateFrom(o.value(QStringLiteral("stateLeft")));
            r.slotResults = slotResultsFrom(o.value(QStringLiteral("slotResults")));
        } else if (event == QLatin1String("healed")) {
            // Heals share the id table with starts, so a repeated id is ignored.
            if (byId.contains(id))
                continue;
            JournalRecord r;
            r.id = id;
            r.started = r.finished = time;
            r.operation = QString::fromLatin1(kJournalHeal);
            r.program = o.value(QStringLiteral("program")).toString();
            r.device = o.value(QStringLiteral("device")).toString();
            r.port = o.value(QStringLiteral("port")).toString();
            r.healedId = o.value(QStringLiteral("of")).toString();
            r.stateFound = stateFrom(o.value(QStringLiteral("stateFound")));
            r.stateLeft = stateFrom(o.value(QStringLiteral("stateLeft")));
            r.message = o.value(QStringLiteral("message")).toString();
            r.result = QString::fromLatin1(kJournalOk);
            byId.insert(id, records.size());
            records.append(r);
        }
    }
    return records;
}

QList<JournalRecord> TransferJournal::read(const std::optional<QDateTime> &since) const
{
    const QStringList paths = files();
    const int sinceMonth = since ? monthOf(*since) : -1;
    QByteArray bytes;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // An archive ends before the month the next file begins with: one
        // whose successor begins before the month of `since` is not read.
        if (since && i + 1 < paths.size() - 1 && archiveMonth(QFileInfo(paths[i + 1]).fileName()) < sinceMonth)
            continue;
        bytes += readJournalFile(paths[i], since);
    }
    // All files are parsed as one text, so a finish in a later file joins its start in an earlier
    // one.
    QList<JournalRecord> records = parse(bytes);
    if (since) {
        const QDateTime from = since->toUTC();
        // Filtering by start: a transfer begun before `since` is left out even if it finished
        // after.
        records.removeIf([&](const JournalRecord &r) { return r.started < from; });
    }
    return records;
}

// One object per record; finish time, states, slot results and heal id are written only when set,
// so a state of 0 is left out.
QByteArray TransferJournal::toJson(const JournalRecord &record)
{
    QJsonArray slotNumbers;
    for (int slot : record.slotNumbers)
        slotNumbers.append(slot);
    QJsonObject o{{QStringLiteral("id"), record.id},
                  {QStringLiteral("started"), timeText(record.started)},
                  {QStringLiteral("operation"), record.operation},
                  {QStringLiteral("program"), record.program},
                  {QStringLiteral("device"), record.device},
                  {QStringLiteral("port"), record.port},
                  {QStringLiteral("slots"), slotNumbers},
                  {QStringLiteral("texts"), textsJson(record.texts)},
                  {QStringLiteral("verify"), record.verify},
                  {QStringLiteral("verified"), record.verified},
                  {QStringLiteral("result"), record.result},
                  {QStringLiteral("message"), record.message}};
    if (record.finished.isValid())
        o.insert(QStringLiteral("finished"), timeText(record.finished));
    if (record.stateFound)
        o.insert(QStringLiteral("stateFound"), record.stateFound);
    if (record.stateLeft)
        o.insert(QStringLiteral("stateLeft"), record.stateLeft);
    if (!record.slotResults.isEmpty())
        o.insert(QStringLiteral("slotResults"), slotResultsJson(record.slotResults));
    if (!record.healedId.isEmpty())
        o.insert(QStringLiteral("healed"), record.healedId);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace tamrix
