#pragma once

#include "FleetTable.h"

#include <QAbstractTableModel>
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

    explicit FleetModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setTable(std::shared_ptr<const FleetTable> table);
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

    std::shared_ptr<const FleetTable> m_table = std::make_shared<const FleetTable>();
    std::vector<int> m_order;
    int m_sortColumn = ostrevik::kFleetLimiter;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
