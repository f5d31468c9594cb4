#include "FleetModel.h"

#include "LifeMarkColors.h"

#include <QColor>

void FleetModel::setTable(std::shared_ptr<FleetTable> table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

void FleetModel::replaceCrane(std::uint16_t limiterId, std::uint16_t installDate, FleetTable now)
{
    const int row = m_table->find(limiterId, installDate);
    if (row < 0 && now.size() == 0)
        return;
    if (row < 0) {
        // At the end: the filter's sorting puts it in its place.
        beginInsertRows({}, m_table->size(), m_table->size());
        m_table->appendRow(std::move(now));
        endInsertRows();
    } else if (now.size() == 0) {
        beginRemoveRows({}, row, row);
        m_table->removeRow(row);
        endRemoveRows();
    } else {
        m_table->setRow(row, std::move(now));
        emit dataChanged(index(row, 0), index(row, ostrevik::kFleetColumnCount - 1));
    }
}

int FleetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table->size();
}

int FleetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ostrevik::kFleetColumnCount;
}

QVariant FleetModel::sortKey(int r, int column) const
{
    const ostrevik::FleetRow &row = m_table->row(r);
    // An empty figure sorts before every figure.
    const auto share = [](const std::optional<std::int64_t> &tenths) {
        return tenths ? QVariant(qlonglong{*tenths}) : QVariant(qlonglong{-1});
    };
    switch (column) {
    case ostrevik::kFleetLimiter:
        // The limiter is an unsigned 16-bit number: the key is wide enough for both fields.
        return (qlonglong{row.crane.limiterId} << 16) | row.crane.installDate;
    case ostrevik::kFleetInstalled:
        return int{row.crane.installDate};
    case ostrevik::kFleetCraneShare:
        return share(row.craneShareTenths);
    case ostrevik::kFleetMechanismShare:
        return share(row.mechanismShareTenths);
    case ostrevik::kFleetState:
        return static_cast<int>(row.state);
    default:
        // Names and sites as the user reads them; the dates are ISO, so their text sorts.
        return m_table->text(r, column);
    }
}

QVariant FleetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    const ostrevik::FleetRow &row = m_table->row(r);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_table->text(r, column);
    case kSortRole:
        return sortKey(r, column);
    case kStateRole:
        return static_cast<int>(row.state);
    case Qt::BackgroundRole: {
        std::optional<ostrevik::LifeMark> mark;
        if (column == ostrevik::kFleetState)
            mark = ostrevik::FleetStateMark(row.state);
        else if (column == ostrevik::kFleetCraneShare && row.craneShareTenths)
            mark = row.assessment.crane.figure.mark;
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
