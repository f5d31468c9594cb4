#include "ArchiveCranesModel.h"

#include "ArchiveGrid.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

void ArchiveCranesModel::setCranes(std::vector<ArchivedCrane> cranes)
{
    beginResetModel();
    m_cranes = std::move(cranes);
    m_order.resize(m_cranes.size());
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    sortOrder();
    endResetModel();
}

bool ArchiveCranesModel::matches(int row, const QString &wanted) const
{
    const ArchivedCrane &c = crane(row);
    return QString::number(c.limiterId).contains(wanted) ||
           c.details.name.contains(wanted, Qt::CaseInsensitive) ||
           c.details.site.contains(wanted, Qt::CaseInsensitive);
}

int ArchiveCranesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_cranes.size());
}

int ArchiveCranesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArchiveCranesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const ArchivedCrane &c = crane(index.row());
    switch (index.column()) {
    case Limiter:
        return int{c.limiterId};
    case Installed:
        return ArchiveGrid::installDateText(c.installDate);
    case Name:
        return c.details.name;
    case Site:
        return c.details.site;
    case Readouts:
        return c.readoutCount;
    case MotorHours:
        return ArchiveGrid::hoursText(c.lastMotorMinutes);
    case LastArchived:
        return ArchiveGrid::timeText(c.lastArchivedAt);
    default:
        return {};
    }
}

QVariant ArchiveCranesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers{
        u"Ограничитель"_s, u"Установлен"_s,          u"Название"_s, u"Объект"_s, u"Считываний"_s,
        u"Моточасы"_s,     u"Последнее считывание"_s};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headers.size())
        return headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ArchiveCranesModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const ArchivedCrane *> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex &i : before)
        held.push_back(&crane(i.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    sortOrder();
    std::vector<int> rowOf(m_cranes.size());
    for (std::size_t r = 0; r < m_order.size(); ++r)
        rowOf[m_order[r]] = static_cast<int>(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf[static_cast<std::size_t>(held[std::size_t(i)] - m_cranes.data())],
                       before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool ArchiveCranesModel::before(std::size_t a, std::size_t b,
                                const std::vector<QString> *folded) const
{
    const ArchivedCrane &x = m_cranes[a];
    const ArchivedCrane &y = m_cranes[b];
    int compared = 0;
    switch (m_sortColumn) {
    case Limiter:
        compared = int{x.limiterId} - int{y.limiterId};
        break;
    case Installed:
        compared = int{x.installDate} - int{y.installDate};
        break;
    case Name:
    case Site:
        if (folded) {
            compared = (*folded)[a].compare((*folded)[b]);
        } else {
            const auto text = [this](const ArchivedCrane &c) {
                return (m_sortColumn == Name ? c.details.name : c.details.site).toCaseFolded();
            };
            compared = text(x).compare(text(y));
        }
        break;
    case Readouts:
        compared = x.readoutCount < y.readoutCount ? -1 : x.readoutCount > y.readoutCount;
        break;
    case MotorHours:
        compared =
            x.lastMotorMinutes < y.lastMotorMinutes ? -1 : x.lastMotorMinutes > y.lastMotorMinutes;
        break;
    case LastArchived:
        compared = x.lastArchivedAt < y.lastArchivedAt ? -1 : y.lastArchivedAt < x.lastArchivedAt;
        break;
    }
    if (m_sortOrder == Qt::DescendingOrder)
        compared = -compared;
    return compared != 0
               ? compared < 0
               : std::tuple{x.limiterId, x.installDate} < std::tuple{y.limiterId, y.installDate};
}

void ArchiveCranesModel::sortOrder()
{
    // Names and sites folded once, not at each of the million comparisons of a large fleet.
    std::vector<QString> folded;
    if (m_sortColumn == Name || m_sortColumn == Site) {
        folded.reserve(m_cranes.size());
        for (const ArchivedCrane &c : m_cranes)
            folded.push_back(
                (m_sortColumn == Name ? c.details.name : c.details.site).toCaseFolded());
    }
    std::sort(m_order.begin(), m_order.end(),
              [&](std::size_t a, std::size_t b) { return before(a, b, &folded); });
}

void ArchiveCranesModel::replaceCrane(std::uint16_t limiterId, std::uint16_t installDate,
                                      const std::optional<ArchivedCrane> &now)
{
    const auto at = std::find_if(m_cranes.begin(), m_cranes.end(), [&](const ArchivedCrane &c) {
        return c.limiterId == limiterId && c.installDate == installDate;
    });
    const auto index = static_cast<std::size_t>(at - m_cranes.begin());
    const auto rowOf = [this](std::size_t i) {
        return static_cast<int>(std::find(m_order.begin(), m_order.end(), i) - m_order.begin());
    };
    // Where the crane at `i` goes among the others, the order being whole without it.
    const auto placeOf = [this](std::size_t i) {
        return static_cast<int>(std::lower_bound(m_order.begin(), m_order.end(), i,
                                                 [this](std::size_t a, std::size_t b) {
                                                     return before(a, b, nullptr);
                                                 }) -
                                m_order.begin());
    };
    if (at == m_cranes.end()) {
        if (!now)
            return;
        m_cranes.push_back(*now);
        const int row = placeOf(index);
        beginInsertRows({}, row, row);
        m_order.insert(m_order.begin() + row, index);
        endInsertRows();
        return;
    }
    const int row = rowOf(index);
    if (!now) {
        beginRemoveRows({}, row, row);
        m_order.erase(m_order.begin() + row);
        m_cranes.erase(at);
        // The cranes after the one gone moved one place down in m_cranes.
        for (std::size_t &i : m_order)
            i -= i > index ? 1 : 0;
        endRemoveRows();
        return;
    }
    m_order.erase(m_order.begin() + row);
    *at = *now;
    const int place = placeOf(index);
    if (place == row) {
        m_order.insert(m_order.begin() + row, index);
        emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
        return;
    }
    // Moved, not taken away and put back: the selection and the view's place stay with it.
    m_order.insert(m_order.begin() + row, index);
    beginMoveRows({}, row, row, {}, place > row ? place + 1 : place);
    m_order.erase(m_order.begin() + row);
    m_order.insert(m_order.begin() + place, index);
    endMoveRows();
    emit dataChanged(this->index(place, 0), this->index(place, ColumnCount - 1));
}
