/*
 * Writes what stands around a report's body: the head, which empties the document first, and the
 * signature tail, with the date line's text and the local date to put in it.
 */
#include "ReportFrame.h"

#include "ServiceLifeTable.h"

#include <ctime>
#include <stdexcept>

namespace ostrevik
{

std::string ReportDateText(const std::chrono::year_month_day &date)
{
    return ostrevik::IsoDateText(date);
}

std::chrono::year_month_day LocalDate()
{
    // Reports are made on the one user-interface thread, so the shared result of
    // localtime is safe here.
    const std::time_t now = std::time(nullptr);
    const std::tm *local = std::localtime(&now);
    if (!local)
        throw std::runtime_error("The system clock gives no local date");
    // tm_year counts from 1900 and tm_mon from 0: 14 May 2003 comes as 103, 4, 14.
    return std::chrono::year{local->tm_year + 1900} /
           std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(local->tm_mday)};
}

void AppendReportHead(ReportDocument &document, std::string_view name,
                      const std::chrono::year_month_day &date)
{
    document.clear();
    document.appendEmptyLines(2);
    document.setBold(true);
    document.appendLine("\t\t" + std::string(name));
    // Bold is a current style of the document: left on, it would carry over to the date line and
    // the body after it.
    document.setBold(false);
    document.appendEmptyLines(1);
    document.appendLine("\t\tОтчет за " + ReportDateText(date));
    document.appendEmptyLines(2);
}

void AppendReportTail(ReportDocument &document, std::string_view signature)
{
    document.appendEmptyLines(3);
    document.appendLine("\t\t" + std::string(signature));
}

} // namespace ostrevik
