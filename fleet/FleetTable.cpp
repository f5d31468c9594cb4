#include "FleetTable.h"

FleetTable::FleetTable(std::vector<ostrevik::FleetRow> rows, const QString &decimalSeparator)
    : m_rows(std::move(rows))
{
    const std::string separator = decimalSeparator.toStdString();
    m_texts.reserve(m_rows.size() * ostrevik::kFleetColumnCount);
    m_searchTexts.reserve(m_rows.size());
    for (const ostrevik::FleetRow &row : m_rows) {
        QString search;
        for (const std::string &text : ostrevik::FleetRowTexts(row, separator)) {
            m_texts.push_back(QString::fromStdString(text));
            // No text holds a line end, so a filter text never spans two columns.
            search += m_texts.back();
            search += u'\n';
        }
        m_searchTexts.push_back(std::move(search).toLower());
    }
}

int FleetTable::find(std::uint16_t limiterId, std::uint16_t installDate) const
{
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].crane.limiterId == limiterId && m_rows[r].crane.installDate == installDate)
            return static_cast<int>(r);
    }
    return -1;
}

void FleetTable::setRow(int r, FleetTable &&other)
{
    const auto at = static_cast<std::size_t>(r);
    m_rows[at] = std::move(other.m_rows.front());
    std::move(other.m_texts.begin(), other.m_texts.begin() + ostrevik::kFleetColumnCount,
              m_texts.begin() + static_cast<std::ptrdiff_t>(at * ostrevik::kFleetColumnCount));
    m_searchTexts[at] = std::move(other.m_searchTexts.front());
}

void FleetTable::appendRow(FleetTable &&other)
{
    m_rows.push_back(std::move(other.m_rows.front()));
    m_texts.insert(m_texts.end(), std::make_move_iterator(other.m_texts.begin()),
                   std::make_move_iterator(other.m_texts.begin() + ostrevik::kFleetColumnCount));
    m_searchTexts.push_back(std::move(other.m_searchTexts.front()));
}

void FleetTable::removeRow(int r)
{
    const auto at = static_cast<std::ptrdiff_t>(r);
    m_rows.erase(m_rows.begin() + at);
    const auto texts = m_texts.begin() + at * ostrevik::kFleetColumnCount;
    m_texts.erase(texts, texts + ostrevik::kFleetColumnCount);
    m_searchTexts.erase(m_searchTexts.begin() + at);
}
