#pragma once

#include "MessageService.h"

#include <QString>

#include <exception>

// The application's title: its name for the system, the caption of its task-bar entry and of
// every message box, and the name its settings are kept under.
QString ApplicationName();

// A failure the program detects itself: the application's title as caption, no icon.
void ShowMessage(MessageService &messages, const QString &text);

// The text of an error as the default error display shows it: the UTF-8 what(), with a
// full stop added when it does not end in one.
QString ErrorText(const std::exception &e);
