#include "FleetArchive.h"

#include "KeyArchive.h"

#include "LifeInputsText.h"

#include <limits>
#include <string>
#include <string_view>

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

// The life-inputs line, whole numbers and dashes, as the parser reads it; into a buffer of
// the caller's, so that a fleet's lines are not each a string of their own. A character
// beyond Latin-1 is none of the line's and leaves it unread.
std::string_view Latin1(const QString &text, std::string &buffer)
{
    buffer.resize(static_cast<std::size_t>(text.size()));
    const QChar *from = text.constData();
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = from[i].unicode() < 0x100 ? static_cast<char>(from[i].unicode()) : '\x01';
    return buffer;
}

// The crane as the fleet view assesses it; `c` and `line` are the caller's, so that a fleet's
// cranes and lines are not each made anew.
void FillFleetCrane(ostrevik::FleetCrane &c, const ArchivedFleetCrane &f, LocalDays &days,
                    std::string &line)
{
    c.limiterId = f.crane.limiterId;
    c.installDate = f.crane.installDate;
    c.name = f.crane.details.name.toStdString();
    c.site = f.crane.details.site.toStdString();
    c.hash = f.hash.toStdString();
    // The day on this computer's calendar, as the window "Ресурс" takes the day a key
    // is loaded.
    c.readoutDate = days.of(f.archivedAt);
    c.summary = ostrevik::ParseLifeInputs(Latin1(f.lifeInputs, line));
    c.design = f.design ? std::optional(f.design->toStdString()) : std::nullopt;
    // The earlier readout's day as "Ресурс" takes it from the archive: on this computer's
    // calendar.
    c.earlier.reset();
    if (f.earlierArchivedAt.isValid()) {
        if (auto earlier = ostrevik::ParseLifeInputs(Latin1(f.earlierLifeInputs, line)))
            c.earlier =
                ostrevik::EarlierReadout{std::move(*earlier), days.of(f.earlierArchivedAt), {}};
    }
}

} // namespace

void ForEachFleetRow(const KeyArchive &archive,
                     const std::optional<std::chrono::year_month_day> &asOf,
                     const std::function<void(const ostrevik::FleetRow &)> &each)
{
    LocalDays days;
    std::string line;
    ostrevik::FleetCrane c;
    archive.fleet([&](const ArchivedFleetCrane &f) {
        FillFleetCrane(c, f, days, line);
        each(ostrevik::AssessFleetCrane(c, asOf));
    });
}

std::optional<ostrevik::FleetRow>
FleetCraneRow(const KeyArchive &archive, std::uint16_t limiterId, std::uint16_t installDate,
              const std::optional<std::chrono::year_month_day> &asOf)
{
    const std::optional<ArchivedFleetCrane> crane = archive.fleetCrane(limiterId, installDate);
    if (!crane)
        return std::nullopt;
    LocalDays days;
    std::string line;
    ostrevik::FleetCrane c;
    FillFleetCrane(c, *crane, days, line);
    return ostrevik::AssessFleetCrane(c, asOf);
}
