/*
 * Writes the long-term report by walking one fixed table that gives each body line its label, the
 * place its value comes from and the gap before the second winch. AppendLongTermBody() takes the
 * lines in table order and values() looks up the text for each, in the summary rows or in the key
 * image. WriteLongTermReport() sets the head and the tail around them.
 */
#include "LongTermReport.h"

#include <array>
#include <string>
#include <string_view>

namespace ostrevik
{

namespace
{

// Where a body line takes its values: a summary row or one of two header fields.
enum Source : int { FormatVersion = -1, LimiterId = -2 };

// A negative source is a Source and anything else indexes the summary. For a Source the separator
// has no effect, because values() returns before it looks at it.
struct BodyLine {
    std::string_view label;     // tabs included: every first value starts at position 48
    int source;                 // summary row, or a Source
    std::string_view separator; // before the winch-2 value; empty: winch 1 only
};

// The order here is the order on paper. Summary rows 0 to 27 each appear once, and the two header
// fields make up the 30. The rows are named by number alone, so a row inserted in or removed from
// the summary means renumbering here. The tabs depend on the length of the label, so a reworded
// label may need another number of them.
constexpr std::array<BodyLine, 30> kBodyLines = {{
    {"Дата установки ограничителя:\t\t\t\t", 0, {}},
    {"Дата считывания информации:\t\t\t\t", 1, {}},
    {"Версия формата данных:\t\t\t\t\t", FormatVersion, {}},
    {"Идентификационный номер ограничителя:\t\t", LimiterId, {}},
    {"Количество блоков информации:\t\t\t\t", 2, {}},
    {"Циклов с загрузкой  Q1 = 05 - 24%:\t\t\t", 3, "\t\t"},
    {"Циклов с загрузкой  Q2 = 25 - 49%:\t\t\t", 4, "\t\t"},
    {"Циклов с загрузкой  Q3 = 50 - 74%:\t\t\t", 5, "\t\t"},
    {"Циклов с загрузкой  Q4 = 75 - 99%:\t\t\t", 6, "\t\t"},
    {"Циклов с загрузкой  Q5   >   100%:\t\t\t", 7, "\t\t"},
    {"Суммарное число рабочих циклов:\t\t\t", 8, "\t\t"},
    {"Характеристическое число:\t\t\t\t", 9, "\t"},
    {"Коэффициент распределения нагрузки 'Kp':\t\t", 10, "\t"},
    {"Класс использования крана:\t\t\t\t", 11, "\t\t"},
    {"Режим нагружения крана:\t\t\t\t\t", 12, "\t\t"},
    {"Группа режима крана:\t\t\t\t\t", 13, "\t"},
    {"Суммарное время загрузки Q1:\t\t\t\t", 14, "\t"},
    {"Суммарное время загрузки Q2:\t\t\t\t", 15, "\t"},
    {"Суммарное время загрузки Q3:\t\t\t\t", 16, "\t"},
    {"Суммарное время загрузки Q4:\t\t\t\t", 17, "\t"},
    {"Суммарное время загрузки Q5:\t\t\t\t", 18, "\t"},
    {"Общее время загрузки:\t\t\t\t\t", 19, "\t"},
    {"Коэффициент распределения нагрузки 'Km':\t\t", 20, "\t"},
    {"Класс использования механизма:\t\t\t", 21, "\t\t"},
    {"Режим нагружения механизма:\t\t\t\t", 22, "\t\t"},
    {"Группа режима механизма:\t\t\t\t", 23, "\t\t"},
    {"Кратность полиспаста лебёдки:\t\t\t\t", 24, "\t\t"},
    {"Грузоподъемность при лебёдке:\t\t\t\t", 25, "\t\t"},
    {"Количество моточасов:\t\t\t\t\t", 26, {}},
    {"Моточас последней перегрузки:\t\t\t\t", 27, {}},
}};

// Row 3 with "12" and "7" gives "12", two tabs, "7"; row 26 has no separator and gives the first
// winch's text only.
std::string values(const BodyLine &line, const ostrevik::SummaryTable &summary,
                   const ostrevik::KeyImage &image)
{
    switch (line.source) {
    case FormatVersion:
        return std::to_string(image.FormatVersion());
    case LimiterId:
        return std::to_string(image.LimiterId());
    default:
        break;
    }
    // The cast needs a source of zero or more: the two negative ones have returned above, and a
    // new Source needs a case of its own there.
    const ostrevik::SummaryRow &row = summary[static_cast<std::size_t>(line.source)];
    if (line.separator.empty())
        return row.winch1;
    return row.winch1 + std::string(line.separator) + row.winch2;
}

} // namespace

void AppendLongTermBody(ReportDocument &document, const ostrevik::SummaryTable &summary,
                        const ostrevik::KeyImage &image)
{
    for (const BodyLine &line : kBodyLines)
        document.appendLine(std::string(line.label) + values(line, summary, image));
}

void WriteLongTermReport(ReportDocument &document, const ReportTexts &texts,
                         const std::chrono::year_month_day &date,
                         const ostrevik::SummaryTable &summary, const ostrevik::KeyImage &image)
{
    // Each part appends to the same document, so the order of the calls is the order of the text.
    AppendReportHead(document, texts.name, date);
    AppendLongTermBody(document, summary, image);
    AppendReportTail(document, texts.signature);
}

} // namespace ostrevik
