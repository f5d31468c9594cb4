#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Where a readout came into the archive from.
enum class ReadoutOrigin { Device, File };

// A readout as the archive lists it: what the header says, without the image itself.
struct ArchivedReadout {
    QString hash; // SHA-256 of the 65,536 bytes, lower-case hex
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;
    QString readingTime; // as the summary grid shows it
    int blockCount = 0;
    std::uint32_t motorMinutes = 0;
    std::uint32_t overloadMinutes = 0;
    std::array<std::uint32_t, 2> cycles{}; // all bands of winch 1 and winch 2
    QDateTime archivedAt;                  // UTC
    ReadoutOrigin origin = ReadoutOrigin::File;
    QString source; // the port of the reading device, or the file's path
};

// What the user keeps about a crane; the archive stores the texts as given.
struct CraneDetails {
    QString name; // usually the registration number
    QString site;
    QString notes;

    bool operator==(const CraneDetails &) const = default;
};

// A crane: one limiter at one installation date.
struct ArchivedCrane {
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;
    CraneDetails details;
    int readoutCount = 0;
    std::uint32_t lastMotorMinutes = 0;
    QString lastReadingTime;
    QDateTime lastArchivedAt;
};

// A readout whose stored image no longer matches its hash, or has gone.
struct DamagedReadout {
    ArchivedReadout readout;
    QString why;
};

// One line of the archive's audit log: what was done, when, and by whom on which computer.
struct AuditEntry {
    QDateTime at;   // UTC
    QString action; // "add", "remove", "crane", "design", "remove-crane", "import"
    QString user;   // the operating-system user
    QString host;
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;
    QString hash; // the readout's, when the action concerns one
    QString details;
};

// The head of the audit log's chain: how many entries and the hash of the last, which a
// user may note to prove later that the log was not rewritten since.
struct AuditHead {
    qint64 count = 0;
    QString hash; // empty for an empty log
};

// What a walk of the audit log found: its head, and each place where the log and the
// archive do not tell one story (the first broken entry of the chain, readouts present
// without their "add", "add"s of readouts gone without a "remove", cranes changed unlogged).
struct AuditCheck {
    AuditHead head;
    QStringList problems;
};
