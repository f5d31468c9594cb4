#pragma once

#include "ReportDocument.h"

#include <chrono>
#include <string>
#include <string_view>

namespace ostrevik
{

// The two texts every report carries, as the report window presets them.
struct ReportTexts {
    std::string name = "Наименование крана, его номер";
    std::string signature = "Подпись (ФИО)";
};

// The date of the date line: year, month and day of the local calendar, "2003-05-14".
std::string ReportDateText(const std::chrono::year_month_day &date);
std::chrono::year_month_day LocalDate();

// Clears the document and writes the head: two empty lines, the bold title line, an empty
// line, the date line and two empty lines.
void AppendReportHead(ReportDocument &document, std::string_view name,
                      const std::chrono::year_month_day &date);
// Three empty lines and the signature line.
void AppendReportTail(ReportDocument &document, std::string_view signature);

} // namespace ostrevik
