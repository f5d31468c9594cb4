/*
 * Lists the decoded blocks of a key file as text lines or CSV records. RunBlocks checks the
 * options, opens the key, settles the range and decodes block by block, so output starts only once
 * the range is known to be valid.
 */
#include "BlocksCommand.h"

#include "CommandArguments.h"
#include "CommandError.h"
#include "CsvText.h"
#include "DecodedBlock.h"
#include "FloatingPointError.h"
#include "KeyFile.h"
#include "NumberText.h"
#include "NumericLocale.h"

#include <ostream>

namespace ostrevik::dump
{

namespace
{

// Also used for a block that failed, with only its number and the error text set. The other
// strings are then empty, so the record keeps all kBlockRows fields.
void WriteCsvBlock(std::ostream &out, const std::array<std::string, kBlockRows> &texts)
{
    std::array<std::string, kBlockRows> fields;
    for (int i = 0; i < kBlockRows; ++i)
        fields[i] = TrimSpaces(texts[i]);
    out << CsvRecord(fields);
}

void RunBlocks(const std::vector<std::string> &arguments, std::ostream &out)
{
    const CommandArguments args(arguments, {"--from", "--to", "--format"});
    const std::string format = args.option("--format").value_or("text");
    if (format != "text" && format != "csv")
        throw CommandError::usage("--format — text или csv, а не \"" + format + "\"");
    const std::optional<int> from = args.intOption("--from");
    const std::optional<int> to = args.intOption("--to");
    const LoadedKey key = OpenKeyFile(args.file(), LocaleDecimalSeparator());

    const int first = from.value_or(0);
    // A missing bound takes the key's own: with lastBlockIndex 9, --from 7 alone lists blocks 7, 8
    // and 9, while --from 10 is refused.
    const int last = to.value_or(key.lastBlockIndex);
    // An empty record area lists nothing; an explicit range must name blocks that exist.
    if ((from || to) && (first < 0 || first > last || last > key.lastBlockIndex))
        throw CommandError::usage(
            "блоки этого ключа — от 0 до " + std::to_string(key.lastBlockIndex) + "; --from " +
            std::to_string(first) + " --to " + std::to_string(last) + " выходит за них");

    const bool csv = format == "csv";
    if (csv) {
        static const std::array<std::string, kBlockRows> header = {
            "block",  "date",    "winch", "load",   "period",
            "sensor", "control", "lock",  "inputs", "relay"};
        out << CsvRecord(header);
    }
    for (int index = first; index <= last; ++index) {
        // The try stands inside the loop, so a failed block still gets its line and the next one
        // is decoded.
        try {
            const DecodedBlock block = DecodeBlock(key.records, key.scales, index);
            if (csv)
                WriteCsvBlock(out, block.texts);
            else
                out << JoinBlockLine(block.texts) << '\n';
        } catch (const FloatingPointError &error) {
            // The listing goes on: one bad calibration must not hide the other winch.
            if (csv)
                WriteCsvBlock(out, {PadNumber(index, 4), error.what()});
            else
                out << PadNumber(index, 4) << "  " << error.what() << '\n';
        }
    }
}

} // namespace

DumpCommand BlocksCommand()
{
    return {"blocks", "FILE [--from N] [--to M] [--format text|csv]", RunBlocks};
}

} // namespace ostrevik::dump
