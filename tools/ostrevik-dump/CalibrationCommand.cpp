/*
 * Prints the calibration table of one key as tab rows, each a name with a value per winch. The
 * empty list of option names makes CommandArguments refuse whatever begins with "--".
 */
#include "CalibrationCommand.h"

#include "CommandArguments.h"
#include "KeyFile.h"
#include "NumericLocale.h"
#include "TabRow.h"
#include "WinchCalibration.h"

namespace ostrevik::dump
{

namespace
{

void RunCalibration(const std::vector<std::string> &arguments, std::ostream &out)
{
    const CommandArguments args(arguments, {});
    const LoadedKey key = OpenKeyFile(args.file(), LocaleDecimalSeparator());
    for (const CalibrationRow &row : CalibrationTable(key.image))
        WriteTabRow(out, {row.name, row.winch1, row.winch2});
}

} // namespace

DumpCommand CalibrationCommand()
{
    return {"calibration", "FILE", RunCalibration};
}

} // namespace ostrevik::dump
