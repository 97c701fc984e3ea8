#pragma once
// The transfer journal lines of one send or fetch of tamrixctl.
#include "link/printercommands.h"
#include "link/transferjournal.h"

#include <QList>
#include <QString>

namespace tamrixctl {

class JournalSession {
public:
    // `operation` "send" or "fetch". The printer's device name and port are
    // read through `commands` when the session begins.
    JournalSession(const QString &operation, QList<int> slotNumbers, bool verify);

    void setTexts(const QList<tamrix::JournalText> &texts) { m_record.texts = texts; }
    // Writes the started line (a journal that cannot be written is reported
    // once on stderr; the transfer goes on).
    void begin(tamrix::link::PrinterCommands &commands);
    // Writes the finished line.
    void finish(const QString &result, const QString &message, bool verified = false);

private:
    tamrix::TransferJournal m_journal;
    tamrix::JournalRecord m_record;
    bool m_begun = false;
};

// The journal's result for a download or upload result of the machines.
QString downloadJournalResult(int result);
QString uploadJournalResult(int result);

} // namespace tamrixctl
