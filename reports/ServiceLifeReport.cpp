/*
 * Writes the service-life report: inputs, recorded duty, figures and conclusion, with values set
 * in a column by tabs. WriteServiceLifeReport starts with the head, which clears the document,
 * then sets the page, adds the body and the signature, and ends with the image's key in print and
 * in the metadata. The body builds the summary once from the image for the inputs and the duty,
 * while the figures and the conclusion come from the crane's assessment in the input. Labelled
 * values and running sentences are wrapped by Filled, which counts on a monospaced font.
 */
#include "ServiceLifeReport.h"

#include "CraneAssessment.h"
#include "LongTermSummary.h"
#include "ServiceLifeTable.h"
#include "Sha256.h"

#include <string>
#include <utility>
#include <vector>

namespace ostrevik
{

namespace
{

// A multiple of kTabInterval, so that tabs land on it exactly: seven from the left edge. It leaves
// 38 of the 80 characters for a value.
constexpr std::size_t kValueColumn = 42;
// Must match the \deftab720 of the RTF and ReportPainter's six-character tabs: 720 twips are 36
// points, six Courier New characters at size 10.
constexpr std::size_t kTabInterval = 6;
// Courier New at 10 points on an A4 page with 20 mm margins: 170 mm hold 80 characters.
constexpr std::size_t kLineWidth = 80;

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "Коэффициент Kp:" is 26
// bytes but 15 characters, and columns are reckoned in characters.
std::size_t Characters(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Splits at spaces only. Runs of spaces give no empty words, so Filled leaves a single space
// between words.
std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The words of a text in lines that start at `column` and end by kLineWidth, broken
// between words only; the first line has `first` columns taken before it.
std::vector<std::string> Filled(std::string_view text, std::size_t first, std::size_t column)
{
    // One empty line to begin with, so that an empty value still gets its label printed.
    std::vector<std::string> lines(1);
    std::size_t at = first;
    for (const std::string &word : Words(text)) {
        const std::size_t width = Characters(word);
        // The 1 is the space before the word: at column 75 a word of 4 still fits (80), one of 5
        // goes to the next line. A line's first word is placed whatever its width, so a word wider
        // than the line runs past the edge uncut.
        if (!lines.back().empty() && at + 1 + width > kLineWidth) {
            lines.emplace_back();
            at = column;
        }
        if (!lines.back().empty()) {
            lines.back() += ' ';
            ++at;
        }
        lines.back() += word;
        at += width;
    }
    return lines;
}

// The tabs that bring a text that ends at `column` to kValueColumn, or one tab past it.
std::string TabsFrom(std::size_t &column)
{
    // At least one tab comes out, so label and value never touch. The caller's column moves along
    // to where the value starts: from 15 through 18, 24, 30 and 36 to 42 in five tabs, from 42 to
    // 48 in one.
    std::string tabs;
    do {
        tabs += '\t';
        column = (column / kTabInterval + 1) * kTabInterval;
    } while (column < kValueColumn);
    return tabs;
}

// The label followed by the tabs that bring the value to kValueColumn, or one tab past a
// longer label; a value too long for the line goes on in the value column of the next.
void AppendLabelled(ReportDocument &document, std::string_view label, std::string_view value)
{
    std::size_t column = Characters(label);
    // Must come before Filled: TabsFrom moves column from the label's end to the value's start,
    // which Filled takes as the width already used.
    const std::string head = std::string(label) + TabsFrom(column);
    const std::vector<std::string> lines = Filled(value, column, kValueColumn);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Later lines have no label, so their tabs are counted from the left edge.
        std::size_t start = 0;
        document.appendLine((i == 0 ? head : TabsFrom(start)) + lines[i]);
    }
}

void AppendText(ReportDocument &document, std::string_view text)
{
    for (const std::string &line : Filled(text, 0, 0))
        document.appendLine(line);
}

// A row of both winches: "лебёдка 1: ..." under its label, "лебёдка 2: ..." below.
void AppendWinches(ReportDocument &document, const ostrevik::SummaryRow &row)
{
    AppendLabelled(document, row.label, "лебёдка 1: " + row.winch1);
    AppendLabelled(document, "", "лебёдка 2: " + row.winch2);
}

void AppendInputs(ReportDocument &document, const ServiceLifeReportInput &input,
                  const ostrevik::LongTermSummary &summary)
{
    for (const ostrevik::SummaryRow &row :
         ostrevik::CraneInputRows(input.crane, input.decimalSeparator)) {
        // An empty second text marks a row with a single value, printed without the winch
        // prefixes.
        if (row.winch2.empty())
            AppendLabelled(document, row.label, row.winch1);
        else
            AppendWinches(document, row);
    }
    using ostrevik::DesignSubject;
    const auto cells = [](const ostrevik::DesignChoice &choice, DesignSubject subject) {
        const std::string text = DesignCellsText(choice, subject);
        return text.empty() ? std::string("нет проектного значения") : text;
    };
    AppendLabelled(document, "Классы проектных значений:",
                   "крана: " + cells(input.crane.inputs.design.crane, DesignSubject::Crane));
    // The empty label puts both winches below the crane's value, under the same heading.
    AppendWinches(document,
                  {"", cells(input.crane.inputs.design.mechanism[0], DesignSubject::Mechanism),
                   cells(input.crane.inputs.design.mechanism[1], DesignSubject::Mechanism)});
    AppendLabelled(document, "Время считывания по часам ограничителя:", summary.readingTimeText);
    const std::optional<std::chrono::year_month_day> &earlier = input.crane.assessment.earlier;
    AppendLabelled(document, "Расход с прошлого считывания от:",
                   earlier ? ostrevik::IsoDateText(*earlier) : "нет прошлого считывания");
    AppendText(document, "Проектные данные: " + input.designOrigin);
}

// The recorded duty the figures come from.
void AppendDuty(ReportDocument &document, const ostrevik::LongTermSummary &summary)
{
    document.appendLine("Режим работы по записям регистратора:");
    const auto row = [&](const char *label, auto text) {
        AppendWinches(document, {label, text(summary.winch[0]), text(summary.winch[1])});
    };
    using ostrevik::WinchSummary;
    row("Рабочих циклов C:", [](const WinchSummary &w) { return std::to_string(w.TotalCycles); });
    row("Коэффициент Kp:", [](const WinchSummary &w) { return w.kpText; });
    row("Время под нагрузкой T, ч:мин:", [](const WinchSummary &w) { return w.totalTimeText; });
    row("Коэффициент Km:", [](const WinchSummary &w) { return w.kmText; });
    // The counts are indexed from 0, so Q5 is element 4.
    row("Циклов с перегрузкой Q5 > 100 %:",
        [](const WinchSummary &w) { return std::to_string(w.CycleCount[4]); });
    AppendLabelled(document, "Моточасы, ч:мин:", summary.motorHoursText);
}

// The first kLifeCraneRows rows are the crane's, the rest the mechanisms', each with a text for
// either winch. There must be at least kLifeCraneRows of them, as they are read unchecked.
void AppendFigures(ReportDocument &document, const std::vector<ostrevik::SummaryRow> &rows)
{
    // The crane's block on one page: E, E_d, the share and the state read together.
    document.setKeepWithNext(true);
    document.appendLine("Кран (металлоконструкция), обе лебёдки вместе:");
    for (std::size_t r = 0; r < ostrevik::kLifeCraneRows; ++r) {
        // Cleared before the last crane row, not after it: the line before already holds that row
        // in the block, and a mark on the row itself would tie the winch part to the block as
        // well.
        if (r + 1 == ostrevik::kLifeCraneRows)
            document.setKeepWithNext(false);
        if (ostrevik::IsWinchCraneRow(r))
            AppendWinches(document, rows[r]);
        else
            AppendLabelled(document, rows[r].label, rows[r].winch1);
    }
    for (int winch = 1; winch <= 2; ++winch) {
        document.appendEmptyLines(1);
        document.appendLine("Лебёдка " + std::to_string(winch) +
                            ", механизм подъёма, по времени под нагрузкой:");
        for (std::size_t r = ostrevik::kLifeCraneRows; r < rows.size(); ++r)
            AppendLabelled(document, rows[r].label, winch == 1 ? rows[r].winch1 : rows[r].winch2);
    }
}

void AppendConclusion(ReportDocument &document, const ostrevik::CraneAssessment &crane)
{
    const ostrevik::ServiceLifeAssessment &a = crane.assessment;
    document.appendLine("Заключение:");
    for (const std::string &sentence : ostrevik::ReadoutChangeSentences(crane))
        AppendText(document, sentence);
    AppendText(document, ostrevik::StateSentence(crane));
    for (const std::string &sentence : ostrevik::ConclusionSentences(a))
        AppendText(document, sentence);
}

} // namespace

// Adds the body only; clearing, head, page, signature and key are left to the caller.
void AppendServiceLifeBody(ReportDocument &document, const ServiceLifeReportInput &input)
{
    const std::string &separator = input.decimalSeparator;
    const ostrevik::LongTermSummary summary = ostrevik::BuildSummary(input.image, separator);
    document.appendLine("Оценка ресурса");
    // These lines go in as they are, not through Filled, so each must fit in 80 characters by
    // itself.
    for (const std::string &line : {
             std::string("Метод: ISO 12482, контроль расчётного срока службы крана по записям"),
             "регистратора нагрузок, коэффициент запаса 1" + separator + "0.",
             std::string("Кран: E = сумма по лебёдкам (G/G_кр)^3 x Kp x C против E_d."),
             std::string("Механизм подъёма: S = Km x T против D."),
             std::string("E_d и D группы - наибольшее произведение классов по клеткам группы;"),
             std::string("иначе по классам паспорта или заданы."),
             std::string("Допущения:"),
             std::string("- установка ограничителя - в последний день месяца установки;"),
             std::string("- время под нагрузкой принято за время работы;"),
             std::string("- циклы сосчитаны автоматическим регистратором нагрузок."),
         })
        document.appendLine(line);
    document.appendEmptyLines(1);
    AppendInputs(document, input, summary);
    document.appendEmptyLines(1);
    AppendDuty(document, summary);
    document.appendEmptyLines(1);
    AppendFigures(document, ostrevik::ServiceLifeRows(input.crane.assessment, separator));
    document.appendEmptyLines(1);
    AppendConclusion(document, input.crane);
}

void WriteServiceLifeReport(ReportDocument &document, const ReportTexts &texts,
                            const std::chrono::year_month_day &date,
                            const ServiceLifeReportInput &input)
{
    AppendReportHead(document, texts.name, date);
    // The body is wrapped for this page's 80 characters. With no page stated the RTF names no
    // paper, and a word processor with narrower lines of its own would break them again.
    document.setPage(ReportPage::A4Margins20);
    AppendServiceLifeBody(document, input);
    AppendReportTail(document, texts.signature);
    // The program's own report names its key in print too, so that a paper copy can be
    // matched to the image it was made of and to the archive's journal.
    const std::string sha256 = Sha256Hex(input.image.bytes());
    document.appendEmptyLines(1);
    document.appendLine("Ключ SHA-256: " + sha256);
    if (input.addEntry > 0)
        document.appendLine("Запись журнала архива о его добавлении: № " +
                            std::to_string(input.addEntry));
    const CraneLifeInputs &inputs = input.crane.inputs;
    // The fields must name the same inputs the body above was made from, or a report made again
    // from the key would differ. blocks stays empty, as it belongs to report 2.
    ReportKey key;
    key.sha256 = sha256;
    key.addEntry = input.addEntry;
    key.report = 3;
    key.readout = IsoDateText(inputs.readout);
    key.readoutOrigin = inputs.readoutOrigin;
    key.design = FormatDesignClassification(inputs.design);
    key.designOrigin = input.designOrigin;
    key.decimal = input.decimalSeparator;
    // Without an earlier readout the field stays empty and is left out of the key's text.
    if (inputs.earlier)
        key.earlier = inputs.earlier->sha256 + "@" + IsoDateText(inputs.earlier->readout);
    document.setKey(std::move(key));
}

} // namespace ostrevik
