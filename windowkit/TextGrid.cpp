#include "TextGrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace
{
constexpr int kGridLineWidth = 1;
}

void SetUpTextGrid(QTableWidget &grid, int rows, std::initializer_list<int> columnWidths,
                   int rowHeight)
{
    grid.setRowCount(rows);
    grid.setColumnCount(static_cast<int>(columnWidths.size()));
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A row's height leaves out the line below it, which the table draws inside the row.
    grid.verticalHeader()->setDefaultSectionSize(rowHeight + kGridLineWidth);
    grid.horizontalHeader()->setMinimumSectionSize(1);
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without scroll bars the grid still follows the selection and the wheel, so the
    // rows and columns beyond its area stay within reach.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setShowGrid(true);
    // Tab leaves the grid for the next control; the arrows move the selection.
    grid.setTabKeyNavigation(false);
    grid.setWordWrap(false);
    grid.setCornerButtonEnabled(false);
    int column = 0;
    for (int width : columnWidths)
        grid.setColumnWidth(column++, width);
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            auto *item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid.setItem(r, c, item);
        }
    }
    grid.setCurrentCell(0, 0);
}

void SetGridBackground(QTableWidget &grid, const QColor &color)
{
    QPalette palette = grid.palette();
    palette.setColor(QPalette::Base, color);
    grid.setPalette(palette);
}

void SetCellText(QTableWidget &grid, int row, int column, const QString &text)
{
    grid.item(row, column)->setText(text);
}

QString CellText(const QTableWidget &grid, int row, int column)
{
    const QTableWidgetItem *item = grid.item(row, column);
    return item ? item->text() : QString();
}

void ClearColumn(QTableWidget &grid, int column)
{
    for (int r = 0; r < grid.rowCount(); ++r)
        SetCellText(grid, r, column, QString());
}
