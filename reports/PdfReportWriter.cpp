#include "PdfReportWriter.h"

#include "FileReplacement.h"
#include "ReportPainter.h"

#include <QBuffer>
#include <QPdfWriter>

#include <algorithm>
#include <stdexcept>
#include <string_view>

using namespace Qt::StringLiterals;

namespace
{

// The title line for the viewer's title bar: the crane's name without its tabs.
QString TitleOf(const ostrevik::ReportDocument &document)
{
    const auto &lines = document.lines();
    const auto title = std::find_if(lines.begin(), lines.end(),
                                    [](const ostrevik::ReportLine &line) { return line.bold; });
    return title == lines.end() ? QString() : QString::fromStdString(title->text).simplified();
}

} // namespace

QString PdfReportWriter::creatorOf(const ostrevik::ReportDocument &document)
{
    // The key beside the program's name in the information dictionary, never in the text.
    return document.key().sha256.empty()
               ? u"Ostrevik"_s
               : u"Ostrevik; "_s + QString::fromStdString(document.key().text());
}

QByteArray PdfReportWriter::toPdf(const ostrevik::ReportDocument &document)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(ReportPainter::pageMargins(), QPageLayout::Millimeter);
    // The key beside the program's name in the information dictionary, never in the text.
    writer.setCreator(creatorOf(document));
    writer.setTitle(TitleOf(document));
    if (!ReportPainter::paint(document, writer))
        throw std::runtime_error("The report cannot be drawn as PDF");
    return pdf;
}

void PdfReportWriter::save(const ostrevik::ReportDocument &document,
                           const std::filesystem::path &path)
{
    const QByteArray pdf = toPdf(document);
    ostrevik::WriteFileReplacing(
        path, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
}
