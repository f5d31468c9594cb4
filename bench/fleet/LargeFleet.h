#pragma once

#include "ArchiveEngine.h"
#include "GeneratedFleet.h"

#include "KeyArchive.h"

#include <QString>

// A service company's archive: `cranes` cranes over the whole range of limiter numbers,
// one readout each and an earlier one of fewer motor minutes on every tenth, each with its
// image. Forty generated cranes of every kind of design are copied by the archive's own
// engine, so that a hundred thousand take a minute, not the hours of as many imports.
inline void FillLargeFleet(KeyArchive &archive, int cranes, bool postgres)
{
    constexpr int kTemplates = 40;
    FillFleet(archive, kTemplates);
    const ArchiveAddress &address = archive.address();
    const auto run = [&address](const QString &sql) { ArchiveEngine::rawQuery(address, sql); };
    // A hash of its own for every readout, from the row's id.
    const auto hash = [postgres](const QString &first) -> QString {
        return postgres ? QStringLiteral("lpad(to_hex(c.id), 64, '") + first + QStringLiteral("')")
                        : QStringLiteral("printf('") + first + QStringLiteral("%063x', c.id)");
    };
    run(QStringLiteral("CREATE TABLE bench_template AS SELECT (row_number() OVER (ORDER BY "
                       "c.id)) - 1 AS k, c.id AS crane_id, c.design, r.id AS readout_id FROM "
                       "crane c JOIN readout r ON r.crane_id = c.id"));
    const int copies = cranes - kTemplates;
    run(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO crane (limiter_id, install_date, name, site, notes, design) SELECT "
            "i %% 65536, 1201 + i / 65536, 'Кран ' || i, 'Объект ' || (i %% 10), '', t.design "
            "FROM n JOIN bench_template t ON t.k = i %% %2")
            .arg(copies - 1)
            .arg(kTemplates)
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
    const QString columns = QStringLiteral(
        "sha256, crane_id, limiter_id, install_date, reading_time, block_count, motor_minutes, "
        "overload_minutes, cycles1, cycles2, archived_at, origin, source, life_inputs");
    const QString copied =
        QStringLiteral(
            "FROM crane c JOIN bench_template t ON t.k = ((c.install_date - 1201) * 65536 + "
            "c.limiter_id) %% %1 JOIN readout r ON r.id = t.readout_id WHERE c.install_date < 1300")
            .arg(kTemplates)
            .replace(QStringLiteral("%%"), QStringLiteral("%"));
    run(QStringLiteral("INSERT INTO readout (%1) SELECT %2, c.id, c.limiter_id, c.install_date, "
                       "r.reading_time, r.block_count, r.motor_minutes, r.overload_minutes, "
                       "r.cycles1, r.cycles2, r.archived_at, r.origin, r.source, r.life_inputs %3")
            .arg(columns, hash(QStringLiteral("0")), copied));
    // The earlier readout: half the motor minutes, a year before.
    run(QStringLiteral("INSERT INTO readout (%1) SELECT %2, c.id, c.limiter_id, c.install_date, "
                       "r.reading_time, r.block_count, r.motor_minutes / 2, r.overload_minutes, "
                       "r.cycles1, r.cycles2, '2025-01-15T08:00:00.000Z', r.origin, r.source, "
                       "r.life_inputs %3 AND c.limiter_id %% 10 = 0")
            .arg(columns, hash(QStringLiteral("e")), copied)
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
    run(QStringLiteral("INSERT INTO readout_image (readout_id, image) SELECT r.id, i.image FROM "
                       "readout r JOIN crane c ON c.id = r.crane_id JOIN bench_template t ON t.k "
                       "= ((c.install_date - 1201) * 65536 + c.limiter_id) %% %1 JOIN "
                       "readout_image i ON i.readout_id = t.readout_id WHERE c.install_date < 1300")
            .arg(kTemplates)
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
    run(QStringLiteral("DROP TABLE bench_template"));
}
