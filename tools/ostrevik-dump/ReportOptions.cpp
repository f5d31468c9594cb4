#include "ReportOptions.h"

#include "CommandError.h"

namespace ostrevik::dump
{

ReportTexts ReportTextsOf(const CommandArguments &args)
{
    ReportTexts texts;
    texts.name = args.option("--name").value_or(texts.name);
    texts.signature = args.option("--signature").value_or(texts.signature);
    return texts;
}

std::filesystem::path ReportOutputPath(const CommandArguments &args)
{
    const std::optional<std::string> out = args.option("--out");
    if (!out || out->empty())
        throw CommandError::usage("--out names the report file");
    return std::filesystem::path(*out);
}

} // namespace ostrevik::dump
