#pragma once

#include "ReportDocument.h"
#include "ReportFrame.h"

#include "KeyImage.h"
#include "SummaryTable.h"

#include <chrono>

namespace ostrevik
{

// The 30 body lines of the long-term report: the summary grid's texts as they stand, under
// the report's own labels, with the format version and the limiter's number of the image.
void AppendLongTermBody(ReportDocument &document, const ostrevik::SummaryTable &summary,
                        const ostrevik::KeyImage &image);

// Head, body and tail: the whole long-term report.
void WriteLongTermReport(ReportDocument &document, const ReportTexts &texts,
                         const std::chrono::year_month_day &date,
                         const ostrevik::SummaryTable &summary, const ostrevik::KeyImage &image);

} // namespace ostrevik
