#include "FleetArchive.h"

#include "KeyArchive.h"

#include "LifeInputsText.h"

#include <limits>

namespace
{

std::chrono::year_month_day DayOf(const QDate &date)
{
    return std::chrono::year{date.year()} /
           std::chrono::month{static_cast<unsigned>(date.month())} /
           std::chrono::day{static_cast<unsigned>(date.day())};
}

// The day of a moment on this computer's calendar. The offset from UTC changes only at a
// quarter of an hour, so it is asked of the time zone once a quarter, not once a crane.
class LocalDays
{
public:
    std::chrono::year_month_day of(const QDateTime &utc)
    {
        const qint64 seconds = utc.toSecsSinceEpoch();
        const qint64 quarter = seconds / kQuarter - (seconds % kQuarter < 0);
        if (quarter != m_quarter) {
            m_quarter = quarter;
            m_offset = QDateTime::fromSecsSinceEpoch(quarter * kQuarter, Qt::UTC)
                           .toLocalTime()
                           .offsetFromUtc();
        }
        return DayOf(QDateTime::fromSecsSinceEpoch(seconds + m_offset, Qt::UTC).date());
    }

private:
    static constexpr qint64 kQuarter = 15 * 60;
    qint64 m_quarter = std::numeric_limits<qint64>::min();
    int m_offset = 0;
};

ostrevik::FleetCrane FleetCraneOf(const ArchivedFleetCrane &f, LocalDays &days)
{
    ostrevik::FleetCrane c;
    c.limiterId = f.crane.limiterId;
    c.installDate = f.crane.installDate;
    c.name = f.crane.details.name.toStdString();
    c.site = f.crane.details.site.toStdString();
    c.hash = f.hash.toStdString();
    // The day on this computer's calendar, as the window "Ресурс" takes the day a key
    // is loaded.
    c.readoutDate = days.of(f.archivedAt);
    c.summary = ostrevik::ParseLifeInputs(f.lifeInputs.toStdString());
    if (f.design)
        c.design = f.design->toStdString();
    // The earlier readout's day as "Ресурс" takes it from the archive: on this computer's
    // calendar.
    if (f.earlierArchivedAt.isValid()) {
        if (auto earlier = ostrevik::ParseLifeInputs(f.earlierLifeInputs.toStdString()))
            c.earlier =
                ostrevik::EarlierReadout{std::move(*earlier), days.of(f.earlierArchivedAt), {}};
    }
    return c;
}

} // namespace

std::vector<ostrevik::FleetCrane> FleetCranes(const KeyArchive &archive)
{
    const std::vector<ArchivedFleetCrane> fleet = archive.fleet();
    std::vector<ostrevik::FleetCrane> cranes;
    cranes.reserve(fleet.size());
    LocalDays days;
    for (const ArchivedFleetCrane &f : fleet)
        cranes.push_back(FleetCraneOf(f, days));
    return cranes;
}

std::optional<ostrevik::FleetRow>
FleetCraneRow(const KeyArchive &archive, std::uint16_t limiterId, std::uint16_t installDate,
              const std::optional<std::chrono::year_month_day> &asOf)
{
    const std::optional<ArchivedFleetCrane> crane = archive.fleetCrane(limiterId, installDate);
    if (!crane)
        return std::nullopt;
    LocalDays days;
    return ostrevik::AssessFleetCrane(FleetCraneOf(*crane, days), asOf);
}

std::vector<ostrevik::FleetRow> FleetRows(const KeyArchive &archive,
                                          const std::optional<std::chrono::year_month_day> &asOf)
{
    const std::vector<ostrevik::FleetCrane> cranes = FleetCranes(archive);
    std::vector<ostrevik::FleetRow> rows;
    rows.reserve(cranes.size());
    for (const ostrevik::FleetCrane &crane : cranes)
        rows.push_back(ostrevik::AssessFleetCrane(crane, asOf));
    return rows;
}
