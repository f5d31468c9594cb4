/*
 * Answers two questions about key images from the archive's lists of readouts: on which day the
 * same bytes came in, and which kept readout precedes a given count of motor minutes. Both take
 * their day through LocalDay() and return none when nothing fits.
 */
#include "ArchiveKeptReadouts.h"

#include "KeyArchive.h"

std::chrono::year_month_day LocalDay(const QDateTime &at)
{
    const QDate day = at.toLocalTime().date();
    return std::chrono::year{day.year()} / std::chrono::month{static_cast<unsigned>(day.month())} /
           std::chrono::day{static_cast<unsigned>(day.day())};
}

std::optional<std::chrono::year_month_day> FirstKeptDay(const KeyArchive &archive,
                                                        const ostrevik::KeyImage &image)
{
    const QString hash = KeyArchive::hashOf(image);
    for (const ArchivedReadout &r : archive.findReadouts(hash)) {
        // The search matches by prefix, so the whole hash is compared here.
        if (r.hash == hash)
            return LocalDay(r.archivedAt);
    }
    return std::nullopt;
}

std::optional<ostrevik::KeptReadout> EarlierKeptReadout(const KeyArchive &archive,
                                                        const ostrevik::CraneIdentity &crane,
                                                        std::uint32_t motorMinutes)
{
    // In time order: the last one below the motor minutes is the latest before.
    const std::vector<ArchivedReadout> readouts =
        archive.readouts(crane.limiterId, crane.installDate);
    for (auto r = readouts.rbegin(); r != readouts.rend(); ++r) {
        // Equal minutes are passed over too: of 100, 250 and 400, a limit of 250 takes 100.
        if (r->motorMinutes >= motorMinutes)
            continue;
        if (const std::optional<ostrevik::KeyImage> image = archive.image(r->hash))
            return ostrevik::KeptReadout{*image, LocalDay(r->archivedAt)};
        // When that readout has no image, no still earlier one is tried.
        break;
    }
    return std::nullopt;
}
