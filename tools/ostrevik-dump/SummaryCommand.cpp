#include "SummaryCommand.h"

#include "CommandArguments.h"
#include "CommandError.h"
#include "LoadedKey.h"
#include "NumericLocale.h"
#include "TabRow.h"

namespace ostrevik::dump
{

namespace
{

void RunSummary(const std::vector<std::string> &arguments, std::ostream &out)
{
    const CommandArguments args(arguments, {"--decimal-separator"});
    std::string separator = args.option("--decimal-separator").value_or(LocaleDecimalSeparator());
    // A separator that breaks the row layout would make the output unreadable.
    if (separator.empty() || separator.find_first_of("\t\r\n") != std::string::npos)
        throw CommandError::usage("--decimal-separator needs a text without tabs or line breaks");
    const LoadedKey key = LoadKey(args.file(), separator);
    for (const SummaryRow &row : key.summary)
        WriteTabRow(out, {row.label, row.winch1, row.winch2});
}

} // namespace

DumpCommand SummaryCommand()
{
    return {"summary", "FILE [--decimal-separator C]", RunSummary};
}

} // namespace ostrevik::dump
