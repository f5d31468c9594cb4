/*
 * Keeps the fleet's finished rows in the order of limiter and install date, and works out for each
 * column where every row stands in an ascending sort. Rows are appended first; placeColumns() then
 * fills m_places. After that setRow(), insertRow() and removeRow() change single rows, keep the
 * places lists as long as m_rows and note in m_stale the rows whose places may no longer hold.
 * find() and insertRow() search by halves, so rows have to be appended in crane order.
 */
#include "FleetTable.h"

#include <QCollator>

#include <algorithm>
#include <future>
#include <iterator>
#include <numeric>

namespace
{

// Windows' sort keys (LCMapStringW) under wine order Cyrillic texts otherwise than its own
// comparison does, with a warning each: there the texts themselves are compared, slower but in
// the order every other view of them has.
#ifdef Q_OS_WIN
constexpr bool kSortKeys = false;
#else
constexpr bool kSortKeys = true;
#endif

// A text that compares by a collator, so that places() can sort texts and sort keys with the same
// operator. The collator is borrowed and must outlive it.
struct CollatedText {
    QString text;
    const QCollator *collator;
    bool operator<(const CollatedText &other) const
    {
        return collator->compare(text, other.text) < 0;
    }
};

} // namespace

void FleetTable::append(const ostrevik::FleetRow &row)
{
    m_rows.push_back(made(row));
}

// `rows` must follow the rows already here: ReadFleetTable() joins its batches in the order they
// were read.
void FleetTable::append(FleetTable &&rows)
{
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.m_rows.begin()),
                  std::make_move_iterator(rows.m_rows.end()));
}

FleetTable::Row FleetTable::made(const ostrevik::FleetRow &row) const
{
    Row made;
    made.limiterId = row.crane.limiterId;
    made.installDate = row.crane.installDate;
    made.state = row.state;
    made.craneShareTenths = row.craneShareTenths;
    made.mechanismShareTenths = row.mechanismShareTenths;
    made.craneMark = row.assessment.crane.figure.mark;
    made.mechanismMark = row.mechanismMark;
    made.hash = row.crane.hash;
    const std::vector<std::string> texts = ostrevik::FleetRowTexts(row, m_separator);
    std::size_t length = 0;
    for (const std::string &text : texts)
        length += text.size() + 1;
    // One string holds all the columns; the newline after each text also keeps a filter text from
    // matching across two of them.
    std::string joined;
    joined.reserve(length);
    for (const std::string &text : texts) {
        joined += text;
        joined += '\n';
    }
    made.texts = QString::fromStdString(joined);
    made.texts.squeeze();
    // The ends counted in the characters of the texts, not the bytes of their UTF-8.
    qsizetype end = -1;
    // The texts 12 and ab, each with its newline, give the ends 2 and 5; starting from -1 makes
    // the first search begin at 0.
    for (std::size_t c = 0; c < made.ends.size(); ++c) {
        end = made.texts.indexOf(u'\n', end + 1);
        made.ends[c] = static_cast<std::uint32_t>(end);
    }
    made.search = made.texts.toLower();
    return made;
}

// The view points into the row's own string, so it must not be kept past a change of that row.
QStringView FleetTable::text(int r, int column) const
{
    const Row &shown = row(r);
    // With ends 2 and 5, column 1 is the two characters from 3.
    const qsizetype start = column == 0 ? 0 : shown.ends[static_cast<std::size_t>(column - 1)] + 1;
    return QStringView(shown.texts)
        .sliced(start, shown.ends[static_cast<std::size_t>(column)] - start);
}

std::vector<std::string> FleetTable::texts(int r, std::string_view decimalSeparator) const
{
    const Row &shown = row(r);
    std::vector<std::string> texts(ostrevik::kFleetColumnCount);
    for (int c = 0; c < ostrevik::kFleetColumnCount; ++c)
        texts[static_cast<std::size_t>(c)] = text(r, c).toString().toStdString();
    // The stored shares were written with the table's own separator, so they are made again from
    // their tenths with the caller's.
    texts[ostrevik::kFleetCraneShare] =
        ostrevik::ShareText(shown.craneShareTenths, decimalSeparator);
    texts[ostrevik::kFleetMechanismShare] =
        ostrevik::ShareText(shown.mechanismShareTenths, decimalSeparator);
    return texts;
}

std::optional<std::int64_t> FleetTable::figure(int r, int column) const
{
    const Row &shown = row(r);
    switch (column) {
    // Limiter first, then install date: limiter 2 with date 5 gives 131077, above limiter 1 with
    // any date.
    case ostrevik::kFleetLimiter:
        // The limiter is an unsigned 16-bit number: the key is wide enough for both fields.
        return (std::int64_t{shown.limiterId} << 16) | shown.installDate;
    case ostrevik::kFleetInstalled:
        return shown.installDate;
    case ostrevik::kFleetCraneShare:
        // A missing share counts as -1 and so sorts below a share of 0.
        return shown.craneShareTenths.value_or(-1);
    case ostrevik::kFleetMechanismShare:
        return shown.mechanismShareTenths.value_or(-1);
    case ostrevik::kFleetState:
        return static_cast<std::int64_t>(shown.state);
    default:
        return std::nullopt;
    }
}

int FleetTable::find(std::uint16_t limiterId, std::uint16_t installDate) const
{
    const auto key = [](std::uint16_t l, std::uint16_t d) { return (std::uint32_t{l} << 16) | d; };
    const std::uint32_t wanted = key(limiterId, installDate);
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), wanted,
                                     [&key](const Row &row, std::uint32_t k) {
                                         return key(row.limiterId, row.installDate) < k;
                                     });
    if (at == m_rows.end() || key(at->limiterId, at->installDate) != wanted)
        return -1;
    return static_cast<int>(at - m_rows.begin());
}

void FleetTable::setRow(int r, FleetTable &&other)
{
    // `other` must hold a row; its first one is taken.
    m_rows[static_cast<std::size_t>(r)] = std::move(other.m_rows.front());
    // Without places nothing can go stale. A row is noted once, since FleetModel::sortOrder()
    // inserts a row for each entry and would show it twice.
    if (!m_places.front().empty() && std::find(m_stale.begin(), m_stale.end(), r) == m_stale.end())
        m_stale.push_back(r);
}

int FleetTable::insertRow(FleetTable &&other)
{
    Row &row = other.m_rows.front();
    const auto at =
        std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row &a, const Row &b) {
            return std::pair(a.limiterId, a.installDate) < std::pair(b.limiterId, b.installDate);
        });
    const auto r = static_cast<int>(at - m_rows.begin());
    m_rows.insert(at, std::move(row));
    if (m_places.front().empty())
        return r;
    // The 0 only keeps the lists as long as m_rows; the row is noted as stale, so sortOrder() does
    // not sort by it.
    for (std::vector<int> &places : m_places)
        places.insert(places.begin() + r, 0);
    // Shifted before r is noted, or r would be shifted as well.
    for (int &s : m_stale)
        s += s >= r ? 1 : 0;
    m_stale.push_back(r);
    return r;
}

void FleetTable::removeRow(int r)
{
    m_rows.erase(m_rows.begin() + r);
    if (m_places.front().empty())
        return;
    // This may leave a gap, such as 0, 2 from 0, 1, 2, which changes nothing: only the order of
    // places counts.
    for (std::vector<int> &places : m_places)
        places.erase(places.begin() + r);
    std::erase(m_stale, r);
    for (int &s : m_stale)
        s -= s > r ? 1 : 0;
}

std::vector<int> FleetTable::places(int column) const
{
    const std::size_t rows = m_rows.size();
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> places(rows, 0);
    if (rows == 0)
        return places;
    const auto place = [&](const auto &keys) {
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
        });
        // Equal keys share a place: keys 5, 3, 5 sort as rows 1, 0, 2 and give the places 1, 0, 1.
        int next = 0;
        for (std::size_t i = 1; i < rows; ++i) {
            const auto before = static_cast<std::size_t>(order[i - 1]);
            const auto here = static_cast<std::size_t>(order[i]);
            if (keys[before] < keys[here])
                ++next;
            places[here] = next;
        }
    };
    // Row 0 answers for the whole column, as figure() decides by column whether there is one; an
    // empty table has returned above.
    if (figure(0, column)) {
        std::vector<std::int64_t> keys(rows);
        for (std::size_t r = 0; r < rows; ++r)
            keys[r] = *figure(static_cast<int>(r), column);
        place(keys);
    } else {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        if (kSortKeys) {
            // A sort key is made once per text, which spares collating both texts anew at each
            // comparison.
            std::vector<QCollatorSortKey> keys;
            keys.reserve(rows);
            for (std::size_t r = 0; r < rows; ++r)
                keys.push_back(collator.sortKey(text(static_cast<int>(r), column).toString()));
            place(keys);
        } else {
            std::vector<CollatedText> keys;
            keys.reserve(rows);
            for (std::size_t r = 0; r < rows; ++r)
                keys.push_back({text(static_cast<int>(r), column).toString(), &collator});
            place(keys);
        }
    }
    return places;
}

void FleetTable::placeColumns()
{
    // The threads only read m_rows, which must not change until the last result is in; m_places is
    // written on the calling thread alone.
    std::vector<std::future<std::vector<int>>> columns;
    for (int c = 0; c < ostrevik::kFleetColumnCount; ++c)
        columns.push_back(std::async(std::launch::async, [this, c] { return places(c); }));
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_places[c] = columns[c].get();
    m_stale.clear();
}
