#pragma once

#include <QSortFilterProxyModel>

class ArchiveCranesModel;

// The cranes whose limiter number, name or site contain the user's text, in the order the
// cranes' model sorts them.
class ArchiveCranesFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    ArchiveCranesFilter(ArchiveCranesModel &cranes, QObject *parent = nullptr);

    void setText(const QString &text);
    void sort(int column, Qt::SortOrder order) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    ArchiveCranesModel &m_cranes;
    QString m_text;
};
