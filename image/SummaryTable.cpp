/*
 * Lays out the summary and the duty classes of both winches as labelled text rows. The overload
 * that takes a key image runs the whole chain, BuildSummary, then ClassifyDuty, then the rows; the
 * other takes results that already exist, so a caller holding them computes nothing twice. Numbers
 * are not formatted here: the cells take over texts made earlier.
 */
#include "SummaryTable.h"

namespace ostrevik
{

// Both arguments must come from the same key, because rows of either kind stand side by side in
// the result.
SummaryTable BuildSummaryTable(const LongTermSummary &summary,
                               const std::array<DutyClassification, 2> &duty)
{
    const WinchSummary &a = summary.winch[0];
    const WinchSummary &b = summary.winch[1];
    const DutyClassification &da = duty[0];
    const DutyClassification &db = duty[1];
    // The list has to match kSummaryRows: a shorter one would still compile and leave blank rows
    // at the end, a longer one would not compile. An empty third text marks a value that belongs
    // to the whole crane.
    return {{
        {"Дата установки ограничителя:", summary.installDateText, {}},
        {"Дата считывания информации:", summary.readingTimeText, {}},
        {"Количество блоков:", summary.blockCountText, {}},
        {"Циклов с загрузкой  Q1 = 05 - 24%", a.cycleTexts[0], b.cycleTexts[0]},
        {"Циклов с загрузкой  Q2 = 25 - 49%", a.cycleTexts[1], b.cycleTexts[1]},
        {"Циклов с загрузкой  Q3 = 50 - 74%", a.cycleTexts[2], b.cycleTexts[2]},
        {"Циклов с загрузкой  Q4 = 75 - 99%", a.cycleTexts[3], b.cycleTexts[3]},
        {"Циклов с загрузкой  Q5    >   100%", a.cycleTexts[4], b.cycleTexts[4]},
        {"Суммарное число рабочих циклов:", a.totalCyclesText, b.totalCyclesText},
        {"Характеристическое число:", a.characteristicText, b.characteristicText},
        {"Коэф-т распр-я нагрузки ' Kp ' :", a.kpText, b.kpText},
        {"Класс использования крана:", da.CraneUseClass, db.CraneUseClass},
        {"Режим нагружения крана:", da.CraneSpectrumClass, db.CraneSpectrumClass},
        {"Группа режима крана:", da.craneGroupText(), db.craneGroupText()},
        {"Суммарное время загрузки Q1:", a.bandTimeTexts[0], b.bandTimeTexts[0]},
        {"Суммарное время загрузки Q2:", a.bandTimeTexts[1], b.bandTimeTexts[1]},
        {"Суммарное время загрузки Q3:", a.bandTimeTexts[2], b.bandTimeTexts[2]},
        {"Суммарное время загрузки Q4:", a.bandTimeTexts[3], b.bandTimeTexts[3]},
        {"Суммарное время загрузки Q5:", a.bandTimeTexts[4], b.bandTimeTexts[4]},
        {"Общее время загрузки:", a.totalTimeText, b.totalTimeText},
        {"Коэф-т распр-я нагрузки ' Km ' :", a.kmText, b.kmText},
        {"Класс использования механизма:", da.MechUseClass, db.MechUseClass},
        {"Режим нагружения механизма:", da.MechSpectrumClass, db.MechSpectrumClass},
        {"Группа режима механизма:", da.MechGroup, db.MechGroup},
        {"Кратность полиспаста лебёдки:", a.reevingText, b.reevingText},
        {"Грузоподъемность при лебёдке:", a.capacityText, b.capacityText},
        {"Количество моточасов:", summary.motorHoursText, {}},
        {"Моточас последней перегрузки:", summary.overloadText, {}},
    }};
}

SummaryTable BuildSummaryTable(const KeyImage &image, std::string_view decimalSeparator)
{
    // Classification works from the finished summary, so the summary has to be built first.
    const LongTermSummary summary = BuildSummary(image, decimalSeparator);
    return BuildSummaryTable(summary, ClassifyDuty(summary));
}

} // namespace ostrevik
