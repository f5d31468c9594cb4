#pragma once

#include "ArchivedReadout.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A crane with its latest readout, as far as its service life is concerned: no image.
struct ArchivedFleetCrane {
    ArchivedCrane crane;
    std::optional<QString> design; // the stored design line, as kept
    QString hash;                  // of the latest readout
    QDateTime archivedAt;          // UTC
    // FormatLifeInputs of the latest readout; empty when its image could not give them.
    QString lifeInputs;
    // The latest readout of the crane with fewer motor minutes: when it came in (UTC; null
    // without one) and its FormatLifeInputs.
    QDateTime earlierArchivedAt;
    QString earlierLifeInputs;
};
