/*
 * Shows a list of cranes through a second list of positions: a row is a place in m_order, and the
 * value there is a place in m_cranes. m_cranes stays in the order of limiter and installation
 * date, which replaceCrane searches by, so sorting changes m_order alone. List works out the sort
 * keys beforehand; for cranes changed later the name and site keys no longer hold, so m_stale
 * names them and they are placed by their texts. Whatever inserts into or erases from m_cranes
 * must shift the positions in both other lists.
 */
#include "ArchiveCranesModel.h"

#include "ArchiveGrid.h"
#include "SortedOrder.h"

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
        // The starts are counted in the folded text, whose length may differ from the original's.
        // Name "ab" and site "cde" with number 17 give siteStart 3 and numberStart 7; the site is
        // then the 7 - 1 - 3 = 3 characters from 3 on.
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
        // Moved last, since the texts and keys above are read from `c`.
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
        // Names a, b, b, c get the places 0, 1, 1, 2, so that cranes of the same name compare
        // equal and fall back to the limiter's key.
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
    // `cranes` must not be null and must be in the order of the limiter's key, or replaceCrane's
    // search would miss cranes. The fresh list brings valid places for all texts, so m_stale is
    // emptied before sorting.
    beginResetModel();
    m_cranes = std::move(cranes);
    m_stale.clear();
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
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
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
    // A view may pass -1 for no sorting; the rows then stay as they are.
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Views hold their selection and current cell as persistent indexes, which must follow their
    // cranes. Each crane is remembered by its address, which stays valid because sorting touches
    // m_order and not m_cranes.
    const QModelIndexList before = persistentIndexList();
    std::vector<const Listed *> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex &i : before)
        held.push_back(&(*m_cranes)[m_order[std::size_t(i.row())]]);
    m_sortColumn = column;
    m_sortOrder = order;
    sortOrder();
    // The inverse of m_order: an order of {2, 0, 1} gives rowOf {1, 2, 0}, so the crane at
    // position 2 is found in row 0.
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

bool ArchiveCranesModel::before(std::size_t a, std::size_t b) const
{
    const Listed &x = (*m_cranes)[a];
    const Listed &y = (*m_cranes)[b];
    const auto column = static_cast<std::size_t>(m_sortColumn);
    int compared = 0;
    // Texts are compared directly, for a stale crane's key was worked out in another list. The
    // keys in List come from the same comparison, so both ways give one order.
    if (m_sortColumn == Name || m_sortColumn == Site) {
        const auto view = [this](const Listed &l) {
            return m_sortColumn == Name
                       ? QStringView(l.folded).first(l.siteStart - 1)
                       : QStringView(l.folded).sliced(l.siteStart, l.numberStart - 1 - l.siteStart);
        };
        compared = view(x).compare(view(y));
    } else {
        compared = x.keys[column] < y.keys[column] ? -1 : x.keys[column] > y.keys[column];
    }
    if (m_sortOrder == Qt::DescendingOrder)
        compared = -compared;
    // Ties go by ascending limiter and date in a descending sort too, just as in sortOrder; the
    // two must agree for a crane to be placed rightly among sorted rows.
    return compared != 0 ? compared < 0 : x.keys[Limiter] < y.keys[Limiter];
}

int ArchiveCranesModel::placeAmong(std::size_t i, int from, int to) const
{
    return PlaceAmong(m_order, i, from, to, lessThan());
}

void ArchiveCranesModel::sortOrder()
{
    std::vector<Listed> &cranes = *m_cranes;
    const auto column = static_cast<std::size_t>(m_sortColumn);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const auto less = [&](std::size_t a, std::size_t b) {
        const qint64 x = cranes[a].keys[column];
        const qint64 y = cranes[b].keys[column];
        if (x != y)
            return descending ? x > y : x < y;
        return cranes[a].keys[Limiter] < cranes[b].keys[Limiter];
    };
    // The cranes changed since the list came are put at their places one by one.
    std::erase_if(m_order, [this](std::size_t i) {
        return std::find(m_stale.begin(), m_stale.end(), i) != m_stale.end();
    });
    // Only cranes with valid keys are left here, so whole numbers are compared even for names and
    // sites.
    std::sort(m_order.begin(), m_order.end(), less);
    // The upper bound is taken anew each time, as every crane put in makes m_order one longer and
    // is compared with the next.
    for (const std::size_t i : m_stale)
        m_order.insert(m_order.begin() + placeAmong(i, 0, static_cast<int>(m_order.size())), i);
}

void ArchiveCranesModel::replaceCrane(std::uint16_t limiterId, std::uint16_t installDate,
                                      const Cranes &now)
{
    std::vector<Listed> &cranes = *m_cranes;
    // The same key as in List, with the date in the low 16 bits: limiter 5 and date 300 give 5 *
    // 65536 + 300 = 327980.
    const qint64 key = qint64{limiterId} << 16 | installDate;
    const auto at = std::lower_bound(cranes.begin(), cranes.end(), key,
                                     [](const Listed &l, qint64 k) { return l.keys[Limiter] < k; });
    const auto index = static_cast<std::size_t>(at - cranes.begin());
    const bool there = at != cranes.end() && at->keys[Limiter] == key;
    const int rows = static_cast<int>(m_order.size());
    if (!there) {
        if (now->empty())
            return;
        cranes.insert(at, now->front());
        // Positions from the new crane's on move up by one: with index 2, {3, 0, 2, 1} becomes {4,
        // 0, 3, 1}. The rows thus show the same cranes as before when the views are told of the
        // insertion.
        for (std::size_t &i : m_order)
            i += i >= index ? 1 : 0;
        for (std::size_t &i : m_stale)
            i += i >= index ? 1 : 0;
        m_stale.push_back(index);
        // The crane must already be in m_cranes, since the comparison reads it from there.
        const int row = placeAmong(index, 0, rows);
        beginInsertRows({}, row, row);
        m_order.insert(m_order.begin() + row, index);
        endInsertRows();
        return;
    }
    const int row =
        static_cast<int>(std::find(m_order.begin(), m_order.end(), index) - m_order.begin());
    if (now->empty()) {
        beginRemoveRows({}, row, row);
        m_order.erase(m_order.begin() + row);
        cranes.erase(at);
        // Before the shift below: afterwards the next crane's position would equal index and be
        // erased in its stead.
        std::erase(m_stale, index);
        // The cranes after the one gone moved one place down in m_cranes.
        for (std::size_t &i : m_order)
            i -= i > index ? 1 : 0;
        for (std::size_t &i : m_stale)
            i -= i > index ? 1 : 0;
        endRemoveRows();
        return;
    }
    *at = now->front();
    // Entered once only, as sortOrder puts in a row for each entry and a double one would show the
    // crane twice.
    if (std::find(m_stale.begin(), m_stale.end(), index) == m_stale.end())
        m_stale.push_back(index);
    // The others stay in their order: the crane's place is among them.
    int placed = row;
    if (const int to = ChangedPlace(m_order, row, lessThan()); to != row) {
        // Moved, not taken away and put back: the selection and the view's place stay with it.
        beginMoveRows({}, row, row, {}, to);
        // beginMoveRows counts its target with the row still in place: moving row 1 behind row 3
        // takes 4 and ends in row 3. The final row is therefore taken from MoveRow.
        placed = MoveRow(m_order, row, to);
        endMoveRows();
    }
    // The local index hides the method of that name, hence this->.
    emit dataChanged(this->index(placed, 0), this->index(placed, ColumnCount - 1));
}
