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
