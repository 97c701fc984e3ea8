#include "link/statuspoll.h"

#include "link/transferjournal.h"

namespace tamrix::link {

StatusPoll::StatusPoll(PrinterCommands &commands, PrinterSearch *search, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_search(search)
{
}

void StatusPoll::setAttention(bool attention)
{
    if (attention == m_attention)
        return;
    m_attention = attention;
    emit attentionChanged(attention);
}

void StatusPoll::showState(int state)
{
    m_state = state;
    m_caption = m_texts.stateCaption(state);
    setAttention(stateNeedsAttention(state));
    // Set every time: the search may have written its own caption meanwhile.
    emit captionChanged(m_caption);
}

void StatusPoll::setJournal(const QString &path, const QString &program)
{
    m_journalPath = path;
    m_program = program;
}

void StatusPoll::startHealIfLeftInPc()
{
    m_pcLooked = true;
    if (m_journalPath.isEmpty())
        return;
    const std::optional<JournalRecord> left =
        TransferJournal(m_journalPath).leftInPc(m_commands.link().openDevicePath(), QString());
    if (!left)
        return;
    m_healedId = left->id;
    m_healFound = left->stateFound;
    m_heal = std::make_unique<PrinterRecovery>(m_printer);
    m_heal->start(m_healFound);
}

void StatusPoll::tickHeal()
{
    const int r = m_heal->tick();
    if (m_heal->stateLeft() != 0)
        showState(m_heal->stateLeft());
    if (r == kRecoveryContinue)
        return;
    if (m_heal->restored()) {
        JournalRecord heal;
        heal.program = m_program;
        heal.port = m_commands.link().openDevicePath();
        heal.healedId = m_healedId;
        heal.stateFound = m_healFound;
        heal.stateLeft = m_heal->stateLeft();
        TransferJournal(m_journalPath).recordHeal(heal);
    }
    m_heal.reset();
}

bool StatusPoll::tick()
{
    if ((m_search && m_search->isActive()) || m_screenPrint || m_installer)
        return false;

    if (m_heal && !m_transfer) {
        tickHeal();
        emit linkQualityChanged(m_commands.link().linkQuality());
        return true;
    }

    if (m_transfer) {
        // The state the transfer read last (0 after a failed read: the
        // caption stays). A transfer that loses the printer ends by itself;
        // the next poll after it hands the link to the search.
        if (const int cached = m_commands.statusCache().state; cached != 0)
            showState(cached);
        emit linkQualityChanged(m_commands.link().linkQuality());
        return true;
    }

    int state = 0;
    const int rc = m_commands.readState(&state);
    const int quality = m_commands.link().linkQuality();
    if (rc != kResultOk) {
        // A lost reply changes nothing visible until the quality has run
        // down; then the search takes over.
        if (quality <= 0 && m_search) {
            m_search->setActive(true);
            emit searchStarted();
        }
        setAttention(false);
    } else {
        showState(state);
        if (state != stateCode(PrinterState::Pc))
            m_pcLooked = false;
        else if (!m_pcLooked)
            startHealIfLeftInPc();
    }
    emit linkQualityChanged(quality);
    return true;
}

} // namespace tamrix::link
