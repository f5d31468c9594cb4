/*
 * Turns a range of blocks from one key file into a report. RunReport2 reads the options before it
 * opens the key, since the default end and the range check both need the key's contents. Block
 * texts are decoded through a callback while the document is written, and SaveReport adds the
 * key's hash and stores the result.
 */
#include "Report2Command.h"

#include "BlockRangeReport.h"
#include "CommandError.h"
#include "DecodedBlock.h"
#include "KeyFile.h"
#include "NumericLocale.h"
#include "ReportOptions.h"
#include "SummaryTable.h"

#include <utility>

namespace ostrevik::dump
{

namespace
{

void RunReport2(const std::vector<std::string> &arguments, std::ostream &)
{
    const CommandArguments args(arguments, {"--from", "--to", "--out", "--name", "--signature",
#ifdef OSTREVIK_DUMP_QT
                                            "--archive"
#endif
                                           });
    const std::filesystem::path out = ReportOutputPath(args);
    const std::optional<int> from = args.intOption("--from");
    const std::optional<int> to = args.intOption("--to");
    const LoadedKey key = OpenKeyFile(args.file(), LocaleDecimalSeparator());
    // The report window's range: its presets where none is given, and its check.
    const int begin = from.value_or(0);
    // With --from 5 alone and a lastBlockIndex of 40, the range is 5 to 40.
    const int end = to.value_or(key.lastBlockIndex);
    if (!BlockRangeAccepted(begin, end, key.summaryTable[2].winch1))
        throw CommandError(CommandError::kFileFailure, std::string(kRefusedRangeMessage));
    ReportDocument document;
    // A block that cannot be decoded ends the command before anything is written.
    WriteBlockRangeReport(
        document, ReportTextsOf(args), LocalDate(), begin, end,
        [&key](int index) { return DecodeBlock(key.records, key.scales, index).texts; });
    ReportKey named;
    named.report = 2;
    named.decimal = LocaleDecimalSeparator();
    // The range in effect, presets included, since report check remakes the report from it: 5 and
    // 40 give "5-40", which it splits at the first dash.
    named.blocks = std::to_string(begin) + "-" + std::to_string(end);
    SaveReport(std::move(document), args, key.image, std::move(named), out);
}

} // namespace

DumpCommand Report2Command()
{
    static const std::string usage = "FILE [--from N] [--to M] " + std::string(kReportOptions);
    return {"report2", usage, RunReport2};
}

} // namespace ostrevik::dump
