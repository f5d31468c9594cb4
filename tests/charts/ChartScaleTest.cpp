// The value axes: round ticks that cover the values, and their texts in the locale's way.
#include "ChartScale.h"
#include "ChartPlot.h"

#include <QLocale>
#include <QTest>

// Checks the value axis in two table-driven tests, where each _data method fills the rows that the
// method of the same name fetches by column name. The first builds a ChartScale from a value range
// and compares its step, ends, ticks and fractions with the row. The second sets the row's locale
// as the default and compares the text that ChartPlot gives for one tick value and step.
class ChartScaleTest : public QObject
{
    Q_OBJECT
private slots:
    void ticksAreRoundAndCoverTheRange_data();
    void ticksAreRoundAndCoverTheRange();
    void tickTextsHaveTheDecimalsOfTheStep_data();
    void tickTextsHaveTheDecimalsOfTheStep();
};

void ChartScaleTest::ticksAreRoundAndCoverTheRange_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("integral");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("axisLow");
    QTest::addColumn<double>("axisHigh");
    QTest::newRow("cycles of a busy crane") << 0.0 << 9381.0 << true << 2000.0 << 0.0 << 10000.0;
    QTest::newRow("hours under load") << 0.0 << 2.25 << false << 0.5 << 0.0 << 2.5;
    QTest::newRow("loads with an outlier") << 0.0 << 1140.0 << true << 200.0 << 0.0 << 1200.0;
    QTest::newRow("a load below zero") << -50.0 << 110.0 << true << 50.0 << -50.0 << 150.0;
    QTest::newRow("a few cycles never step below one") << 0.0 << 3.0 << true << 1.0 << 0.0 << 3.0;
    // An empty range still needs an axis of some length, so it ends at 1: in one step of 1 for
    // whole numbers, in steps of 0.2 for fractional ones.
    QTest::newRow("no cycles at all") << 0.0 << 0.0 << true << 1.0 << 0.0 << 1.0;
    QTest::newRow("no hours at all") << 0.0 << 0.0 << false << 0.2 << 0.0 << 1.0;
    // Both ends move outwards to multiples of the step: 2113.4 / 200 is 10.6, so the axis starts
    // at 10 * 200 = 2000, and 3027.9 / 200 is 15.1, so it ends at 16 * 200 = 3200.
    QTest::newRow("a zoomed record range") << 2113.4 << 3027.9 << true << 200.0 << 2000.0 << 3200.0;
    QTest::newRow("wrapped loads")
        << 0.0 << 214748364.0 << true << 50000000.0 << 0.0 << 250000000.0;
}

void ChartScaleTest::ticksAreRoundAndCoverTheRange()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, integral);
    QFETCH(double, step);
    QFETCH(double, axisLow);
    QFETCH(double, axisHigh);
    const ChartScale scale(low, high, 6, integral);
    QCOMPARE(scale.step(), step);
    QCOMPARE(scale.low(), axisLow);
    QCOMPARE(scale.high(), axisHigh);
    const std::vector<double> ticks = scale.ticks();
    QVERIFY(ticks.size() >= 2 && ticks.size() <= 13);
    QCOMPARE(ticks.front(), axisLow);
    // The last tick may carry rounding error from the steps, so it is compared with a tolerance
    // relative to the step.
    QVERIFY(std::abs(ticks.back() - axisHigh) < step * 1e-9);
    QCOMPARE(scale.fraction(axisLow), 0.0);
    QCOMPARE(scale.fraction(axisHigh), 1.0);
}

void ChartScaleTest::tickTextsHaveTheDecimalsOfTheStep_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("text");
    // As the summary grid: the locale's decimal separator, no grouping of thousands.
    const struct {
        const char *name;
        QLocale locale;
    } locales[] = {{"ru", QLocale(QLocale::Russian, QLocale::Russia)},
                   {"en", QLocale(QLocale::English, QLocale::UnitedStates)},
                   {"de", QLocale(QLocale::German, QLocale::Germany)}};
    for (const auto &l : locales) {
        const QString point = l.locale.decimalPoint();
        // Streams the locale first and returns the row, so the caller adds the remaining three
        // columns in their order.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", l.name, name) << l.locale;
        };
        row("thousands") << 10000.0 << 2000.0 << QStringLiteral("10000");
        row("halves") << 1.5 << 0.5 << QStringLiteral("1") + point + QStringLiteral("5");
        row("whole number on a fractional axis")
            << 2.0 << 0.5 << QStringLiteral("2") + point + QStringLiteral("0");
        // Three steps of 0.2 add up to this value in double arithmetic; the text must not show the
        // error.
        row("fifths") << 0.6000000000000001 << 0.2
                      << QStringLiteral("0") + point + QStringLiteral("6");
        // Rounded to one decimal this is a negative zero, and the text must carry no minus sign.
        row("a sum of steps near zero")
            << -1e-17 << 0.1 << QStringLiteral("0") + point + QStringLiteral("0");
        row("below zero") << -50.0 << 50.0 << QStringLiteral("-50");
    }
}

void ChartScaleTest::tickTextsHaveTheDecimalsOfTheStep()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(QString, text);
    // tickText takes no locale, so the row's locale can reach it through the default alone.
    QLocale::setDefault(locale);
    QCOMPARE(ChartPlot::tickText(value, step), text);
}

QTEST_GUILESS_MAIN(ChartScaleTest)
#include "ChartScaleTest.moc"
