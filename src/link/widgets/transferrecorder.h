#pragma once
// Writes the transfer journal for the printer frame: a started line when a
// download or upload begins (each retry is a transfer of its own) and a
// finished line with its result and message when it ends.
#include "link/transferjournal.h"
#include "link/widgets/printerframe.h"

#include <QObject>

namespace tamrix {

namespace link {
class PrinterCommands;
}
class MainWindow;

class TransferRecorder : public QObject {
    Q_OBJECT
public:
    TransferRecorder(MainWindow &main, link::PrinterCommands &commands, PrinterFrame &frame);

    QString journalPath() const { return m_journal.path(); }

private:
    void started(PrinterFrame::Transfer transfer);
    void finished(PrinterFrame::Transfer transfer, int result);

    MainWindow &m_main;
    link::PrinterCommands &m_commands;
    PrinterFrame &m_frame;
    TransferJournal m_journal;
    JournalRecord m_record;
    bool m_open = false;
};

} // namespace tamrix
