/*
 * Keeps the transfer journal in step with the printer frame: each transferStarted fills a fresh
 * record and opens a journal entry, and the matching transferFinished adds the result, the message
 * and the state the printer was left in, then closes it. The recorder is a child of the frame, so
 * it is destroyed with it. m_open links the two calls: a finish without a successful begin writes
 * nothing.
 */
#include "link/widgets/transferrecorder.h"

#include "app/widgets/mainwindow.h"
#include "link/printercommands.h"
#include "link/printerrecovery.h"
#include "link/printtransfer.h"

#include <QFileInfo>

namespace tamrix {

namespace {

bool isDownload(PrinterFrame::Transfer t)
{
    return t == PrinterFrame::Transfer::Download || t == PrinterFrame::Transfer::DownloadGroup;
}

bool isGroup(PrinterFrame::Transfer t)
{
    return t == PrinterFrame::Transfer::DownloadGroup || t == PrinterFrame::Transfer::UploadGroup;
}

} // namespace

TransferRecorder::TransferRecorder(MainWindow &main, link::PrinterCommands &commands, PrinterFrame &frame)
    : QObject(&frame)
    , m_main(main)
    , m_commands(commands)
    , m_frame(frame)
    , m_journal(TransferJournal::pathIn(main.folders().baseFolder()))
{
    connect(&frame, &PrinterFrame::transferStarted, this, &TransferRecorder::started);
    connect(&frame, &PrinterFrame::transferFinished, this, &TransferRecorder::finished);
}

void TransferRecorder::started(PrinterFrame::Transfer transfer)
{
    // A fresh record, so no field of the previous transfer carries over.
    m_record = JournalRecord{};
    // A download goes to the printer and is journalled as "send"; an upload reads from it and is
    // journalled as "fetch".
    m_record.operation = isDownload(transfer) ? QStringLiteral("send") : QStringLiteral("fetch");
    m_record.program = QStringLiteral("tamrix");
    m_record.verify = isDownload(transfer) && m_frame.verifyWanted();
    // A group transfer covers slots 1 ... Group::kSize; a single one covers only the main window's
    // current slot, for example 3 ... 3.
    const int first = isGroup(transfer) ? 1 : m_main.currentNumber();
    const int last = isGroup(transfer) ? Group::kSize : first;
    for (int n = first; n <= last; ++n) {
        m_record.slotNumbers << n;
        // Only downloads list their texts, each with its file name without folder and its
        // checksum.
        if (isDownload(transfer)) {
            const PrintText &text = m_main.group().text(n);
            m_record.texts << JournalText{n, QFileInfo(text.filePath()).fileName(), printTextChecksum(text)};
        }
    }
    // The device name costs one request; a printer that does not answer
    // it will fail the transfer as well.
    link::DeviceInfo info;
    if (m_commands.readDeviceName(&info) == 0)
        m_record.device = QString::fromLatin1(info.text).trimmed();
    m_record.port = m_commands.link().openDevicePath();
    int state = 0;
    if (m_commands.readState(&state) == 0)
        m_record.stateFound = state;
    m_open = m_journal.begin(m_record);
}

void TransferRecorder::finished(PrinterFrame::Transfer transfer, int result)
{
    if (!m_open)
        return;
    m_open = false;
    if (isDownload(transfer)) {
        // Done maps to ok, failed and gave-up to failed, and every other code to refused.
        m_record.result = result == kDownloadDone                                  ? QString::fromLatin1(kJournalOk)
                          : result == kDownloadFailed || result == kDownloadGaveUp ? QString::fromLatin1(kJournalFailed)
                                                                                   : QString::fromLatin1(kJournalRefused);
        m_record.message = downloadMessage(result);
        if (result == kDownloadDone && m_frame.lastDownloadVerified()) {
            m_record.verified = true;
            m_record.message += QStringLiteral(" (geprüft)");
        } else if (result == kVerifyMismatch || result == kVerifyFailed) {
            m_record.result = QString::fromLatin1(result == kVerifyMismatch ? kJournalMismatch : kJournalFailed);
            m_record.message = m_frame.lastVerifyMessage();
        }
    } else {
        // A date warning still counts as a successful upload.
        const bool ok = result == kUploadDone || result == kUploadDateWarning;
        m_record.result = QString::fromLatin1(ok ? kJournalOk : kJournalFailed);
        m_record.message = uploadMessage(result);
    }
    // What a failure left; a transfer that ended well put the state back itself.
    if (const auto &left = m_frame.lastLeft(); left && m_record.result != QLatin1String(kJournalOk)) {
        m_record.stateLeft = left->state;
        for (const auto &[slot, content] : left->slotClasses)
            m_record.slotResults.append({slot, slotClassName(content)});
    } else if (m_record.result == QLatin1String(kJournalOk)) {
        m_record.stateLeft = stateToRestore(m_record.stateFound);
    }
    m_journal.finish(m_record);
}

} // namespace tamrix
