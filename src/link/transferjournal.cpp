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

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tamrix {

namespace {

constexpr qsizetype kMaxLineBytes = 64 * 1024; // longer lines are not ours
constexpr qsizetype kMaxTexts = 8;

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString checksumText(std::uint16_t checksum)
{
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
        const int slot = v.toInt();
        if (slot >= 1 && slot <= 8 && !slotNumbers.contains(slot))
            slotNumbers.append(slot);
    }
    return slotNumbers;
}

QDateTime timeFrom(const QJsonValue &value)
{
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (time.isValid())
        time = time.toUTC();
    return time;
}

} // namespace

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

bool TransferJournal::append(const QByteArray &line)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    // One write: appends of several programs never interleave.
    ssize_t written;
    do {
        written = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    } while (written < 0 && errno == EINTR);
    const bool ok = written == line.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool TransferJournal::begin(JournalRecord &record)
{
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
                           {QStringLiteral("verify"), record.verify}};
    return append(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

bool TransferJournal::finish(JournalRecord &record)
{
    record.finished = QDateTime::currentDateTimeUtc();
    const QJsonObject line{{QStringLiteral("event"), QStringLiteral("finished")},
                           {QStringLiteral("id"), record.id},
                           {QStringLiteral("time"), timeText(record.finished)},
                           {QStringLiteral("result"), record.result},
                           {QStringLiteral("message"), record.message},
                           {QStringLiteral("verified"), record.verified},
                           {QStringLiteral("texts"), textsJson(record.texts)}};
    return append(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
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
        if (id.isEmpty() || !time.isValid())
            continue;
        if (event == QLatin1String("started")) {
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
            r.result = QString::fromLatin1(kJournalInterrupted);
            byId.insert(id, records.size());
            records.append(r);
        } else if (event == QLatin1String("finished")) {
            const auto it = byId.constFind(id);
            if (it == byId.cend())
                continue;
            JournalRecord &r = records[*it];
            if (r.finished.isValid())
                continue;
            r.finished = time;
            r.result = o.value(QStringLiteral("result")).toString();
            if (r.result.isEmpty() || r.result == QLatin1String(kJournalInterrupted))
                r.result = QString::fromLatin1(kJournalFailed);
            r.message = o.value(QStringLiteral("message")).toString();
            r.verified = o.value(QStringLiteral("verified")).toBool();
            const QList<JournalText> texts = textsFrom(o.value(QStringLiteral("texts")));
            if (!texts.isEmpty())
                r.texts = texts;
        }
    }
    return records;
}

QList<JournalRecord> TransferJournal::read(const std::optional<QDateTime> &since) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<JournalRecord> records = parse(file.readAll());
    if (since) {
        const QDateTime from = since->toUTC();
        records.removeIf([&](const JournalRecord &r) { return r.started < from; });
    }
    return records;
}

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
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace tamrix
