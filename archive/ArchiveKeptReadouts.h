#pragma once

#include "CraneIdentity.h"
#include "KeptReadout.h"
#include "KeyImage.h"

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <optional>

class KeyArchive;

// The archive keeps UTC; the day is the engineer's, local.
std::chrono::year_month_day LocalDay(const QDateTime &at);

// The day the same bytes first came into the archive; none when they never did.
std::optional<std::chrono::year_month_day> FirstKeptDay(const KeyArchive &archive,
                                                        const ostrevik::KeyImage &image);

// The crane's latest readout with fewer motor minutes than `motorMinutes`, with the day it
// came in: the one "Ресурс" takes the rate since the earlier readout from.
std::optional<ostrevik::KeptReadout> EarlierKeptReadout(const KeyArchive &archive,
                                                        const ostrevik::CraneIdentity &crane,
                                                        std::uint32_t motorMinutes);
