#pragma once

#include "KeyImage.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

// The columns a readout keeps beside its image, every one derived from the bytes: lists,
// the fleet and the summaries read these instead of the 64 KiB, so each must be what the
// image says. Adding a readout writes them from here and checking one compares with here.
struct ReadoutRow {
    // In the order of the readout table's columns that follow `sha256`.
    static constexpr int kColumnCount = 9;
    static const std::array<QString, kColumnCount> kColumns;

    std::array<QVariant, kColumnCount> values;

    static ReadoutRow of(const ostrevik::KeyImage &image);
    // The stored columns that differ from the image's, each named with what was stored and
    // what the image says; empty when the row is the image's.
    QStringList differences(const ReadoutRow &stored) const;
    // "limiter_id, install_date, ..." for a query.
    static QString columnList(const QString &prefix = QString());
};
