#pragma once

#include "DecodedBlock.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>

class QWidget;

// What the reports take from the main window: report 1 copies the summary grid as it
// stands, report 2 walks the block browser and copies the block grid.
class ReportSource
{
public:
    using BlockTexts = std::array<QString, ostrevik::kBlockRows>;

    virtual ~ReportSource() = default;

    virtual QString summaryCell(int row, int column) const = 0;
    // The last block the browser reaches.
    virtual std::int32_t LastBlockIndex() const = 0;
    // Moves the browser to the block, decodes it and gives the ten texts its grid then
    // holds; throws, and the grid keeps what it held, when the block cannot be decoded.
    virtual BlockTexts browseToBlock(int index) = 0;
    // The window the report window opens below.
    virtual const QWidget &mainWindow() const = 0;
    // The decimal separator of the summary's factors, which report 1 shows as they are.
    virtual std::string decimalSeparator() const = 0;
};
