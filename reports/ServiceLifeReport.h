#pragma once

#include "ReportDocument.h"
#include "ReportFrame.h"

#include "DesignClassification.h"
#include "KeyImage.h"
#include "ServiceLife.h"

#include <chrono>
#include <string>

namespace ostrevik
{

// What report 3 is made from: the key, the design and where it came from, and the
// assessment the window shows.
struct ServiceLifeReportInput {
    const ostrevik::KeyImage &image;
    const ostrevik::DesignClassification &design;
    std::string designOrigin; // "введены при этой оценке", ...
    const ostrevik::ServiceLifeAssessment &assessment;
    std::string decimalSeparator;
    // Where the readout date came from: "по дате в архиве", ...; empty when not told.
    std::string readoutOrigin{};
};

// The body of the service-life report: the method and its assumptions, the inputs, the
// recorded duty, the crane's figures, those of each winch's mechanism, and the conclusion.
// Values start at character 42 of the line on the document's tab interval of 6
// characters; no line passes 80 characters, the width of an A4 page with 20 mm margins.
void AppendServiceLifeBody(ReportDocument &document, const ServiceLifeReportInput &input);

// Head, body and tail: the whole service-life report.
void WriteServiceLifeReport(ReportDocument &document, const ReportTexts &texts,
                            const std::chrono::year_month_day &date,
                            const ServiceLifeReportInput &input);

} // namespace ostrevik
