#pragma once

#include "ErrorDisplay.h"

#include <QObject>

#include <type_traits>
#include <utility>

// Connects a signal to a handler that runs through the error display: an exception from it
// ends the handler and is shown, it never unwinds through Qt's event delivery. The handler
// takes the signal's arguments or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection GuardedConnect(const Sender *sender, Signal signal, const QObject *context,
                                       const ErrorDisplay &errors, Handler handler)
{
    return QObject::connect(
        sender, signal, context, [&errors, handler = std::move(handler)](const auto &...arguments) {
            errors.run([&] {
                if constexpr (std::is_invocable_v<const Handler &, decltype(arguments)...>)
                    handler(arguments...);
                else
                    handler();
            });
        });
}
