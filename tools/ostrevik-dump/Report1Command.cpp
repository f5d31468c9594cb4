/*
 * Turns one key file into the long-term report. RunReport1 settles the output path, opens the key,
 * fills the document and passes it to SaveReport, which adds the key's hash and picks the file
 * format. Report1Command ties that function to its name and usage text.
 */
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
    const CommandArguments args(arguments, {"--out", "--name", "--signature",
#ifdef OSTREVIK_DUMP_QT
                                            "--archive"
#endif
                                           });
    const std::filesystem::path out = ReportOutputPath(args);
    const LoadedKey key = OpenKeyFile(args.file(), LocaleDecimalSeparator());
    ReportDocument document;
    WriteLongTermReport(document, ReportTextsOf(args), LocalDate(), key.summaryTable, key.image);
    ReportKey named;
    named.report = 1;
    // The same separator the key was opened with; report check decodes the key with it again.
    named.decimal = LocaleDecimalSeparator();
    SaveReport(std::move(document), args, key.image, std::move(named), out);
}

} // namespace

DumpCommand Report1Command()
{
    static const std::string usage = "FILE " + std::string(kReportOptions);
    return {"report1", usage, RunReport1};
}

} // namespace ostrevik::dump
