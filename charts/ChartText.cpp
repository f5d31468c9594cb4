#include "ChartText.h"

#include <QLocale>

QString WholeNumberText(std::int64_t value)
{
    return QString::number(static_cast<qlonglong>(value));
}

QString DecimalText(double value, int decimals)
{
    // Only the separator is the locale's, as in the grid: digits and minus stay plain.
    return QString::number(value, 'f', decimals).replace(u'.', QLocale().decimalPoint());
}

QString HoursMinutesText(std::uint32_t minutes)
{
    return QStringLiteral("%1 ч %2 мин").arg(WholeNumberText(minutes / 60)).arg(minutes % 60);
}
