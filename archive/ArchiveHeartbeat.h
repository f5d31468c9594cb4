#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

// The program's own time limit on the archive's answers. A server whose processes have stopped
// on a host that is still up is caught neither by TCP's keep-alives nor by its user time-out
// (the host's kernel answers the probes and acknowledges what was sent), its statement time-out
// is its own to run, and the driver cannot cancel a call that waits. So the archive work of a
// thread is watched from another one: the connection beats the watch of its thread before each
// call and at each answer, and a watcher that finds the work silent beyond the limit gives that
// thread up. Any thread that speaks to the archive (a worker's, a listener's, a command's) gets
// it by holding a Scope around its work.
class ArchiveHeartbeat
{
public:
    // 20 s: beyond the statement time-out and the connect time-out of the connection, so that a
    // server that answers late still gives its own reason; OSTREVIK_TEST_ARCHIVE_LIMIT_MS sets
    // another limit for the tests.
    static std::chrono::milliseconds limit();
    // "архив не ответил за 20 с"
    static QString silenceText();

    // The watched work of this thread, from its start to the end of the scope.
    class Scope
    {
    public:
        explicit Scope(std::shared_ptr<ArchiveHeartbeat> watch);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::shared_ptr<ArchiveHeartbeat> m_watch;
        ArchiveHeartbeat *m_outer;
    };

    // A sign of life of the archive work on this thread (nothing when none is watched).
    static void beat();

    // How long the watched work has gone without a sign of life; zero while none is watched.
    std::chrono::milliseconds silence() const;
    bool isOverdue() const { return silence() > limit(); }

private:
    std::atomic<qint64> m_since{0};
};
