#pragma once

#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

class QDateTime;
class QTableView;
class QTableWidget;
class QWidget;

// The tables of the archive window and its journal alike, and the texts of their cells.
class ArchiveGrid
{
public:
    static QTableWidget *create(QWidget *parent, const QStringList &headers,
                                QAbstractItemView::SelectionMode selection);
    // The look and the selection that every table of the window has.
    static void setUp(QTableView &grid, QAbstractItemView::SelectionMode selection);
    // Numbers go in as numbers, so that a click on the header sorts them by value.
    static void fillRow(QTableWidget &grid, int row, const QVariantList &values);

    static QString installDateText(std::uint16_t date);
    static QString hoursText(std::uint32_t minutes);
    // The one form of a date in the program's own lists: with its year, sorting as text.
    static QString dateText(const QDateTime &utc);
    static QString timeText(const QDateTime &utc);
    static QString secondsText(const QDateTime &utc);
};
