#pragma once

#include <QString>

#include <stdexcept>

// A failure of the key archive, with a Russian text for the user (what() gives it in UTF-8).
class ArchiveError : public std::runtime_error
{
public:
    explicit ArchiveError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};
