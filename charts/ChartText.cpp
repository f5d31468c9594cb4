#include "ChartText.h"

#include <QLocale>

QString GroupedNumber(std::int64_t value)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(static_cast<qlonglong>(value));
}

QString HoursMinutesText(std::uint32_t minutes)
{
    return QStringLiteral("%1 ч %2 мин").arg(GroupedNumber(minutes / 60)).arg(minutes % 60);
}
