#include "ServiceLifeReport.h"

#include "LongTermSummary.h"
#include "ServiceLifeTable.h"

#include <string>

namespace
{

constexpr std::size_t kValueColumn = 42;
constexpr std::size_t kTabInterval = 6;

// The label followed by the tabs that bring the value to kValueColumn, or one tab past a
// longer label. Characters, not bytes, count.
std::string Labelled(std::string_view label, std::string_view value)
{
    std::size_t column = 0;
    for (const char c : label)
        column += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    std::string line(label);
    do {
        line += '\t';
        column = (column / kTabInterval + 1) * kTabInterval;
    } while (column < kValueColumn);
    return line + std::string(value);
}

void AppendInputs(ReportDocument &document, const ServiceLifeReportInput &input)
{
    const ostrevik::LongTermSummary summary = ostrevik::BuildSummary(input.image, ".");
    for (const ostrevik::SummaryRow &row :
         ostrevik::ServiceLifeInputRows(input.image.LimiterId(), input.image.InstallDate(),
                                        input.assessment.readout, input.design)) {
        if (row.winch2.empty()) {
            document.appendLine(Labelled(row.label, row.winch1));
            continue;
        }
        document.appendLine(Labelled(row.label, "лебёдка 1: " + row.winch1));
        document.appendLine(Labelled("", "лебёдка 2: " + row.winch2));
    }
    document.appendLine(
        Labelled("Время считывания по часам ограничителя:", summary.readingTimeText));
    document.appendLine(Labelled("Проектные данные:", input.designOrigin));
}

void AppendWinch(ReportDocument &document, const std::vector<ostrevik::SummaryRow> &rows, int winch)
{
    document.appendLine("Лебёдка " + std::to_string(winch));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r == 0)
            document.appendLine("Кран, по эквивалентным циклам нагружения:");
        else if (r == ostrevik::kLifeRowsPerPart)
            document.appendLine("Механизм подъёма, по времени под нагрузкой:");
        document.appendLine(Labelled(rows[r].label, winch == 1 ? rows[r].winch1 : rows[r].winch2));
    }
}

void AppendConclusion(ReportDocument &document, const ostrevik::ServiceLifeAssessment &a)
{
    document.appendLine("Заключение:");
    bool marked = false;
    for (int w = 0; w < 2; ++w) {
        const ostrevik::WinchLife &life = a.winch[static_cast<std::size_t>(w)];
        for (const auto &[part, figure] :
             {std::pair{"кран", &life.crane}, std::pair{"механизм подъёма", &life.mechanism}}) {
            if (figure->mark == ostrevik::LifeMark::Normal)
                continue;
            marked = true;
            std::string line =
                "Лебёдка " + std::to_string(w + 1) + ", " + part + ": " + LifeMarkText(*figure);
            if (figure->mark == ostrevik::LifeMark::Exhausted)
                line += ". Перед дальнейшей работой нужна специальная оценка по ISO 12482.";
            document.appendLine(line);
        }
    }
    for (const std::string &missing : a.missing)
        document.appendLine("Не хватает данных: " + missing + ".");
    if (!marked && a.missing.empty())
        document.appendLine("Ресурс крана и механизмов подъёма не исчерпан.");
}

} // namespace

void AppendServiceLifeBody(ReportDocument &document, const ServiceLifeReportInput &input)
{
    document.appendLine("Оценка ресурса");
    document.appendLine(
        Labelled("Метод:", "ISO 12482, контроль расчётного срока службы крана по записям"));
    document.appendLine(Labelled("", "регистратора нагрузок, коэффициент запаса 1,0"));
    document.appendLine(Labelled("", "E = Kp x C, S = Km x T; E_d и D по группе режима"));
    document.appendLine(Labelled("", "(строка Q2 / L2), по классам или заданы"));
    document.appendEmptyLines(1);
    AppendInputs(document, input);
    const std::vector<ostrevik::SummaryRow> rows =
        ostrevik::ServiceLifeRows(input.assessment, input.decimalSeparator);
    for (int winch = 1; winch <= 2; ++winch) {
        document.appendEmptyLines(1);
        AppendWinch(document, rows, winch);
    }
    document.appendEmptyLines(1);
    AppendConclusion(document, input.assessment);
}

void WriteServiceLifeReport(ReportDocument &document, const ReportTexts &texts,
                            const std::chrono::year_month_day &date,
                            const ServiceLifeReportInput &input)
{
    AppendReportHead(document, texts.name, date);
    AppendServiceLifeBody(document, input);
    AppendReportTail(document, texts.signature);
}
