#include "ChartCommand.h"

#include "CommandArguments.h"
#include "CommandError.h"
#include "KeyFile.h"
#include "QtCommandApplication.h"

#include "ArchiveFiles.h"
#include "BandChart.h"
#include "ChartExport.h"
#include "RecordChart.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <memory>

namespace ostrevik::dump
{

namespace
{

// About the chart area of the window as it first opens, so a file looks like the window.
const QSizeF kChartSize(900, 520);
constexpr double kPngPixelRatio = 2.0;

void RunChart(const std::vector<std::string> &arguments, std::ostream &)
{
    if (arguments.empty() || (arguments.front() != "spectrum" && arguments.front() != "records"))
        throw CommandError::usage("график — spectrum или records");
    const bool spectrum = arguments.front() == "spectrum";
    const CommandArguments args({arguments.begin() + 1, arguments.end()}, {"--out"});
    const std::optional<std::filesystem::path> out = args.pathOption("--out");
    if (!out || out->empty())
        throw CommandError::usage("--out задаёт файл рисунка (.png или .pdf)");
    const QString path = PathText(*out);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"png" && suffix != u"pdf")
        throw CommandError::usage("имя --out должно кончаться на .png или .pdf, а не \"" +
                                  *args.option("--out") + "\"");
    const LoadedKey key = OpenKeyFile(args.file(), ".");

    const QtCommandApplication app(QtCommandApplication::Use::Drawing);
    std::unique_ptr<Chart> chart;
    if (spectrum)
        chart = std::make_unique<BandChart>(BuildBandLoads(key.image));
    else
        chart = std::make_unique<RecordChart>(BuildRecordSeries(key.image, key.scales));
    // The face the Windows folder carries, its glyphs placed by their own widths rather than
    // a hinting of the system's, so that a chart looks alike on every system.
    QFont font = QGuiApplication::font();
    font.setFamilies({QStringLiteral("Liberation Sans")});
    font.setHintingPreference(QFont::PreferNoHinting);
    ChartExport::save(*chart, path, kChartSize, font, kPngPixelRatio);
}

} // namespace

DumpCommand ChartCommand()
{
    return {"chart", "spectrum|records FILE --out X.png|X.pdf", RunChart};
}

} // namespace ostrevik::dump
