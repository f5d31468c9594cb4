#pragma once

#include "ReportDocument.h"
#include "ReportFrame.h"

#include "CraneAssessment.h"
#include "KeyImage.h"

#include <chrono>
#include <string>

namespace ostrevik
{

// What report 3 is made from: the key, the assessment the window shows (its design and
// readout date among its inputs), and where the design came from.
struct ServiceLifeReportInput {
    const ostrevik::KeyImage &image;
    const ostrevik::CraneAssessment &crane;
    std::string designOrigin; // "введены при этой оценке", ...
    std::string decimalSeparator;
    // The position of the readout's "add" in the archive's audit log; 0 when not known.
    long long addEntry = 0;
};

// The body of the service-life report: the method and its assumptions, the inputs, the
// recorded duty, the crane's figures, those of each winch's mechanism, and the conclusion.
// Values start at character 42 of the line on the document's tab interval of 6
// characters; no line passes 80 characters, the width of an A4 page with 20 mm margins.
void AppendServiceLifeBody(ReportDocument &document, const ServiceLifeReportInput &input);

// Head, body and tail: the whole service-life report, the key's lines last, and in its
// metadata all it was made of beside the key, so that a check can make it again.
void WriteServiceLifeReport(ReportDocument &document, const ReportTexts &texts,
                            const std::chrono::year_month_day &date,
                            const ServiceLifeReportInput &input);

} // namespace ostrevik
