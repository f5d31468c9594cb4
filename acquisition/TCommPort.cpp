#include "TCommPort.h"

#include "SerialPortWorker.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

TCommPort::TCommPort(MessageService &messages, QObject *parent)
    : ReaderPort(parent), m_messages(messages)
{
}

TCommPort::~TCommPort()
{
    if (!m_thread)
        return;
    // The worker ends as an abandoned one does; one that ends in time goes with the port.
    QThread *thread = m_thread;
    abandonWorker();
    if (thread->wait(static_cast<unsigned long>(kAnswerLimit.count())))
        delete thread;
}

void TCommPort::startWorker()
{
    ++m_workers;
    m_asked = 0;
    m_answered = 0;
    m_epoch = 0;
    m_thread = new QThread;
    m_thread->setObjectName(u"Serial port"_s);
    m_worker = new SerialPortWorker;
    m_worker->moveToThread(m_thread);
    const unsigned worker = m_workers;
    // Every notification names the worker it came from: one abandoned may still have some
    // on their way.
    connect(m_worker, &SerialPortWorker::answered, this, [this, worker] {
        if (worker != m_workers)
            return;
        ++m_answered;
        m_sinceAnswer.start();
    });
    connect(m_worker, &SerialPortWorker::opened, this, [this, worker](unsigned opening, bool ok) {
        if (worker == m_workers)
            workerOpened(opening, ok);
    });
    connect(m_worker, &SerialPortWorker::received, this,
            [this, worker](unsigned epoch, const QByteArray &bytes) {
                if (worker == m_workers)
                    received(epoch, bytes);
            });
    connect(m_worker, &SerialPortWorker::lineFailed, this, [this, worker](unsigned opening) {
        if (worker == m_workers)
            lineFailed(opening);
    });
    m_thread->start();
}

void TCommPort::ask(std::function<void(SerialPortWorker &)> request)
{
    if (m_asked == m_answered)
        m_sinceAnswer.start();
    ++m_asked;
    SerialPortWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, request = std::move(request)] { request(*worker); }, Qt::QueuedConnection);
}

bool TCommPort::awaitWorker(const std::function<bool()> &ready)
{
    const auto left = kAnswerLimit - std::chrono::milliseconds(m_sinceAnswer.elapsed());
    if (ready() || left.count() <= 0)
        return ready();
    // `ready` is looked at after every event, not on the worker's signal: an answer given
    // before this wait began is only counted once its notification is handled in here.
    const QDeadlineTimer deadline(left);
    // Precise: a coarse timer may fire before the deadline and leave the loop asleep.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    wake.start(left);
    QEventLoop loop;
    // The user's input waits, as it did while the driver was called on this thread.
    while (!ready() && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    return ready();
}

void TCommPort::abandonWorker()
{
    SerialPortWorker *worker = m_worker;
    QThread *thread = m_thread;
    m_worker = nullptr;
    m_thread = nullptr;
    ++m_workers;
    disconnect(worker, nullptr, this, nullptr);
    worker->abandon();
    // Should the stuck call ever come back, the worker closes the line and its thread ends,
    // taking both objects with it. Until then they are left alone, at exit too: a running
    // thread that is destroyed takes the program down with it. An idle worker ends at once,
    // so both are connected before it is told to.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->close();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
}

void TCommPort::SetComNumber(int number)
{
    SetOpen(false);
    m_comNumber = number;
}

void TCommPort::SetOpen(bool open)
{
    if (open == m_open)
        return;
    if (!open) {
        m_open = false;
        m_input.clear();
        ask([](SerialPortWorker &worker) { worker.close(); });
        if (!awaitWorker([this] { return m_answered == m_asked; }))
            abandonWorker();
        emit OnClose();
        return;
    }
    if (!m_thread)
        startWorker();
    const unsigned opening = ++m_openings;
    ask([device = deviceName(m_comNumber), opening](SerialPortWorker &worker) {
        worker.open(device, opening);
    });
    const bool answered = awaitWorker([this, opening] { return m_openAnswered == opening; });
    if (answered && !m_openSucceeded) {
        m_messages.show(u"COM port error"_s, u"Can't open COM port"_s, MessageService::Icon::Error);
        return;
    }
    m_open = true;
    m_input.clear();
    emit OnOpen(m_comNumber - 1);
}

void TCommPort::workerOpened(unsigned opening, bool ok)
{
    m_openAnswered = opening;
    m_openSucceeded = ok;
    // An opening that SetOpen stopped waiting for and then failed: the line is no good.
    if (!ok && m_open && opening == m_openings)
        lineFailed(opening);
}

void TCommPort::FlushInBuffer()
{
    if (!m_open)
        return;
    m_input.clear();
    const unsigned epoch = ++m_epoch;
    ask([epoch](SerialPortWorker &worker) { worker.clearInput(epoch); });
}

void TCommPort::PutChar(std::uint8_t byte)
{
    if (!m_open)
        return;
    ask([byte](SerialPortWorker &worker) { worker.write(static_cast<char>(byte)); });
    // The reply's wait starts once the byte is on the line, as it did when the write was
    // called here: a worker slow to get to it must not eat into the time the device is given.
    // A write that does not come back leaves a line that is no good.
    if (!awaitWorker([this] { return m_answered == m_asked; }))
        SetOpen(false);
}

std::uint8_t TCommPort::GetChar()
{
    if (m_input.isEmpty())
        return 0;
    const auto byte = static_cast<std::uint8_t>(m_input.front());
    m_input.remove(0, 1);
    return byte;
}

int TCommPort::GetInBuffUsed() const
{
    return static_cast<int>(m_input.size());
}

void TCommPort::received(unsigned epoch, const QByteArray &bytes)
{
    if (!m_open || epoch != m_epoch)
        return;
    m_input.append(bytes);
    emit OnDataReceived(GetInBuffUsed());
}

void TCommPort::lineFailed(unsigned opening)
{
    if (opening == m_openings && m_open)
        SetOpen(false);
}
