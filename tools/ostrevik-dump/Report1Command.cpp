#include "Report1Command.h"

#include "KeyFile.h"
#include "LongTermReport.h"
#include "NumericLocale.h"
#include "ReportOptions.h"

#include <utility>

namespace ostrevik::dump
{

namespace
{

void RunReport1(const std::vector<std::string> &arguments, std::ostream &)
{
    const CommandArguments args(arguments, {"--out", "--name", "--signature"});
    const std::filesystem::path out = ReportOutputPath(args);
    const LoadedKey key = OpenKeyFile(args.file(), LocaleDecimalSeparator());
    ReportDocument document;
    WriteLongTermReport(document, ReportTextsOf(args), LocalDate(), key.summaryTable, key.image);
    SaveReport(std::move(document), key.image, out);
}

} // namespace

DumpCommand Report1Command()
{
    static const std::string usage = "FILE " + std::string(kReportOptions);
    return {"report1", usage, RunReport1};
}

} // namespace ostrevik::dump
