#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

// One change of the archive as its audit log names it: the entry's id, its action ("add",
// "remove", "crane", "design", "remove-crane", "repair", "import"), the crane and the
// readout's hash when the change concerns one. On PostgreSQL each is announced, inside its own
// transaction, on one channel with the payload text below, so that every program showing the
// archive can bring the changed rows up to date.
struct ArchiveChange {
    // Lower-case ASCII: the driver quotes the name it listens to and reads incoming names as
    // Latin-1, so any other name would never be heard.
    static constexpr const char *kChannel = "ostrevik_archive";

    qint64 id = 0;
    QString action;
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;
    QString hash;

    // Whether the change is of one crane (an import's summary is of none).
    bool concernsCrane() const { return action != QStringLiteral("import"); }

    // "<id> <action> <limiter> <install date>[ <hash>]": small, well within the server's
    // limit of a payload, and each field free of spaces.
    QString payload() const;
    static std::optional<ArchiveChange> fromPayload(const QString &payload);

    bool operator==(const ArchiveChange &) const = default;
};

Q_DECLARE_METATYPE(ArchiveChange)
