/*
 * Holds the table of subcommands and answers from it: lookup by exact name, and the usage text.
 * The chart, archive and comparison commands are in the table only when OSTREVIK_DUMP_QT is
 * defined, so lookup and usage text agree on what the build offers.
 */
#include "DumpCommand.h"

#include "BlocksCommand.h"
#include "CalibrationCommand.h"
#include "LifeCommand.h"
#include "Report1Command.h"
#include "Report2Command.h"
#include "ReportCheckCommand.h"
#include "SummaryCommand.h"

#include <algorithm>

#ifdef OSTREVIK_DUMP_QT
#include "ArchiveCommand.h"
#include "ChartCommand.h"
#include "CompareCommand.h"
#endif

namespace ostrevik::dump
{

// The array is static, so the span and the pointers FindCommand returns stay valid after the call.
std::span<const DumpCommand> DumpCommands()
{
    // A new subcommand is one file with its DumpCommand and one entry here.
    static const DumpCommand commands[] = {
        SummaryCommand(), BlocksCommand(),      CalibrationCommand(), Report1Command(),
        Report2Command(), ReportCheckCommand(), LifeCommand(),
#ifdef OSTREVIK_DUMP_QT
        ChartCommand(),   ArchiveCommand(),     CompareCommand(),
#endif
    };
    return commands;
}

const DumpCommand *FindCommand(std::string_view name)
{
    for (const DumpCommand &command : DumpCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

std::string UsageText(const DumpCommand *command)
{
    std::string text = "использование:\n";
    for (const DumpCommand &c : DumpCommands()) {
        // Compared by address: command must point into the table, as FindCommand's result does; a
        // copy would match nothing.
        if (command != nullptr && command != &c)
            continue;
        for (std::string_view rest = c.usage; !rest.empty();) {
            // Without a "\n" find gives npos, and min takes all the rest as one form; "a\nb"
            // prints two lines.
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            text += "  ostrevik-dump ";
            text += c.name;
            text += ' ';
            text += rest.substr(0, end);
            text += '\n';
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    return text;
}

} // namespace ostrevik::dump
