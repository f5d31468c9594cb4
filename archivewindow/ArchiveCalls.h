#pragma once

#include "ArchiveRecorder.h"
#include "ErrorDisplay.h"
#include "MessageService.h"
#include "OfficeLink.h"

#include <QScopedValueRollback>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressDialog;

// The archive window's steps on the archive: each runs on the archive's thread while the
// window shows that it waits, and its result comes back to the window. A failure is told in
// the state line and, unless the window asks quietly, in a box. The archive is the office's
// while one is set and can be reached (it holds the fleet), else the local one.
class ArchiveCalls
{
public:
    ArchiveCalls(QWidget &window, QLabel &stateLabel, ArchiveRecorder &recorder, OfficeLink &office,
                 MessageService &messages, const ErrorDisplay &errors);

    // Runs `job` with the archive on the archive's thread and `done` with its result here,
    // the window busy meanwhile. A failure is shown and ends the step, after `failed`.
    template <typename Job, typename Done>
    void run(Job job, Done done, std::function<void()> failed = {});
    // What a step calls for news before its end; each delivery runs here while the window is.
    std::function<void(ArchiveWorker::Delivery)> messenger() const;

    MessageService &messages() const { return m_messages; }
    const ErrorDisplay &errors() const { return m_errors; }

    // While the result lives, a failing step says so in the state line only, not in a box.
    [[nodiscard]] QScopedValueRollback<bool> quietly()
    {
        return QScopedValueRollback<bool>(m_quiet, true);
    }
    bool quiet() const { return m_quiet; }

    void showFailure(const QString &message, bool quiet);
    const QString &state() const { return m_state; }
    void setState(const QString &text);
    void changeBusy(int by);

    // A progress of the window's own for a long step; `cancelled` is set when the user stops it.
    void startProgress(const QString &label, int total,
                       std::shared_ptr<std::atomic<bool>> cancelled);
    void showProgress(int done, int total);
    void endProgress();
    // A long step tells its progress at every hundredth of its items and at the last: a
    // message for each item of a large archive would flood the window's queue.
    static bool progressDue(int done, int total);

private:
    QWidget &m_window;
    QLabel &m_stateLabel;
    ArchiveRecorder &m_recorder;
    OfficeLink &m_office;
    MessageService &m_messages;
    const ErrorDisplay &m_errors;
    bool m_quiet = false;
    QString m_state;
    int m_busy = 0;
    QProgressDialog *m_progress = nullptr;
};

template <typename Job, typename Done>
void ArchiveCalls::run(Job job, Done done, std::function<void()> failed)
{
    changeBusy(1);
    const bool office = m_office.showsOffice();
    // An office not reached yet that fails is told by the link and its state line; the window
    // shows the local archive then.
    const bool quiet = m_quiet || (office && m_office.state().reach == OfficeLink::Reach::Unknown);
    m_office.shown().run(
        &m_window, std::move(job),
        [this, done = std::move(done)](const auto &...result) {
            changeBusy(-1);
            m_errors.run([&] { done(result...); });
        },
        [this, quiet, failed = std::move(failed), office](const QString &message) {
            changeBusy(-1);
            showFailure(message, quiet);
            // The office may have gone away: the link finds out, and the window follows it.
            if (office)
                m_office.deliver();
            if (failed)
                m_errors.run(failed);
        });
}
