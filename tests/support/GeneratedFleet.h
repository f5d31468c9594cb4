#pragma once

#include "KeyArchive.h"

#include "CraneHistory.h"
#include "SampleImage.h"

#include <QString>

#include <vector>

// A fleet of `cranes` cranes in an archive: each crane one readout of a generated working
// history (limiter 1000 + its number), a name, a site of ten, and a design of one of five
// kinds: none, a group, classes, one that holds a manufacture date and kind of crane as a
// later program may keep them (due by the calendar rule), one of a crane with a capacity
// given, and one of a crane made after its limiter was installed (no sound dates).
inline void FillFleet(KeyArchive &archive, int cranes)
{
    constexpr int kHistories = 40;
    std::vector<ostrevik::KeyImage> histories;
    for (int h = 0; h < kHistories; ++h)
        histories.push_back(ostrevik::samplegen::BuildSampleImage(ostrevik::samplegen::CraneHistory(
            ostrevik::samplegen::SampleKind::Partial, static_cast<std::uint32_t>(h))));
    static const QString kDesigns[] = {
        QString(),
        QStringLiteral("crane=A5;winch1=M5;winch2=M4"),
        QStringLiteral("crane=C3/Q2;winch1=T3/L2;winch2="),
        QStringLiteral("crane=A4;winch1=M3;winch2=M3;made=2012-02-29;kind=tower"),
        QStringLiteral("crane=2000;winch1=400;winch2=800;capacity=12000"),
        QStringLiteral("crane=A5;winch1=M5;winch2=M4;made=2030-01-01;kind=other")};
    for (int i = 0; i < cranes; ++i) {
        ostrevik::KeyImage key = histories[static_cast<std::size_t>(i % kHistories)];
        const int limiter = 1000 + i;
        key.bytes()[7] = static_cast<std::uint8_t>(limiter & 0xff);
        key.bytes()[8] = static_cast<std::uint8_t>(limiter >> 8);
        archive.add(key, ReadoutOrigin::File, QStringLiteral("generated"));
        archive.setCraneDetails(
            key.LimiterId(), key.InstallDate(),
            {QStringLiteral("Кран %1").arg(i), QStringLiteral("Объект %1").arg(i % 10), QString()});
        if (const QString &design = kDesigns[static_cast<std::size_t>(i) % std::size(kDesigns)];
            !design.isEmpty())
            archive.setCraneDesign(key.LimiterId(), key.InstallDate(), design);
    }
}
