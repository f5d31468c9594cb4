/*
 * Prints the summary table of a key, one tab-separated line per row with the label and both
 * winches' values. The decimal separator goes in when the key is opened, not when the rows are
 * written.
 */
#include "SummaryCommand.h"

#include "CommandArguments.h"
#include "KeyFile.h"
#include "NumericLocale.h"
#include "TabRow.h"

namespace ostrevik::dump
{

namespace
{

void RunSummary(const std::vector<std::string> &arguments, std::ostream &out)
{
    const CommandArguments args(arguments, {"--decimal-separator"});
    const LoadedKey key = OpenKeyFile(args.file(), DecimalSeparatorOf(args));
    for (const SummaryRow &row : key.summaryTable)
        WriteTabRow(out, {row.label, row.winch1, row.winch2});
}

} // namespace

DumpCommand SummaryCommand()
{
    return {"summary", "FILE [--decimal-separator C]", RunSummary};
}

} // namespace ostrevik::dump
