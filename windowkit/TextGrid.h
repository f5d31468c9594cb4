#pragma once

#include <QColor>
#include <QString>

#include <initializer_list>

class QTableWidget;

// The text grids of the windows: fixed rows and columns, no headings, no scroll bars,
// whole-row selection, not editable, Tab moving on to the next control. rowHeight is the
// height of a row without its grid line. Every cell holds an item from the start, empty.
void SetUpTextGrid(QTableWidget &grid, int rows, std::initializer_list<int> columnWidths,
                   int rowHeight);
void SetGridBackground(QTableWidget &grid, const QColor &color);
void SetCellText(QTableWidget &grid, int row, int column, const QString &text);
QString CellText(const QTableWidget &grid, int row, int column);
void ClearColumn(QTableWidget &grid, int column);
