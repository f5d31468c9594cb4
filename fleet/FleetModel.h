#pragma once

#include "FleetAssessment.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The fleet's rows, one per crane, with the texts the dump tool prints. Sorting takes the
// figures under Qt::UserRole (numbers and ISO dates), the state and shares are coloured
// as the bars of the window "Ресурс".
class FleetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kStateRole = Qt::UserRole + 1;

    explicit FleetModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(std::vector<ostrevik::FleetRow> rows, const QString &decimalSeparator);
    const ostrevik::FleetRow &fleetRow(int row) const
    {
        return m_rows[static_cast<std::size_t>(row)];
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant sortKey(std::size_t row, int column) const;

    std::vector<ostrevik::FleetRow> m_rows;
    std::vector<QStringList> m_texts;
};
