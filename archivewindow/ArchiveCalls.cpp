/*
 * Keeps the window's signs of waiting in step with the archive calls under way. The run template
 * raises m_busy before its job is handed over and lowers it before the result or failure is dealt
 * with; the state text is held back while the count is above zero. Beside it stands one progress
 * dialog, which a job feeds through messenger, as the job runs on another thread.
 */
#include "ArchiveCalls.h"

#include "AppMessages.h"

#include <QLabel>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

ArchiveCalls::ArchiveCalls(QWidget &window, QLabel &stateLabel, ArchiveRecorder &recorder,
                           OfficeLink &office, MessageService &messages, const ErrorDisplay &errors)
    : m_window(window), m_stateLabel(stateLabel), m_recorder(recorder), m_office(office),
      m_messages(messages), m_errors(errors)
{
}

std::function<void(ArchiveWorker::Delivery)> ArchiveCalls::messenger() const
{
    return m_recorder.messenger(&m_window);
}

void ArchiveCalls::showFailure(const QString &message, bool quiet)
{
    setState(message);
    if (!quiet)
        ShowMessage(m_messages, message);
}

void ArchiveCalls::setState(const QString &text)
{
    m_state = text;
    if (m_busy == 0)
        m_stateLabel.setText(text);
}

void ArchiveCalls::changeBusy(int by)
{
    // Calls may overlap: with two under way, the first to end takes the count from 2 to 1 and the
    // waiting text stays; the second brings back the text last given to setState.
    m_busy += by;
    if (m_busy > 0) {
        m_stateLabel.setText(u"Обращение к архиву…"_s);
        m_window.setCursor(Qt::BusyCursor);
    } else {
        m_stateLabel.setText(m_state);
        m_window.unsetCursor();
    }
}

void ArchiveCalls::startProgress(const QString &label, int total,
                                 std::shared_ptr<std::atomic<bool>> cancelled)
{
    endProgress();
    m_progress = new QProgressDialog(label, u"Прервать"_s, 0, total, &m_window);
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->setWindowTitle(u"Архив ключей"_s);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(300);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // The step asks after each item whether to go on; the button's answer waits for it here.
    QObject::connect(m_progress, &QProgressDialog::canceled, &m_window,
                     [cancelled = std::move(cancelled)] { *cancelled = true; });
}

void ArchiveCalls::showProgress(int done, int total)
{
    // A delivery that arrives after endProgress finds no dialog and is dropped.
    if (!m_progress)
        return;
    m_progress->setMaximum(total);
    m_progress->setValue(done);
}

void ArchiveCalls::endProgress()
{
    if (m_progress)
        m_progress->close();
    m_progress = nullptr;
}

bool ArchiveCalls::progressDue(int done, int total)
{
    // A total of 250 gives a step of 2; a total below 100 would give 0, which max raises to 1 so
    // that the remainder is defined.
    return done == total || done % std::max(1, total / 100) == 0;
}
