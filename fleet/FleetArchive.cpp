#include "FleetArchive.h"

#include "FleetTable.h"
#include "KeyArchive.h"

#include "LifeInputsText.h"

#include <algorithm>
#include <deque>
#include <future>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Assesses the archive's cranes one after another into one crane and one line buffer, so that
// a fleet's cranes and lines are not each made anew.
class FleetAssessor
{
public:
    ostrevik::FleetRow operator()(const ArchivedFleetCrane &f,
                                  const std::optional<std::chrono::year_month_day> &asOf)
    {
        m_crane.limiterId = f.crane.limiterId;
        m_crane.installDate = f.crane.installDate;
        m_crane.name = f.crane.details.name.toStdString();
        m_crane.site = f.crane.details.site.toStdString();
        m_crane.hash = f.hash.toStdString();
        // The day on this computer's calendar, as the window "Ресурс" takes the day a key
        // is loaded.
        m_crane.readoutDate = m_days.of(f.archivedAt);
        m_crane.summary = ostrevik::ParseLifeInputs(Latin1(f.lifeInputs, m_line));
        m_crane.design = f.design ? std::optional(f.design->toStdString()) : std::nullopt;
        // The earlier readout's day as "Ресурс" takes it from the archive: on this computer's
        // calendar.
        m_crane.earlier.reset();
        if (f.earlierArchivedAt.isValid()) {
            if (auto earlier = ostrevik::ParseLifeInputs(Latin1(f.earlierLifeInputs, m_line)))
                m_crane.earlier = ostrevik::EarlierReadout{
                    std::move(*earlier), m_days.of(f.earlierArchivedAt), {}};
        }
        return ostrevik::AssessFleetCrane(m_crane, asOf);
    }

private:
    LocalDays m_days;
    std::string m_line;
    ostrevik::FleetCrane m_crane;
};

} // namespace

void ForEachFleetRow(const KeyArchive &archive,
                     const std::optional<std::chrono::year_month_day> &asOf,
                     const std::function<void(const ostrevik::FleetRow &)> &each)
{
    FleetAssessor assess;
    archive.fleet([&](const ArchivedFleetCrane &f) { each(assess(f, asOf)); });
}

std::optional<ostrevik::FleetRow>
FleetCraneRow(const KeyArchive &archive, std::uint16_t limiterId, std::uint16_t installDate,
              const std::optional<std::chrono::year_month_day> &asOf)
{
    const std::optional<ArchivedFleetCrane> crane = archive.fleetCrane(limiterId, installDate);
    if (!crane)
        return std::nullopt;
    return FleetAssessor()(*crane, asOf);
}

std::shared_ptr<FleetTable> ReadFleetTable(const KeyArchive &archive,
                                           const QString &decimalSeparator, std::size_t batch)
{
    // The assessments and texts take longer than the reading: a batch is made on a thread of
    // its own while the next ones are read. Three such threads keep up with the reading; more
    // would only hold more cranes read in memory.
    constexpr std::size_t kInHand = 4;
    auto table = std::make_shared<FleetTable>(decimalSeparator);
    std::deque<std::future<FleetTable>> made;
    const auto keepFirst = [&] {
        table->append(made.front().get());
        made.pop_front();
    };
    std::vector<ArchivedFleetCrane> cranes;
    const auto makeBatch = [&] {
        made.push_back(
            std::async(std::launch::async, [decimalSeparator, read = std::exchange(cranes, {})] {
                FleetTable rows(decimalSeparator);
                FleetAssessor assess;
                for (const ArchivedFleetCrane &f : read)
                    rows.append(assess(f, std::nullopt));
                return rows;
            }));
        cranes.reserve(batch);
        if (made.size() >= kInHand)
            keepFirst();
    };
    archive.fleet([&](const ArchivedFleetCrane &f) {
        cranes.push_back(f);
        if (cranes.size() >= batch)
            makeBatch();
    });
    if (!cranes.empty())
        makeBatch();
    while (!made.empty())
        keepFirst();
    table->placeColumns();
    return table;
}
