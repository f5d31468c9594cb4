#include "ArchiveCranesFilter.h"

#include "ArchiveCranesModel.h"

ArchiveCranesFilter::ArchiveCranesFilter(ArchiveCranesModel &cranes, QObject *parent)
    : QSortFilterProxyModel(parent), m_cranes(cranes)
{
    setSourceModel(&cranes);
}

void ArchiveCranesFilter::setText(const QString &text)
{
    m_text = text.trimmed().toCaseFolded();
    // One change of the layout: rows taken away range by range would cost the view seconds
    // in a fleet of a hundred thousand.
    invalidate();
}

void ArchiveCranesFilter::sort(int column, Qt::SortOrder order)
{
    // The model orders its rows on the figures themselves; the filter keeps that order
    // rather than comparing a hundred thousand rows through their indexes.
    m_cranes.sort(column, order);
}

bool ArchiveCranesFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return m_text.isEmpty() || m_cranes.matches(sourceRow, m_text);
}
