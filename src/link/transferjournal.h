#pragma once
// The transfer journal: one JSON line per event of every send to and fetch
// from the printer, in the file "transfers.jsonl" of the LOG folder below the
// base folder. A transfer writes a "started" line before it talks to the
// printer and a "finished" line with its result afterwards; a transfer whose
// program ended in between (a crash, a kill, a power cut) keeps only its
// started line and reads back as "interrupted".
//
// Each line is appended with one write() on a file opened with O_APPEND, so
// lines of several programs never interleave and a crash leaves at most the
// last line incomplete (the reader skips it).
//
//   {"event":"started","id":"…","time":"2026-12-13T10:00:00.000Z","operation":"send",
//    "program":"tamrixctl","device":"Tamrix50","port":"/dev/ttyUSB0","slots":[1],
//    "texts":[{"slot":1,"name":"Eier.tmx","checksum":"0x1A2B"}],"verify":true}
//   {"event":"finished","id":"…","time":"…","result":"ok","message":"…","verified":true,
//    "texts":[…]}
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tamrix {

inline constexpr const char *kJournalFileName = "transfers.jsonl";

// Results of a transfer as the journal names them.
inline constexpr const char *kJournalOk = "ok";
inline constexpr const char *kJournalFailed = "failed";           // the link or a step failed
inline constexpr const char *kJournalRefused = "refused";         // nothing was done (date, state, usage)
inline constexpr const char *kJournalMismatch = "mismatch";       // verification found a difference
inline constexpr const char *kJournalInterrupted = "interrupted"; // no finished line

struct JournalText {
    int slot = 0;               // 1 ... 8
    QString name;               // file name of the print text
    std::uint16_t checksum = 0; // checksum of its print-text file
    friend bool operator==(const JournalText &, const JournalText &) = default;
};

struct JournalRecord {
    QString id;
    QDateTime started;  // UTC
    QDateTime finished; // UTC; invalid while the transfer runs or when it was interrupted
    QString operation;  // "send" or "fetch"
    QString program;    // "tamrixctl" or "tamrix"
    QString device;     // device name of the printer
    QString port;       // device path of the port
    QList<int> slotNumbers;
    QList<JournalText> texts;
    bool verify = false;   // verification was asked for
    bool verified = false; // every slot was read back and matched
    QString result;        // one of the kJournal… results
    QString message;       // the message shown to the user
};

class PrintText;

// The checksum of a print text's file (as it would be saved); 0 when the
// format cannot hold it.
std::uint16_t printTextChecksum(const PrintText &text);

class TransferJournal {
public:
    explicit TransferJournal(QString path);

    // The journal below a base folder: BASE/LOG/transfers.jsonl.
    static QString pathIn(const QString &baseFolder);

    QString path() const { return m_path; }

    // Writes the started line; fills in the record's id and start time.
    // False when the journal cannot be written (the transfer goes on).
    bool begin(JournalRecord &record);
    // Writes the finished line of a begun record (result, message,
    // verified, texts); fills in the end time.
    bool finish(JournalRecord &record);

    // The transfers in the journal, oldest first, those started before
    // `since` left out. Malformed lines are skipped.
    QList<JournalRecord> read(const std::optional<QDateTime> &since = std::nullopt) const;
    static QList<JournalRecord> parse(const QByteArray &bytes);

    // One record as a JSON object (for listings).
    static QByteArray toJson(const JournalRecord &record);

private:
    bool append(const QByteArray &line);

    QString m_path;
};

} // namespace tamrix
