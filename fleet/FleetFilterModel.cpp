/*
 * Narrows the fleet table by state and by text, where a row must pass both tests, and sorts by the
 * keys FleetModel supplies.
 */
#include "FleetFilterModel.h"

#include "FleetModel.h"

FleetFilterModel::FleetFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(FleetModel::kSortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void FleetFilterModel::setText(const QString &text)
{
    // Trimmed, so that a text of spaces alone filters nothing out.
    m_text = text.trimmed();
    invalidateRowsFilter();
}

void FleetFilterModel::setState(std::optional<ostrevik::FleetState> state)
{
    m_state = state;
    invalidateRowsFilter();
}

bool FleetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *model = sourceModel();
    // Column 0 will do, as the model gives the same state for each column.
    if (m_state && model->index(sourceRow, 0, sourceParent).data(FleetModel::kStateRole).toInt() !=
                       static_cast<int>(*m_state))
        return false;
    if (m_text.isEmpty())
        return true;
    // One matching column is enough; the displayed texts are searched, not the sort keys.
    for (int c = 0; c < model->columnCount(sourceParent); ++c) {
        if (model->index(sourceRow, c, sourceParent)
                .data(Qt::DisplayRole)
                .toString()
                .contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
