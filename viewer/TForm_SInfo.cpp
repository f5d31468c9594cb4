/*
 * Shows a key image's calibration values in a modal grid window. The constructor lays out the grid
 * once without values; showCalibration() then rewrites the cells, so call it before each exec() or
 * the window still shows the previous image.
 */
#include "TForm_SInfo.h"

#include "FixedDialog.h"
#include "TextGrid.h"

#include "WinchCalibration.h"

#include <QTableWidget>

TForm_SInfo::TForm_SInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_SInfo"));
    SetUpFixedDialog(*this, QStringLiteral(" Данные юстировки"), {206, 156});
    setModal(true);

    StringGrid_S = new QTableWidget(this);
    StringGrid_S->setObjectName(QStringLiteral("StringGrid_S"));
    StringGrid_S->setGeometry(0, 0, 206, 156);
    SetUpTextGrid(*StringGrid_S, ostrevik::kCalibrationValues, {113, 45, 54}, 16);
    SetGridBackground(*StringGrid_S, Qt::white);
}

void TForm_SInfo::showCalibration(const ostrevik::KeyImage &image)
{
    // The whole table is computed before the first cell is written, so an exception from here
    // leaves the earlier values in place.
    const auto rows = ostrevik::CalibrationTable(image);
    for (int r = 0; r < ostrevik::kCalibrationValues; ++r) {
        const ostrevik::CalibrationRow &row = rows[static_cast<std::size_t>(r)];
        SetCellText(*StringGrid_S, r, 0, QString::fromStdString(row.name));
        SetCellText(*StringGrid_S, r, 1, QString::fromStdString(row.winch1));
        SetCellText(*StringGrid_S, r, 2, QString::fromStdString(row.winch2));
    }
}

QString TForm_SInfo::cell(int row, int column) const
{
    return CellText(*StringGrid_S, row, column);
}
