#pragma once

#include "ArchiveAddress.h"

#include <QString>

#include <optional>

// Which archives the program and the dump tool use. The local archive, where every readout and
// every edit made here is written first, is always a SQLite file: OSTREVIK_ARCHIVE or the
// address saved from the archive window when it names one, else the user's own file. The
// office archive, the fleet's shared PostgreSQL database, is optional: OSTREVIK_OFFICE, else
// OSTREVIK_ARCHIVE naming PostgreSQL, else the office saved from the archive window. A
// PostgreSQL address saved by a program that knew one archive only is taken as the office at
// the first look, once.
class ArchiveSettings
{
public:
    // The archive window's address as saved for the local archive (empty: the user's own file).
    static QString savedAddress();
    static QString savedOfficeAddress();
    // What the archive window was given: a PostgreSQL address becomes the office, a SQLite one
    // the local file; an empty text leaves no office and the user's own file. Throws
    // ArchiveError for a text that is not an address.
    static void saveAddress(const QString &text);
    // An empty text: no office.
    static void saveOfficeAddress(const QString &text);
    static QString environmentAddress();
    static QString environmentOffice();
    // Throws ArchiveError when an address in force is not one (or an office that is no server).
    static ArchiveAddress localAddress();
    static std::optional<ArchiveAddress> officeAddress();
    // Whether an office is set, also one whose address is refused (it is the office that fails).
    static bool hasOffice();
    // What the archive window shows in its address field: the office as given when one is
    // set, else the local file as given (empty: the user's own file). Never throws.
    static QString givenAddress();
    // The environment variable that sets the archive of this engine, or nothing.
    static QString variableOf(ArchiveAddress::Engine engine);
};
