#pragma once

#include "MessageService.h"

#include <QString>

#include <exception>

// A failure the program detects itself: caption "Ostrevik", no icon.
void ShowMessage(MessageService &messages, const QString &text);

// The text of an error as the default error display shows it: the UTF-8 what(), with a
// full stop added when it does not end in one.
QString ErrorText(const std::exception &e);
