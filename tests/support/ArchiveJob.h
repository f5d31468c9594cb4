#pragma once

#include "ArchiveError.h"
#include "ArchiveRecorder.h"

#include <QObject>
#include <QTest>

#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs `job` on the program's own connection, on the archive's thread, and waits for its
// answer: the test reads and writes the archive as the program sees it. A loaded machine
// under the sanitizers takes seconds for a generated fleet: the wait is a limit, not a
// measure.
constexpr int kArchiveJobLimitMs = 60000;

template <typename Job> auto InArchive(ArchiveRecorder &recorder, Job job)
{
    using Result = std::invoke_result_t<Job &, KeyArchive &>;
    QObject context;
    bool answered = false;
    QString failure;
    const auto failed = [&](const QString &message) {
        failure = message;
        answered = true;
    };
    if constexpr (std::is_void_v<Result>) {
        recorder.run(
            &context, std::move(job), [&] { answered = true; }, failed);
        if (!QTest::qWaitFor([&] { return answered; }, kArchiveJobLimitMs) || !failure.isEmpty())
            throw std::runtime_error("the archive did not do the job: " + failure.toStdString());
    } else {
        std::optional<Result> result;
        recorder.run(
            &context, std::move(job),
            [&](const Result &r) {
                result = r;
                answered = true;
            },
            failed);
        if (!QTest::qWaitFor([&] { return answered; }, kArchiveJobLimitMs) || !result)
            throw std::runtime_error("the archive did not do the job: " + failure.toStdString());
        return *result;
    }
}

// Drops the program's connection, as a failure does: its next use opens the archive that
// OSTREVIK_ARCHIVE names by then.
inline void ReopenArchive(ArchiveRecorder &recorder)
{
    QObject context;
    bool dropped = false;
    recorder.run(
        &context, [](KeyArchive &) { throw ArchiveError(QStringLiteral("переподключение")); },
        [] {}, [&](const QString &) { dropped = true; });
    if (!QTest::qWaitFor([&] { return dropped; }))
        throw std::runtime_error("the archive's thread did not answer");
}
