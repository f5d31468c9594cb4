#pragma once

#include "MessageService.h"

#include <functional>
#include <vector>

// Records every box instead of showing it; onShow sees the windows as they stand while
// the box would be up.
class FakeMessageService : public MessageService
{
public:
    struct Message {
        QString caption;
        QString text;
        Icon icon;
    };

    void show(const QString &caption, const QString &text, Icon icon) override
    {
        messages.push_back({caption, text, icon});
        if (onShow)
            onShow(messages.back());
    }

    // Answers from the queue, "Нет" when it is empty; the question is recorded as a message.
    bool ask(const QString &caption, const QString &text) override
    {
        questions.push_back({caption, text, Icon::None});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    std::vector<Message> messages;
    std::vector<Message> questions;
    std::vector<bool> answers;
    std::function<void(const Message &)> onShow;
};
