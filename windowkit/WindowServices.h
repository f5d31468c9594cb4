#pragma once

#include "ErrorDisplay.h"
#include "FileDialogService.h"
#include "MessageService.h"

// What a window meets the user through: its message boxes, its file dialogs and the error
// display every handler runs in. The program hands the real ones, the tests their doubles.
struct WindowServices {
    MessageService &messages;
    FileDialogService &dialogs;
    const ErrorDisplay &errors;
};
