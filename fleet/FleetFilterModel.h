#pragma once

#include "FleetAssessment.h"

#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

// The rows whose texts hold the filter text (any case, in any column) and, when one is
// chosen, whose state is it; sorted by the figures rather than their texts. A row is
// searched in the texts its table made beforehand; what it is sorted by is taken from the
// fleet's model once, not at every keystroke.
class FleetModel;

class FleetFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FleetFilterModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    void setText(const QString &text);
    void setState(std::optional<ostrevik::FleetState> state);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void forgetRanks();
    void rankRows(int column) const;
    // The rows shown anew as one change of the layout: taken away and put back range by
    // range, a hundred thousand rows would cost the view seconds.
    void refilter();

    const FleetModel *m_fleet = nullptr;
    QString m_text;
    std::optional<ostrevik::FleetState> m_state;
    // Each row's place among all by the sorted column's figures.
    mutable std::vector<int> m_ranks;
    mutable int m_rankedColumn = -1;
};
