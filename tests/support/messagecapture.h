#pragma once
// Message boxes in widget tests: while a MessageCapture lives, every box the
// program shows is recorded instead and answered at once - from the queued
// answers first, else by `answer` when set, else by the fixed answers below.
#include "widgets/messages.h"

#include <deque>
#include <functional>
#include <vector>

namespace tamrix {

class MessageCapture {
public:
    MessageCapture()
    {
        setMessageHandler([this](const MessageRecord &m) { return record(m); });
    }
    ~MessageCapture() { setMessageHandler({}); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    std::vector<MessageRecord> messages;
    std::deque<MsgAnswer> answers;
    std::function<MsgAnswer(const MessageRecord &)> answer;
    MsgAnswer yesNoAnswer = MsgAnswer::No;
    MsgAnswer retryCancelAnswer = MsgAnswer::Ok;

private:
    MsgAnswer record(const MessageRecord &m)
    {
        messages.push_back(m);
        if (!answers.empty()) {
            const MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        if (answer)
            return answer(m);
        if (m.buttons == MsgButtons::YesNo || m.buttons == MsgButtons::YesNoDefaultNo)
            return yesNoAnswer;
        if (m.buttons == MsgButtons::RetryCancel)
            return retryCancelAnswer;
        return MsgAnswer::Ok;
    }
};

} // namespace tamrix
