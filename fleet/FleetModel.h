#pragma once

#include "FleetTable.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QString>

#include <memory>
#include <vector>

// The fleet's rows, one per crane, with the texts the dump tool prints, as the table made
// them, in the order of the last sort. It sorts itself by the places the table made of each
// column (figures as numbers, texts as the user reads them), so that a fleet of a hundred
// thousand cranes sorts in milliseconds and a filter over it keeps that order; rows of equal
// place stay in the order of the cranes. Qt::UserRole gives what a column sorts by; the state
// and shares are coloured as the bars of the window "Ресурс".
class FleetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kStateRole = Qt::UserRole + 1;

    explicit FleetModel(QObject *parent = nullptr);

    void setTable(std::shared_ptr<FleetTable> table);
    // The one crane's row as it stands now, a table of it alone (empty: the crane has gone),
    // the other rows as they are; the row is moved, inserted or removed at its place in the
    // sort, no reset.
    void replaceCrane(std::uint16_t limiterId, std::uint16_t installDate, FleetTable now);
    const FleetTable &table() const { return *m_table; }
    // The table's row shown at `row`.
    int tableRow(int row) const { return m_order[static_cast<std::size_t>(row)]; }
    const FleetTable::Row &fleetRow(int row) const { return m_table->row(tableRow(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortOrder();

    // Whether table row `a` is shown before `b` in the sort, by their figures or texts
    // themselves: for a row whose place the table has not made.
    bool before(int a, int b) const;
    // before() as a comparison to hand over.
    auto lessThan() const
    {
        return [this](int a, int b) { return before(a, b); };
    }
    // Where table row `r` goes among the shown rows in [from, to).
    int placeAmong(int r, int from, int to) const;

    std::shared_ptr<FleetTable> m_table = std::make_shared<FleetTable>();
    std::vector<int> m_order;
    int m_sortColumn = ostrevik::kFleetLimiter;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QCollator m_collator;
};
