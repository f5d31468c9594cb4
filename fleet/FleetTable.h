#pragma once

#include "FleetAssessment.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The fleet's rows as the window shows them: of each crane the texts under the columns, what
// its filter searches and the figures it sorts and colours by, made where the rows are made,
// so that the window takes a large fleet without work per row on its own thread. Of an
// assessment only that is kept: a hundred thousand cranes take tens of megabytes, not the
// gigabyte of their whole assessments.
class FleetTable
{
public:
    // What the window keeps of a crane's row.
    struct Row {
        std::uint16_t limiterId = 0;
        std::uint16_t installDate = 0;
        ostrevik::FleetState state = ostrevik::FleetState::LittleData;
        std::optional<std::int64_t> craneShareTenths;
        std::optional<std::int64_t> mechanismShareTenths;
        ostrevik::LifeMark craneMark = ostrevik::LifeMark::Normal;
        ostrevik::LifeMark mechanismMark = ostrevik::LifeMark::Normal;
        std::string hash; // of the latest readout
        // The columns' texts one after another, each ended by a line end (no text holds
        // one, so that a filter text never spans two columns), and where each ends.
        QString texts;
        std::array<std::uint32_t, ostrevik::kFleetColumnCount> ends{};
        // The texts in lower case.
        QString search;
    };

    FleetTable() = default;
    explicit FleetTable(const QString &decimalSeparator)
        : m_separator(decimalSeparator.toStdString())
    {
    }

    void append(const ostrevik::FleetRow &row);
    // The rows of a table made with the same separator, after these.
    void append(FleetTable &&rows);

    int size() const { return static_cast<int>(m_rows.size()); }
    const Row &row(int r) const { return m_rows[static_cast<std::size_t>(r)]; }
    QStringView text(int r, int column) const;
    // The row's texts in lower case, one after another.
    QStringView searchText(int r) const { return row(r).search; }
    // The texts of the row as FleetRowTexts gives them with another decimal separator.
    std::vector<std::string> texts(int r, std::string_view decimalSeparator) const;

    // What a column sorts by when it is a figure: the limiter with its installation date,
    // the installation date, a share (an empty one before every figure) or the state. The
    // other columns sort by their texts: names as the user reads them, dates in ISO.
    std::optional<std::int64_t> figure(int r, int column) const;
    // Each row's place among all by the column: equal figures or texts (in any case) share
    // a place.
    std::vector<int> places(int column) const;
    // Every column's places made beforehand, the columns side by side, so that the window
    // sorts a large fleet without comparing its texts on its own thread.
    void placeColumns();
    // The column's places; empty unless made. A row changed since has a place of no meaning:
    // it is one of stale().
    const std::vector<int> &placesMade(int column) const
    {
        return m_places[static_cast<std::size_t>(column)];
    }
    // The rows set or inserted since the places were made, in no order.
    const std::vector<int> &stale() const { return m_stale; }

    // The rows are kept in the order of the cranes, as the archive gives them, so that a
    // crane's row is found by halving and rows of equal place sort in that order.
    // The row of the crane; -1 when it has none.
    int find(std::uint16_t limiterId, std::uint16_t installDate) const;
    // Row `r` becomes the first row of `other`, or that row is inserted at its crane's place,
    // which is returned. The places made of the other rows stay as they are: one crane's
    // change does not make the window sort a hundred thousand texts again.
    void setRow(int r, FleetTable &&other);
    int insertRow(FleetTable &&other);
    void removeRow(int r);

private:
    Row made(const ostrevik::FleetRow &row) const;

    std::string m_separator;
    std::vector<Row> m_rows;
    std::array<std::vector<int>, ostrevik::kFleetColumnCount> m_places;
    std::vector<int> m_stale;
};
