#pragma once
// Writes the transfer journal for the printer frame: a started line when a
// download or upload begins (each retry is a transfer of its own) and a
// finished line with its result and message when it ends.
#include "link/transferjournal.h"
#include "link/widgets/druckerframe.h"

#include <QObject>

namespace tamrix {

namespace link {
class PrinterCommands;
}
class TForm_Main;

class TransferRecorder : public QObject {
    Q_OBJECT
public:
    TransferRecorder(TForm_Main &main, link::PrinterCommands &commands, TFrame_Drucker &frame);

    QString journalPath() const { return m_journal.path(); }

private:
    void started(TFrame_Drucker::Transfer transfer);
    void finished(TFrame_Drucker::Transfer transfer, int result);

    TForm_Main &m_main;
    link::PrinterCommands &m_commands;
    TFrame_Drucker &m_frame;
    TransferJournal m_journal;
    JournalRecord m_record;
    bool m_open = false;
};

} // namespace tamrix
