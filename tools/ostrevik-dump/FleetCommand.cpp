#include "FleetCommand.h"

#include "ArchiveAccess.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "CsvText.h"
#include "LifeCommand.h"
#include "TabRow.h"

#include "FleetArchive.h"

#include <ostream>

namespace ostrevik::dump
{

void WriteFleet(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("fleet не принимает файлов");
    const std::string format = args.option("--format").value_or("text");
    if (format != "text" && format != "csv")
        throw CommandError::usage("--format — text или csv, а не \"" + format + "\"");
    const std::optional<std::string> asOf = args.option("--as-of");
    const std::optional<std::chrono::year_month_day> day =
        asOf ? std::optional(AsOfDate(*asOf)) : std::nullopt;
    const std::vector<FleetRow> rows = ArchiveStep([&] { return FleetRows(archive, day); });
    if (format == "csv")
        out << CsvRecord(FleetColumnTitles());
    for (const FleetRow &row : rows) {
        const std::vector<std::string> texts = FleetRowTexts(row, ".");
        if (format == "csv")
            out << CsvRecord(texts);
        else
            WriteTabRow(out, std::span<const std::string>(texts));
    }
}

} // namespace ostrevik::dump
