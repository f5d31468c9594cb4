#include "FleetArchive.h"

#include "KeyArchive.h"

#include "LifeInputsText.h"

namespace
{

std::chrono::year_month_day DayOf(const QDate &date)
{
    return std::chrono::year{date.year()} /
           std::chrono::month{static_cast<unsigned>(date.month())} /
           std::chrono::day{static_cast<unsigned>(date.day())};
}

} // namespace

std::vector<ostrevik::FleetCrane> FleetCranes(const KeyArchive &archive)
{
    std::vector<ostrevik::FleetCrane> cranes;
    for (const ArchivedFleetCrane &f : archive.fleet()) {
        ostrevik::FleetCrane c;
        c.limiterId = f.crane.limiterId;
        c.installDate = f.crane.installDate;
        c.name = f.crane.details.name.toStdString();
        c.site = f.crane.details.site.toStdString();
        c.hash = f.hash.toStdString();
        // The day on this computer's calendar, as the window "Ресурс" takes the day a key
        // is loaded.
        c.readoutDate = DayOf(f.archivedAt.toLocalTime().date());
        c.summary = ostrevik::ParseLifeInputs(f.lifeInputs.toStdString());
        if (f.design)
            c.design = f.design->toStdString();
        // The earlier readout's day as "Ресурс" takes it from the archive: on this computer's
        // calendar.
        if (f.earlierArchivedAt.isValid()) {
            if (auto earlier = ostrevik::ParseLifeInputs(f.earlierLifeInputs.toStdString()))
                c.earlier = ostrevik::EarlierReadout{
                    std::move(*earlier), DayOf(f.earlierArchivedAt.toLocalTime().date())};
        }
        cranes.push_back(std::move(c));
    }
    return cranes;
}

std::vector<ostrevik::FleetRow> FleetRows(const KeyArchive &archive,
                                          const std::optional<std::chrono::year_month_day> &asOf)
{
    std::vector<ostrevik::FleetRow> rows;
    for (const ostrevik::FleetCrane &crane : FleetCranes(archive))
        rows.push_back(ostrevik::AssessFleetCrane(crane, asOf));
    return rows;
}
