/*
 * Makes read-only tables that select whole rows, and turns the archive's values into the texts of
 * their cells. A table from create has been through setUp, which also takes a view with a model of
 * its own. The caller then sets the row count and gives fillRow one row at a time. The texts of
 * moments take UTC and show local time, empty when the moment is invalid.
 */
#include "ArchiveGrid.h"

#include "HeaderText.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableWidget>

using namespace Qt::StringLiterals;

QTableWidget *ArchiveGrid::create(QWidget *parent, const QStringList &headers,
                                  QAbstractItemView::SelectionMode selection)
{
    auto *grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    setUp(*grid, selection);
    // Qt fits such columns again as the contents change, so a pane with many rows turns this mode
    // off while it fills them.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grid;
}

void ArchiveGrid::setUp(QTableView &grid, QAbstractItemView::SelectionMode selection)
{
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(selection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells.
    grid.setTabKeyNavigation(false);
    // Which table has the keys is seen at a glance.
    grid.setStyleSheet(u"QTableView:focus { border: 2px solid palette(highlight); }"_s);
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setStretchLastSection(true);
}

void ArchiveGrid::fillRow(QTableWidget &grid, int row, const QVariantList &values)
{
    for (int c = 0; c < values.size(); ++c) {
        auto *item = new QTableWidgetItem;
        item->setData(Qt::DisplayRole, values[c]);
        // The grid owns the item and deletes the one that was in the cell before; the row must
        // exist already.
        grid.setItem(row, c, item);
    }
}

QString ArchiveGrid::installDateText(std::uint16_t date)
{
    return QString::fromStdString(ostrevik::InstallDateText(date));
}

QString ArchiveGrid::hoursText(std::uint32_t minutes)
{
    return QString::fromStdString(ostrevik::MinutesAsHoursText(minutes));
}

QString ArchiveGrid::dateText(const QDateTime &utc)
{
    return utc.isValid() ? utc.toLocalTime().toString(u"yyyy-MM-dd"_s) : QString();
}

QString ArchiveGrid::timeText(const QDateTime &utc)
{
    return utc.isValid() ? utc.toLocalTime().toString(u"yyyy-MM-dd hh:mm"_s) : QString();
}

QString ArchiveGrid::secondsText(const QDateTime &utc)
{
    return utc.isValid() ? utc.toLocalTime().toString(u"yyyy-MM-dd hh:mm:ss"_s) : QString();
}
