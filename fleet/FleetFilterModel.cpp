#include "FleetFilterModel.h"

#include "FleetModel.h"

#include <QCollator>

#include <algorithm>
#include <functional>
#include <numeric>

FleetFilterModel::FleetFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(FleetModel::kSortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void FleetFilterModel::setSourceModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    forgetRanks();
    m_fleet = qobject_cast<const FleetModel *>(model);
    // Connected before the proxy's own handlers, so that they meet the new rows.
    if (model) {
        const auto forget = [this] { forgetRanks(); };
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this, forget);
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void FleetFilterModel::forgetRanks()
{
    m_ranks.clear();
    m_rankedColumn = -1;
}

void FleetFilterModel::rankRows(int column) const
{
    const QAbstractItemModel *model = sourceModel();
    const int rows = model ? model->rowCount() : 0;
    if (m_rankedColumn == column && static_cast<int>(m_ranks.size()) == rows)
        return;
    std::vector<QVariant> keys(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        keys[static_cast<std::size_t>(r)] = model->index(r, column).data(sortRole());
    std::vector<int> order(static_cast<std::size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    std::function<int(int, int)> compare;
    std::vector<QCollatorSortKey> sortKeys;
    if (rows > 0 && keys.front().typeId() == QMetaType::QString) {
        QCollator collator;
        collator.setCaseSensitivity(sortCaseSensitivity());
        sortKeys.reserve(keys.size());
        for (const QVariant &key : keys)
            sortKeys.push_back(collator.sortKey(key.toString()));
        compare = [&sortKeys](int a, int b) {
            return sortKeys[static_cast<std::size_t>(a)].compare(
                sortKeys[static_cast<std::size_t>(b)]);
        };
    } else {
        compare = [&keys](int a, int b) {
            const QPartialOrdering o = QVariant::compare(keys[static_cast<std::size_t>(a)],
                                                         keys[static_cast<std::size_t>(b)]);
            return o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
        };
    }
    std::stable_sort(order.begin(), order.end(),
                     [&compare](int a, int b) { return compare(a, b) < 0; });
    m_ranks.assign(static_cast<std::size_t>(rows), 0);
    // Equal figures share a place, so that the proxy's stable sort keeps their order.
    int rank = 0;
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (compare(order[i - 1], order[i]) != 0)
            ++rank;
        m_ranks[static_cast<std::size_t>(order[i])] = rank;
    }
    m_rankedColumn = column;
}

void FleetFilterModel::sort(int column, Qt::SortOrder order)
{
    if (column >= 0)
        rankRows(column);
    QSortFilterProxyModel::sort(column, order);
}

void FleetFilterModel::setText(const QString &text)
{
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
    const FleetTable &table = m_fleet->table();
    if (m_state && table.row(sourceRow).state != *m_state)
        return false;
    return m_text.isEmpty() || table.searchText(sourceRow).contains(m_text);
}

bool FleetFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    rankRows(left.column());
    const auto l = static_cast<std::size_t>(left.row());
    const auto r = static_cast<std::size_t>(right.row());
    if (l >= m_ranks.size() || r >= m_ranks.size())
        return QSortFilterProxyModel::lessThan(left, right);
    return m_ranks[l] < m_ranks[r];
}
