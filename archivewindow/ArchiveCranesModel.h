#pragma once

#include "ArchivedReadout.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <optional>
#include <vector>

// The archive's cranes, one a row, in the order of the last sort. It sorts itself on typed
// figures, so that a fleet of a hundred thousand cranes sorts in milliseconds, and a filter
// over it keeps that order.
class ArchiveCranesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Limiter, Installed, Name, Site, Readouts, MotorHours, LastArchived, ColumnCount };

    explicit ArchiveCranesModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setCranes(std::vector<ArchivedCrane> cranes);
    // The one crane's row as it stands now (none: it has gone), the rest as they are: in its
    // place, else moved to where the sorting puts it, a new crane added there.
    void replaceCrane(std::uint16_t limiterId, std::uint16_t installDate,
                      const std::optional<ArchivedCrane> &now);
    const ArchivedCrane &crane(int row) const { return m_cranes[m_order[std::size_t(row)]]; }
    // The texts the filter looks in: the limiter number, the name and the site.
    bool matches(int row, const QString &wanted) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void sortOrder();
    // Whether the crane at `a` of m_cranes comes before the one at `b` in the present order;
    // `folded` holds the sorted column's texts folded, one a crane, when sorting a whole list.
    bool before(std::size_t a, std::size_t b, const std::vector<QString> *folded) const;

    std::vector<ArchivedCrane> m_cranes;
    std::vector<std::size_t> m_order;
    int m_sortColumn = Limiter;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
