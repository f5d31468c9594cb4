#pragma once

#include "FleetAssessment.h"

#include <QSortFilterProxyModel>

#include <optional>

class FleetModel;

// The rows whose texts hold the filter text (any case, in any column) and, when one is
// chosen, whose state is it, in the order the fleet's model sorts them. A row is searched in
// the texts its table made beforehand in lower case.
class FleetFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FleetFilterModel(QObject *parent = nullptr) : QSortFilterProxyModel(parent) {}

    void setSourceModel(QAbstractItemModel *model) override;
    void setText(const QString &text);
    void setState(std::optional<ostrevik::FleetState> state);
    // The model orders its rows on the places its table made; the filter keeps that order
    // rather than comparing a hundred thousand rows through their indexes.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // The rows shown anew as one change of the layout: taken away and put back range by
    // range, a hundred thousand rows would cost the view seconds.
    void refilter();

    FleetModel *m_fleet = nullptr;
    QString m_text;
    std::optional<ostrevik::FleetState> m_state;
};
