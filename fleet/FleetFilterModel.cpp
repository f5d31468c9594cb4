/*
 * Source rows are tested against a stored text and state, read from the fleet's table behind the
 * model; sorting is handed down to that model.
 */
#include "FleetFilterModel.h"

#include "FleetModel.h"

void FleetFilterModel::setSourceModel(QAbstractItemModel *model)
{
    m_fleet = qobject_cast<FleetModel *>(model);
    QSortFilterProxyModel::setSourceModel(model);
}

void FleetFilterModel::sort(int column, Qt::SortOrder order)
{
    if (m_fleet)
        m_fleet->sort(column, order);
}

void FleetFilterModel::setText(const QString &text)
{
    // Lower case to match the table's search text; blank input trims to empty and lets every text
    // through.
    m_text = text.trimmed().toLower();
    refilter();
}

void FleetFilterModel::setState(std::optional<ostrevik::FleetState> state)
{
    m_state = state;
    refilter();
}

void FleetFilterModel::refilter()
{
    invalidate();
}

bool FleetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_fleet || sourceRow >= m_fleet->rowCount())
        return true;
    const int r = m_fleet->tableRow(sourceRow);
    const FleetTable &table = m_fleet->table();
    if (m_state && table.row(r).state != *m_state)
        return false;
    return m_text.isEmpty() || table.searchText(r).contains(m_text);
}
