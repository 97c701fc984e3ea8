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
// The journal is kept bounded: when the first line of the month is written
// (or the file reaches kMaxJournalFileBytes), the file is renamed to
// "transfers-YYYY-MM.jsonl" after the month of its first line and a new one
// begun; archives older than a year are deleted. Only regular files are
// read or written (never through a link, never a device or a pipe), and at
// most kMaxJournalFileBytes of each (the newest lines of a larger file).
//
// A transfer that failed with the printer left in state 5 ('PC') says so in
// its finished line ("stateLeft":5); when a later contact finds the printer
// still there and puts it back, a "healed" line records that.
//
//   {"event":"started","id":"…","time":"2026-12-13T10:00:00.000Z","operation":"send",
//    "program":"tamrixctl","device":"Tamrix50","port":"/dev/ttyUSB0","slots":[1],
//    "texts":[{"slot":1,"name":"Eier.tmx","checksum":"0x1A2B"}],"verify":true}
//   {"event":"finished","id":"…","time":"…","result":"ok","message":"…","verified":true,
//    "texts":[…],"stateLeft":4,"slotResults":[{"slot":1,"content":"new"}]}
//   {"event":"healed","id":"…","time":"…","of":"<id of the transfer>","program":"tamrixctl",
//    "device":"…","port":"…","stateLeft":4}
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

namespace tamrix {

inline constexpr const char *kJournalFileName = "transfers.jsonl";
// The largest journal file written or read.
inline constexpr qint64 kMaxJournalFileBytes = 8 * 1024 * 1024;
// Months of archives kept besides the current one.
inline constexpr int kJournalMonthsKept = 12;

// Results of a transfer as the journal names them.
inline constexpr const char *kJournalOk = "ok";
inline constexpr const char *kJournalFailed = "failed";           // the link or a step failed
inline constexpr const char *kJournalRefused = "refused";         // nothing was done (date, state, usage)
inline constexpr const char *kJournalMismatch = "mismatch";       // verification found a difference
inline constexpr const char *kJournalInterrupted = "interrupted"; // no finished line
// The operation of a "healed" record: a later contact put a printer back
// into its state that a failed transfer had left in 'PC'.
inline constexpr const char *kJournalHeal = "heal";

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
    int stateFound = 0;    // the printer's state before the transfer (0: not known)
    int stateLeft = 0;     // its state when the transfer ended (0: not known)
    // What each slot held when a failed transfer ended: "new", "old",
    // "empty" or "unknown".
    QList<std::pair<int, QString>> slotResults;
    QString healedId; // a heal: the transfer whose 'PC' was undone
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
    // verified, texts, state left, slot results); fills in the end time.
    bool finish(JournalRecord &record);
    // Writes a "healed" line: `record` gets a new id and its time (started
    // and finished), operation kJournalHeal and result ok.
    bool recordHeal(JournalRecord &record);

    // The transfer that left the printer on `port` (with the same `device`
    // name where both are known; by the name alone when the port is not
    // known) in 'PC' if it is the last record of that
    // printer: a failed or interrupted transfer with state left 5 (or, when
    // interrupted, found in any state and asked for 'PC'), not yet healed.
    std::optional<JournalRecord> leftInPc(const QString &port, const QString &device) const;

    // The transfers in the journal, oldest first, those started before
    // `since` left out. Malformed lines are skipped.
    QList<JournalRecord> read(const std::optional<QDateTime> &since = std::nullopt) const;
    static QList<JournalRecord> parse(const QByteArray &bytes);
    // The files the journal reads, oldest first (archives, then the current one).
    QStringList files() const;

    // One record as a JSON object (for listings).
    static QByteArray toJson(const JournalRecord &record);

private:
    bool append(const QByteArray &line, const QDateTime &time);

    QString m_path;
};

} // namespace tamrix
