// Fuzz target for the reader of the transfer journal: any bytes, as lines of
// the journal file or as the file itself, give the transfers it holds
// (malformed lines skipped), each of which lists as one JSON object.
#include "fuzzsupport.h"

#include "link/transferjournal.h"

#include <QJsonDocument>

#include <cstdlib>

using namespace tamrix;

namespace {

void writeCorpus(const QDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("journal.seed"));
    QFile::remove(path);
    TransferJournal journal(path);
    JournalRecord sent;
    sent.operation = QStringLiteral("send");
    sent.port = QStringLiteral("/dev/ttyUSB0");
    sent.slotNumbers = {1, 2};
    journal.begin(sent);
    sent.result = QString::fromLatin1(kJournalOk);
    sent.message = QStringLiteral("sent");
    sent.texts = {JournalText{1, QStringLiteral("Eier_01.tmx"), 0x1234}, JournalText{2, QStringLiteral("Eier_02.tmx"), 0}};
    journal.finish(sent);
    JournalRecord cut;
    cut.operation = QStringLiteral("fetch");
    cut.slotNumbers = {8};
    journal.begin(cut); // never finished: interrupted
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
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const QList<JournalRecord> records = TransferJournal::parse(bytes);
    if (records.size() > bytes.count('\n') + 1)
        std::abort();
    for (const JournalRecord &record : records) {
        QJsonParseError error{};
        if (!QJsonDocument::fromJson(TransferJournal::toJson(record), &error).isObject())
            std::abort();
    }

    // The same bytes as the journal file, read whole and from a day on.
    const QString path = fuzzsupport::scratch().filePath(QStringLiteral("transfers.jsonl"));
    fuzzsupport::writeFile(path, data, size);
    const TransferJournal journal(path);
    const QList<JournalRecord> all = journal.read();
    if (all.size() != records.size())
        std::abort();
    const QList<JournalRecord> later = journal.read(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    if (later.size() > all.size())
        std::abort();
    return 0;
}
