#pragma once

#include "MessageService.h"

#include <exception>
#include <functional>

// The application's default error display: an error that escapes a handler ends that
// handler and is shown with the stop icon; the program goes on.
class ErrorDisplay
{
public:
    explicit ErrorDisplay(MessageService &messages);

    void show(const std::exception &e) const;
    // Every handler connected to a Qt signal runs through this: exceptions must never
    // unwind through Qt's event delivery.
    void run(const std::function<void()> &handler) const;

private:
    MessageService &m_messages;
};
