#pragma once

#include "ReportDocument.h"
#include "ReportFrame.h"

#include "DesignClassification.h"
#include "KeyImage.h"
#include "ServiceLife.h"

#include <chrono>
#include <string>

// What report 3 is made from: the key, the design and where it came from, and the
// assessment the window shows.
struct ServiceLifeReportInput {
    const ostrevik::KeyImage &image;
    const ostrevik::DesignClassification &design;
    std::string designOrigin; // "введены при этой оценке", ...
    const ostrevik::ServiceLifeAssessment &assessment;
    std::string decimalSeparator;
};

// The body of the service-life report: the standard followed, the inputs, the figures of
// each winch, crane first, and the conclusion. Values start at character 42 of the line
// on the document's tab interval of 6 characters.
void AppendServiceLifeBody(ReportDocument &document, const ServiceLifeReportInput &input);

// Head, body and tail: the whole service-life report.
void WriteServiceLifeReport(ReportDocument &document, const ReportTexts &texts,
                            const std::chrono::year_month_day &date,
                            const ServiceLifeReportInput &input);
