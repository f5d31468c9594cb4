/*
 * Derives a readout's columns from its key image and compares them with the stored ones. The names
 * in kColumns and the values built by of() are matched by position alone, and both the comparison
 * and the query's column list follow that order.
 */
#include "ReadoutRow.h"

#include "HeaderText.h"
#include "LifeInputsText.h"
#include "LongTermSummary.h"

using namespace Qt::StringLiterals;

namespace
{

// Bands are numbered from 1 to kBandCount inclusive, and the sum is kept in 64 bits.
qint64 TotalCycles(const ostrevik::KeyImage &image, int winch)
{
    qint64 total = 0;
    for (int band = 1; band <= ostrevik::kBandCount; ++band)
        total += image.CycleCount(winch, band);
    return total;
}

// Both engines give integers back as 64-bit numbers and texts as texts; the comparison
// takes each as the kind the image gives.
bool Same(const QVariant &derived, const QVariant &stored)
{
    // Without this a NULL would read as an empty text and match a derived text that is empty.
    if (stored.isNull())
        return false;
    if (derived.typeId() == QMetaType::QString)
        return stored.toString() == derived.toString();
    // A stored text that is no number fails the conversion and counts as different, while "12"
    // matches 12.
    bool ok = false;
    const qint64 number = stored.toLongLong(&ok);
    return ok && number == derived.toLongLong();
}

} // namespace

const std::array<QString, ReadoutRow::kColumnCount> ReadoutRow::kColumns = {
    u"limiter_id"_s,  u"install_date"_s,  u"reading_time"_s,
    u"block_count"_s, u"motor_minutes"_s, u"overload_minutes"_s,
    u"cycles1"_s,     u"cycles2"_s,       u"life_inputs"_s};

ReadoutRow ReadoutRow::of(const ostrevik::KeyImage &image)
{
    // The separator only shapes the summary's texts, which are not kept.
    const QString lifeInputs =
        QString::fromStdString(ostrevik::FormatLifeInputs(ostrevik::BuildSummary(image, ".")));
    // The order must be that of kColumns; a value put in another place would be stored and
    // compared under the wrong name.
    return {{qint64{image.LimiterId()}, qint64{image.InstallDate()},
             QString::fromStdString(ostrevik::ReadingTimeText(image)), qint64{image.BlockCount()},
             qint64{image.MotorHours().totalMinutes()},
             qint64{image.OverloadMotorHour().totalMinutes()}, TotalCycles(image, 1),
             TotalCycles(image, 2), lifeInputs}};
}

// Call this on the row derived from the image and pass the stored one, or the message swaps the
// two. The three texts are filled in by one arg() call, so a "%3" inside a stored text stays as it
// is.
QStringList ReadoutRow::differences(const ReadoutRow &stored) const
{
    QStringList found;
    for (int i = 0; i < kColumnCount; ++i) {
        if (!Same(values[i], stored.values[i]))
            found.append(u"столбец %1: записано «%2», по образу «%3»"_s.arg(
                kColumns[i], stored.values[i].toString(), values[i].toString()));
    }
    return found;
}

// The prefix goes before each name: "r." gives "r.limiter_id, r.install_date, ...".
QString ReadoutRow::columnList(const QString &prefix)
{
    QStringList names;
    for (const QString &column : kColumns)
        names.append(prefix + column);
    return names.join(u", "_s);
}
