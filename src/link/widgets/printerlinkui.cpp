#include "link/widgets/printerlinkui.h"

#include "link/transferjournal.h"
#include "link/widgets/transferrecorder.h"

#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "link/printerstate.h"
#include "link/printtransferrender.h"
#include "link/widgets/printerframe.h"
#include "link/widgets/readgroupwindow.h"
#include "model/colors.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>

#include <cerrno>

namespace tamrix {

using mainkeys::k;

PrinterLinkUi::PrinterLinkUi(MainWindow &main, link::PrinterCommands &commands)
    : QObject(&main)
    , m_main(main)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("PrinterLinkUi"));
    m_search = std::make_unique<link::PrinterSearch>(commands);
    m_poll = std::make_unique<link::StatusPoll>(commands, m_search.get());
    m_poll->setJournal(TransferJournal::pathIn(main.folders().baseFolder()), QStringLiteral("tamrix"));
    applyTexts();
    onTextsChanged(this, [this] { applyTexts(); });

    // "Found" runs on the user-interface thread while the search thread waits.
    connect(m_search.get(), &link::PrinterSearch::found, this, &PrinterLinkUi::found,
            Qt::BlockingQueuedConnection);
    // A port the user may not open is named in the red indicator's hint,
    // with the way out.
    connect(
        m_search.get(), &link::PrinterSearch::openFailed, this,
        [this](int portNumber, int errorNumber) {
            if (m_stopping || (errorNumber != EACCES && errorNumber != EPERM))
                return;
            const link::PortCatalogue catalogue = m_commands.link().catalogue();
            const link::PortEntry *entry = catalogue.find(portNumber);
            const QString device = entry ? entry->devicePath : link::portHint(portNumber);
            if (!m_deniedPorts.contains(device))
                m_deniedPorts << device;
            m_main.setSearchHint(tx(k("AnsiString_Hinweis_KeineBerechtigung")).arg(m_deniedPorts.join(QStringLiteral(", "))));
        },
        Qt::QueuedConnection);
    // The link-quality label is only ever set on the user-interface thread,
    // in the order the values arose (queued calls that die with the label).
    QLabel *label = main.linkQualityLabel();
    connect(
        &commands.link(), &link::SerialLink::linkQualityTextChanged, label,
        [label](const QString &text) { label->setText(text); }, Qt::QueuedConnection);
    connect(
        m_poll.get(), &link::StatusPoll::linkQualityChanged, label,
        [label](int quality) { label->setText(link::SerialLink::linkQualityText(quality)); },
        Qt::QueuedConnection);
    connect(m_poll.get(), &link::StatusPoll::captionChanged, this,
            [this](const QString &caption) { m_main.setCaption(caption); });
    connect(m_poll.get(), &link::StatusPoll::searchStarted, this, [this] {
        m_main.searchTimer()->setInterval(100);
        m_main.searchTimer()->start();
    });

    // The transfer waits for the green indicator.
    m_transferPrinter =
        std::make_unique<CommandTransferPrinter>(commands, [this] { return linkIndicatorGreen(); });
    m_groupWindow = new ReadGroupWindow(&main);
    m_frame = new PrinterFrame(main, *m_transferPrinter, defaultTransferRenderer(main.folder(Folder::Tmp)),
                               m_groupWindow);
    main.installWorkFrame(WorkFrameKind::Printer, m_frame, QLatin1String(PrinterFrame::kTitleKey));
    new TransferRecorder(main, commands, *m_frame); // owned by the frame

    main.setCommandHandler(MainCommand::StartSearch, [this] { m_search->setActive(true); });
    main.setCommandHandler(MainCommand::StatusPoll, [this] { pollStatus(); });
    main.setCommandHandler(MainCommand::TextToPrinter, [this] { m_frame->sendTextToPrinter(); });
    main.setCommandHandler(MainCommand::TextFromPrinter, [this] { m_frame->fetchTextFromPrinter(); });
    main.setCommandHandler(MainCommand::GroupToPrinter, [this] { m_frame->sendGroupToPrinter(); });
    main.setCommandHandler(MainCommand::GroupFromPrinter, [this] { m_frame->fetchGroupFromPrinter(); });

    m_thread = std::make_unique<link::PrinterSearchThread>(*m_search);
    m_thread->start(QThread::NormalPriority);
}

PrinterLinkUi::~PrinterLinkUi()
{
    // The thread may be waiting for "found" to run here: serve it (as a
    // no-op) until the thread has closed the port and ended.
    m_stopping = true;
    m_search->requestStop();
    while (!m_thread->wait(20))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_thread.reset();
}

bool PrinterLinkUi::linkIndicatorGreen() const
{
    return m_main.linkIndicator()->palette().color(QPalette::Window) == colors::lime;
}

void PrinterLinkUi::startSearch()
{
    m_main.searchTimer()->setInterval(100);
    m_main.searchTimer()->start();
    m_search->setActive(true);
}

void PrinterLinkUi::found(int portNumber)
{
    if (m_stopping)
        return;
    // Turns the indicator green and stops the search timer.
    m_deniedPorts.clear();
    // A cable port by its number, a network printer by its name and address.
    m_foundText = m_search->foundHint(portNumber);
    m_main.printerFound(m_foundText);
}

QString PrinterLinkUi::foundPrinterText() const
{
    return linkIndicatorGreen() ? m_foundText : QString();
}

void PrinterLinkUi::pollStatus()
{
    if (m_main.searchTimer()->isActive())
        return;
    try {
        m_poll->setTransferRunning(m_frame->isTransferRunning());
        if (!m_poll->tick())
            return;
        m_main.setPrinterState(static_cast<quint8>(m_poll->printerState()));
        m_main.setFlashFlag(m_poll->attention());
    } catch (...) {
    }
}

void PrinterLinkUi::applyTexts()
{
    m_poll->setTexts(link::PrinterStateTexts::current());
}

PrinterLinkUi *installPrinterLink(MainWindow &main, link::PrinterCommands *commands)
{
    return new PrinterLinkUi(main, commands ? *commands : link::PrinterCommands::process());
}

} // namespace tamrix
