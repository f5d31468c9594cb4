/*
 * Passes the message to std::runtime_error as UTF-8, which message() decodes.
 */
#include "ArchiveError.h"

ArchiveError::ArchiveError(const QString &message) : std::runtime_error(message.toStdString()) {}
