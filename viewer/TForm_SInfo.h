#pragma once

#include "KeyImage.h"

#include <QDialog>

class QTableWidget;

// The calibration data window: the nine calibration values of both winches.
class TForm_SInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_SInfo(QWidget *parent = nullptr);

    QTableWidget *StringGrid_S;

    // Writes all 27 cells from the image as it stands now.
    void showCalibration(const ostrevik::KeyImage &image);
    QString cell(int row, int column) const;
};
