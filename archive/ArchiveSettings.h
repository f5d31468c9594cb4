#pragma once

#include "ArchiveAddress.h"

#include <QString>

// Which archive the program and the dump tool use: OSTREVIK_ARCHIVE when the environment
// sets it, else the address saved from the archive window, else the user's own file.
class ArchiveSettings
{
public:
    static QString savedAddress();
    // An empty text goes back to the user's own file.
    static void saveAddress(const QString &text);
    static QString environmentAddress();
    // Throws ArchiveError when the address in force is not one.
    static ArchiveAddress addressInUse();
};
