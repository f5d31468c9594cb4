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

    std::vector<Message> messages;
    std::function<void(const Message &)> onShow;
};
