#pragma once
// The transfer journal lines of one send or fetch of tamrixctl.
#include "link/printercommands.h"
#include "link/transferjournal.h"

#include <QList>
#include <QString>

namespace tamrixctl {

class JournalSession {
public:
    // `operation` "send", "fetch", "set" or "firmware". The printer's device
    // name, port and state are read through `commands` when the session
    // begins.
    JournalSession(const QString &operation, QList<int> slotNumbers, bool verify);

    void setTexts(const QList<tamrix::JournalText> &texts) { m_record.texts = texts; }
    // Writes the started line (a journal that cannot be written is reported
    // once on stderr; the transfer goes on).
    void begin(tamrix::link::PrinterCommands &commands);
    // The state the printer was found in (0 when it did not answer).
    int stateFound() const { return m_record.stateFound; }
    // What a failed transfer left: the printer's state and the slots' contents.
    void setLeft(int state, const QList<std::pair<int, QString>> &slotResults)
    {
        m_record.stateLeft = state;
        m_record.slotResults = slotResults;
    }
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
