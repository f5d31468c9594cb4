#pragma once

#include "FleetTable.h"

#include <QAbstractTableModel>
#include <QString>

#include <memory>

// The fleet's rows, one per crane, with the texts the dump tool prints, as the table made
// them. Sorting takes the
// figures under Qt::UserRole (numbers and ISO dates), the state and shares are coloured
// as the bars of the window "Ресурс".
class FleetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kStateRole = Qt::UserRole + 1;

    explicit FleetModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setTable(std::shared_ptr<FleetTable> table);
    // The one crane's row as it stands now, a table of it alone (empty: the crane has gone),
    // the other rows as they are.
    void replaceCrane(std::uint16_t limiterId, std::uint16_t installDate, FleetTable now);
    const FleetTable &table() const { return *m_table; }
    const ostrevik::FleetRow &fleetRow(int row) const { return m_table->row(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant sortKey(int row, int column) const;

    std::shared_ptr<FleetTable> m_table = std::make_shared<FleetTable>();
};
