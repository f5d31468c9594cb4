#include "FleetCommand.h"

#include "ArchiveAccess.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "CsvText.h"
#include "LifeCommand.h"
#include "TabRow.h"

#include "FleetArchive.h"

#include <ostream>
#include <sstream>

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
    // The rows written as they are assessed, none kept; the text goes out only once the
    // archive gave every row, so that a failed query prints no part of a fleet.
    std::ostringstream text;
    if (format == "csv")
        text << CsvRecord(FleetColumnTitles());
    ArchiveStep([&] {
        ForEachFleetRow(archive, day, [&](const FleetRow &row) {
            const std::vector<std::string> texts = FleetRowTexts(row, ".");
            if (format == "csv")
                text << CsvRecord(texts);
            else
                WriteTabRow(text, std::span<const std::string>(texts));
        });
    });
    out << text.view();
}

} // namespace ostrevik::dump
