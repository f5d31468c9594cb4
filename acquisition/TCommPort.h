#pragma once

#include "MessageService.h"
#include "ReaderPort.h"
#include "SerialPortDevice.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <chrono>
#include <cstdint>
#include <functional>

class QThread;
class SerialPortWorker;

// The key window's serial port: a numbered port opened for exclusive use at 9600 baud,
// 8 data bits, no parity, one stop bit, no flow control, DTR and RTS cleared. The driver is
// called only from a worker thread of the port's own (a driver call can hang for minutes, a
// USB adapter's on Windows for good): this thread never waits for it longer than
// kAnswerLimit, and the read's time-outs run here whatever the driver does. Received bytes
// wait in this side's input buffer until taken.
class TCommPort : public ReaderPort
{
    Q_OBJECT
public:
    // How long a driver call may take before the worker is taken as stuck in it for good.
    // Opening and closing a port take milliseconds; the rest is room for a slow adapter.
    static constexpr std::chrono::milliseconds kAnswerLimit{2000};

    explicit TCommPort(MessageService &messages, QObject *parent = nullptr);
    ~TCommPort() override;

    int ComNumber() const { return m_comNumber; }
    // A new number closes the port first when it is open.
    void SetComNumber(int number);
    bool Open() const { return m_open; }
    // A device that cannot be opened gets the port's own error box. An opening the driver
    // has not answered within kAnswerLimit counts as done: the read then finds no device
    // answering, as on a line without one.
    void SetOpen(bool open) override;
    void FlushInBuffer() override;
    // Returns once the byte is written; a write not done within kAnswerLimit closes the port.
    void PutChar(std::uint8_t byte) override;
    std::uint8_t GetChar() override;
    int GetInBuffUsed() const override;

    void setDeviceMapping(PortDeviceMapping mapping) { m_mapping = std::move(mapping); }
    QString deviceName(int portNumber) const { return m_mapping(portNumber); }

private:
    void startWorker();
    // Queues a request for the worker.
    void ask(std::function<void(SerialPortWorker &)> request);
    // Runs the events but the user's until `ready` holds or the worker, with requests
    // pending, has not answered for kAnswerLimit; false in the latter case.
    bool awaitWorker(const std::function<bool()> &ready);
    // The worker is left to end by itself, or never when stuck; the next opening gets a new one.
    void abandonWorker();
    void workerOpened(unsigned opening, bool ok);
    void received(unsigned epoch, const QByteArray &bytes);
    void lineFailed(unsigned opening);

    MessageService &m_messages;
    PortDeviceMapping m_mapping = SerialPortDevice;
    int m_comNumber = 1;
    bool m_open = false;
    // Tells a failure reported for one opening from a later opening of the port.
    unsigned m_openings = 0;
    // The last opening the worker has answered, and whether it succeeded.
    unsigned m_openAnswered = 0;
    bool m_openSucceeded = false;
    // Bytes received before the latest clearing of the input are dropped on arrival.
    unsigned m_epoch = 0;
    QByteArray m_input;

    QThread *m_thread = nullptr;
    SerialPortWorker *m_worker = nullptr;
    // Tells a late notification of an abandoned worker from the current one's.
    unsigned m_workers = 0;
    unsigned m_asked = 0;
    unsigned m_answered = 0;
    // Since the worker last answered, or was last asked while it had nothing to do.
    QElapsedTimer m_sinceAnswer;
};
