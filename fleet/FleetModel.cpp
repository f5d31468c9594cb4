/*
 * Shows the fleet's table through m_order, which gives for each shown row the table row behind it;
 * the table itself stays in the order of the cranes. setTable() and sort() rebuild m_order from
 * the table's places, while replaceCrane() changes one entry and finds its spot by comparing
 * figures or texts in before(). Both ways must agree on the order, ties included, or a row would
 * be searched for in a list not sorted by that comparison.
 */
#include "FleetModel.h"

#include "LifeMarkColors.h"
#include "SortedOrder.h"

#include <QColor>

#include <algorithm>
#include <numeric>

FleetModel::FleetModel(QObject *parent) : QAbstractTableModel(parent)
{
    // As the table makes its places.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void FleetModel::setTable(std::shared_ptr<FleetTable> table)
{
    beginResetModel();
    m_table = std::move(table);
    m_order.resize(static_cast<std::size_t>(m_table->size()));
    sortOrder();
    endResetModel();
}

void FleetModel::replaceCrane(std::uint16_t limiterId, std::uint16_t installDate, FleetTable now)
{
    const int r = m_table->find(limiterId, installDate);
    if (r < 0 && now.size() == 0)
        return;
    const int rows = static_cast<int>(m_order.size());
    if (r < 0) {
        const int added = m_table->insertRow(std::move(now));
        // Table rows from the new one on have moved up by one: with `added` 1, the order 2, 0, 1
        // becomes 3, 0, 2 before 1 itself is put in.
        for (int &o : m_order)
            o += o >= added ? 1 : 0;
        const int shown = placeAmong(added, 0, rows);
        beginInsertRows({}, shown, shown);
        m_order.insert(m_order.begin() + shown, added);
        endInsertRows();
        return;
    }
    // m_order holds each table row once, so r is found.
    const int shown =
        static_cast<int>(std::find(m_order.begin(), m_order.end(), r) - m_order.begin());
    if (now.size() == 0) {
        beginRemoveRows({}, shown, shown);
        m_order.erase(m_order.begin() + shown);
        m_table->removeRow(r);
        // The rows behind the removed one close up: with r = 1, the order 3, 0, 2 becomes 2, 0, 1.
        for (int &o : m_order)
            o -= o > r ? 1 : 0;
        endRemoveRows();
        return;
    }
    m_table->setRow(r, std::move(now));
    // The others stay in their order: the row's place is among them.
    int placed = shown;
    // Qt counts the destination of a move with the row still in its old place, so on the way down
    // it is one past the final index; the index after the move comes from MoveRow().
    if (const int to = ChangedPlace(m_order, shown, lessThan()); to != shown) {
        beginMoveRows({}, shown, shown, {}, to);
        placed = MoveRow(m_order, shown, to);
        endMoveRows();
    }
    emit dataChanged(index(placed, 0), index(placed, ostrevik::kFleetColumnCount - 1));
}

bool FleetModel::before(int a, int b) const
{
    int c = 0;
    const std::optional<std::int64_t> x = m_table->figure(a, m_sortColumn);
    // Whether there is a figure depends on the column alone, so b has one whenever a has.
    if (x) {
        const std::int64_t y = *m_table->figure(b, m_sortColumn);
        c = *x < y ? -1 : *x > y ? 1 : 0;
    } else {
        c = m_collator.compare(m_table->text(a, m_sortColumn), m_table->text(b, m_sortColumn));
    }
    // Equal keys go by table row in both directions, as the stable sort in sortOrder() leaves
    // them.
    if (c == 0)
        return a < b;
    return m_sortOrder == Qt::DescendingOrder ? c > 0 : c < 0;
}

int FleetModel::placeAmong(int r, int from, int to) const
{
    return PlaceAmong(m_order, r, from, to, lessThan());
}

int FleetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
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
    // Persistent indexes, such as a view's selection, are remembered by table row, since their
    // shown rows change with the sort.
    std::vector<int> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex &i : before)
        held.push_back(tableRow(i.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    sortOrder();
    // The inverse of m_order: 2, 0, 1 gives 1, 2, 0, so table row 2 is found at shown row 0.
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
    const std::vector<int> &made = m_table->placesMade(m_sortColumn);
    // Places made beforehand serve only when there is one for each row; otherwise they are worked
    // out from the rows as they stand, and none is stale.
    const bool madeHere = made.size() == m_order.size();
    const std::vector<int> places = madeHere ? std::vector<int>() : m_table->places(m_sortColumn);
    const std::vector<int> &place = madeHere ? made : places;
    std::iota(m_order.begin(), m_order.end(), 0);
    if (place.size() != m_order.size())
        return;
    // The rows changed since the places were made are put at their places one by one.
    const std::vector<int> stale = madeHere ? m_table->stale() : std::vector<int>();
    // A stale row's stored place may be wrong, and placeAmong() needs the rows it searches to be
    // in order, so these stay out of the sort.
    if (!stale.empty())
        std::erase_if(m_order, [&stale](int r) {
            return std::find(stale.begin(), stale.end(), r) != stale.end();
        });
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_order.begin(), m_order.end(), [&place, descending](int a, int b) {
        const int x = place[static_cast<std::size_t>(a)];
        const int y = place[static_cast<std::size_t>(b)];
        // Turning the comparison round, not the result, keeps equal places in table order: places
        // 1, 0, 1 descending show rows 0, 2, 1.
        return descending ? x > y : x < y;
    });
    for (const int r : stale)
        m_order.insert(m_order.begin() + placeAmong(r, 0, static_cast<int>(m_order.size())), r);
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
        // A share's mark colours its cell only when there is a share to show.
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
        // White text goes only with a coloured cell, so the background is asked.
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
