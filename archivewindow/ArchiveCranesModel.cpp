#include "ArchiveCranesModel.h"

#include "ArchiveGrid.h"

#include <algorithm>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

ArchiveCranesModel::Cranes ArchiveCranesModel::List(std::vector<ArchivedCrane> cranes)
{
    auto listed = std::make_shared<std::vector<Listed>>();
    listed->reserve(cranes.size());
    for (ArchivedCrane &c : cranes) {
        Listed l;
        l.folded = c.details.name.toCaseFolded();
        l.folded += u'\n';
        l.siteStart = l.folded.size();
        l.folded += c.details.site.toCaseFolded();
        l.folded += u'\n';
        l.numberStart = l.folded.size();
        l.folded += QString::number(c.limiterId);
        // Cranes of equal figures keep the order of their limiter and installation date.
        l.keys[Limiter] = qint64{c.limiterId} << 16 | c.installDate;
        l.keys[Installed] = c.installDate;
        l.keys[Readouts] = c.readoutCount;
        l.keys[MotorHours] = c.lastMotorMinutes;
        // Invalid before every moment, as dates compare.
        l.keys[LastArchived] = c.lastArchivedAt.isValid() ? c.lastArchivedAt.toMSecsSinceEpoch()
                                                          : std::numeric_limits<qint64>::min();
        l.crane = std::move(c);
        listed->push_back(std::move(l));
    }
    // Names and sites by their places among all, folded: equal texts share a place.
    for (const Column text : {Name, Site}) {
        const auto view = [&listed, text](std::size_t i) {
            const Listed &l = (*listed)[i];
            return text == Name
                       ? QStringView(l.folded).first(l.siteStart - 1)
                       : QStringView(l.folded).sliced(l.siteStart, l.numberStart - 1 - l.siteStart);
        };
        std::vector<std::size_t> order(listed->size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(),
                  [&view](std::size_t a, std::size_t b) { return view(a).compare(view(b)) < 0; });
        qint64 place = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && view(order[i - 1]).compare(view(order[i])) != 0)
                ++place;
            (*listed)[order[i]].keys[text] = place;
        }
    }
    return listed;
}

void ArchiveCranesModel::setCranes(Cranes cranes)
{
    beginResetModel();
    m_cranes = std::move(cranes);
    m_order.resize(m_cranes->size());
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    sortOrder();
    endResetModel();
}

bool ArchiveCranesModel::matches(int row, const QString &folded) const
{
    // A text of digits alone is found in the number too; a line end parts the three texts.
    return (*m_cranes)[m_order[std::size_t(row)]].folded.contains(folded);
}

int ArchiveCranesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_cranes->size());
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
    std::vector<const Listed *> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex &i : before)
        held.push_back(&(*m_cranes)[m_order[std::size_t(i.row())]]);
    m_sortColumn = column;
    m_sortOrder = order;
    sortOrder();
    std::vector<int> rowOf(m_cranes->size());
    for (std::size_t r = 0; r < m_order.size(); ++r)
        rowOf[m_order[r]] = static_cast<int>(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf[static_cast<std::size_t>(held[std::size_t(i)] - m_cranes->data())],
                       before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ArchiveCranesModel::sortOrder()
{
    const std::vector<Listed> &cranes = *m_cranes;
    const auto column = static_cast<std::size_t>(m_sortColumn);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const auto less = [&](std::size_t a, std::size_t b) {
        const qint64 x = cranes[a].keys[column];
        const qint64 y = cranes[b].keys[column];
        if (x != y)
            return descending ? x > y : x < y;
        return cranes[a].keys[Limiter] < cranes[b].keys[Limiter];
    };
    std::sort(m_order.begin(), m_order.end(), less);
}
