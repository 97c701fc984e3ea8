/*
 * Records one send, fetch, set or firmware transfer in the transfer journal. The constructor finds
 * the journal from the base folder resolved from the application's folder and TAMRIX_HOME, and
 * fills the record's fixed fields. begin reads the device name, port and state through the printer
 * commands and writes the started line. finish writes the finished line only if begin wrote its
 * line, so begin must come first. The two free functions turn download and upload result codes
 * into the journal's results.
 */
#include "journalsession.h"

#include "command.h"

#include "base/folders.h"
#include "link/printerrecovery.h"
#include "link/printtransfer.h"

#include <QCoreApplication>

namespace tamrixctl {

using namespace tamrix;

JournalSession::JournalSession(const QString &operation, QList<int> slotNumbers, bool verify)
    : m_journal(TransferJournal::pathIn(
        resolveBaseFolder(QCoreApplication::applicationDirPath(), qEnvironmentVariable("TAMRIX_HOME"))))
{
    m_record.operation = operation;
    m_record.program = QStringLiteral("tamrixctl");
    m_record.slotNumbers = std::move(slotNumbers);
    m_record.verify = verify;
}

void JournalSession::begin(link::PrinterCommands &commands)
{
    link::DeviceInfo info;
    // A read that does not answer 0 leaves its field at its default; the session begins anyway.
    if (commands.readDeviceName(&info) == 0)
        m_record.device = QString::fromLatin1(info.text).trimmed();
    m_record.port = commands.link().openDevicePath();
    int state = 0;
    if (commands.readState(&state) == 0)
        m_record.stateFound = state;
    // finish checks this, so a journal whose started line failed gets no finished line and no
    // second warning.
    m_begun = m_journal.begin(m_record);
    if (!m_begun)
        verbError(QStringLiteral("warning: cannot write the transfer journal %1").arg(m_journal.path()));
}

void JournalSession::finish(const QString &result, const QString &message, bool verified)
{
    if (!m_begun)
        return;
    m_record.result = result;
    m_record.message = message;
    m_record.verified = verified;
    // A left state already given through setLeft wins; otherwise a successful transfer records
    // stateToRestore of the state found.
    if (result == QLatin1String(kJournalOk) && !m_record.stateLeft)
        m_record.stateLeft = stateToRestore(m_record.stateFound);
    if (!m_journal.finish(m_record))
        verbError(QStringLiteral("warning: cannot write the transfer journal %1").arg(m_journal.path()));
}

QString downloadJournalResult(int result)
{
    switch (result) {
    case kDownloadDone: return QString::fromLatin1(kJournalOk);
    // These three results count as refused; any other code but done counts as failed.
    case kDownloadDateDiffers:
    case kDownloadOffsetUnsupported:
    case kDownloadChangeModeUnsupported: return QString::fromLatin1(kJournalRefused);
    default: return QString::fromLatin1(kJournalFailed);
    }
}

QString uploadJournalResult(int result)
{
    // A date warning still counts as ok.
    return result == kUploadDone || result == kUploadDateWarning ? QString::fromLatin1(kJournalOk)
                                                                 : QString::fromLatin1(kJournalFailed);
}

} // namespace tamrixctl
