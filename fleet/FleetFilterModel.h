#pragma once

#include "FleetAssessment.h"

#include <QSortFilterProxyModel>

#include <optional>

// The rows whose texts hold the filter text (any case, in any column) and, when one is
// chosen, whose state is it; sorted by the figures rather than their texts.
class FleetFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FleetFilterModel(QObject *parent = nullptr);

    void setText(const QString &text);
    void setState(std::optional<ostrevik::FleetState> state);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
    std::optional<ostrevik::FleetState> m_state;
};
