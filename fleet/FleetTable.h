#pragma once

#include "FleetAssessment.h"

#include <QString>

#include <cstdint>
#include <vector>

// The fleet's rows with the texts the window shows of each and what its filter searches,
// made where the rows are made, so that the window takes a large fleet without work per
// row on its own thread.
class FleetTable
{
public:
    FleetTable() = default;
    FleetTable(std::vector<ostrevik::FleetRow> rows, const QString &decimalSeparator);

    int size() const { return static_cast<int>(m_rows.size()); }
    const ostrevik::FleetRow &row(int r) const { return m_rows[static_cast<std::size_t>(r)]; }
    const QString &text(int r, int column) const
    {
        return m_texts[static_cast<std::size_t>(r) * ostrevik::kFleetColumnCount +
                       static_cast<std::size_t>(column)];
    }
    // The row's texts in lower case, one after another.
    const QString &searchText(int r) const { return m_searchTexts[static_cast<std::size_t>(r)]; }

    // The row of the crane; -1 when it has none.
    int find(std::uint16_t limiterId, std::uint16_t installDate) const;
    // Row `r` becomes the first row of `other`, or a row more at the end.
    void setRow(int r, FleetTable &&other);
    void appendRow(FleetTable &&other);
    void removeRow(int r);

private:
    std::vector<ostrevik::FleetRow> m_rows;
    std::vector<QString> m_texts;
    std::vector<QString> m_searchTexts;
};
