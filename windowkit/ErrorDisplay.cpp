/*
 * Turns exceptions thrown by handlers into message boxes, through a MessageService held by
 * reference that must outlive this object.
 */
#include "ErrorDisplay.h"

#include "AppMessages.h"

ErrorDisplay::ErrorDisplay(MessageService &messages) : m_messages(messages) {}

void ErrorDisplay::show(const std::exception &e) const
{
    m_messages.show(ApplicationName(), ErrorText(e), MessageService::Icon::Stop);
}

void ErrorDisplay::run(const std::function<void()> &handler) const
{
    try {
        handler();
    } catch (const std::exception &e) {
        // The box is modal: run() returns after it is closed.
        show(e);
    }
}
