#include "FleetModel.h"

#include "LifeMarkColors.h"

#include <QColor>

#include <algorithm>
#include <numeric>

void FleetModel::setTable(std::shared_ptr<const FleetTable> table)
{
    beginResetModel();
    m_table = std::move(table);
    m_order.resize(static_cast<std::size_t>(m_table->size()));
    sortOrder();
    endResetModel();
}

int FleetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table->size();
}

int FleetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ostrevik::kFleetColumnCount;
}

void FleetModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ostrevik::kFleetColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex &i : before)
        held.push_back(tableRow(i.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    sortOrder();
    std::vector<int> rowOf(m_order.size());
    for (std::size_t r = 0; r < m_order.size(); ++r)
        rowOf[static_cast<std::size_t>(m_order[r])] = static_cast<int>(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf[static_cast<std::size_t>(held[static_cast<std::size_t>(i)])],
                       before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FleetModel::sortOrder()
{
    std::iota(m_order.begin(), m_order.end(), 0);
    const std::vector<int> &made = m_table->placesMade(m_sortColumn);
    const std::vector<int> places =
        made.size() == m_order.size() ? std::vector<int>() : m_table->places(m_sortColumn);
    const std::vector<int> &place = places.empty() ? made : places;
    if (place.size() != m_order.size())
        return;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_order.begin(), m_order.end(), [&place, descending](int a, int b) {
        const int x = place[static_cast<std::size_t>(a)];
        const int y = place[static_cast<std::size_t>(b)];
        return descending ? x > y : x < y;
    });
}

QVariant FleetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = tableRow(index.row());
    const FleetTable::Row &row = m_table->row(r);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_table->text(r, column).toString();
    case kSortRole:
        if (const std::optional<std::int64_t> figure = m_table->figure(r, column))
            return qlonglong{*figure};
        return m_table->text(r, column).toString();
    case kStateRole:
        return static_cast<int>(row.state);
    case Qt::BackgroundRole: {
        std::optional<ostrevik::LifeMark> mark;
        if (column == ostrevik::kFleetState)
            mark = ostrevik::FleetStateMark(row.state);
        else if (column == ostrevik::kFleetCraneShare && row.craneShareTenths)
            mark = row.craneMark;
        else if (column == ostrevik::kFleetMechanismShare && row.mechanismShareTenths)
            mark = row.mechanismMark;
        if (!mark)
            return {};
        return LifeMarkColor(*mark);
    }
    case Qt::ForegroundRole:
        return data(index, Qt::BackgroundRole).isValid() ? QVariant(QColor(Qt::white)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == ostrevik::kFleetCraneShare || column == ostrevik::kFleetMechanismShare
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    default:
        return {};
    }
}

QVariant FleetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ostrevik::kFleetColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(ostrevik::FleetColumnTitles()[static_cast<std::size_t>(section)]);
}
