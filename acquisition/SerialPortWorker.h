#pragma once

#include <QObject>
#include <QSerialPort>

#include <atomic>

// The serial port's own thread: the one object that calls the driver. It opens, sets up,
// writes, clears and closes the line as TCommPort asks, one request at a time in the order
// asked, and tells of each request done. A driver call that never returns stops this
// thread alone; the window's thread goes on and abandons the worker.
class SerialPortWorker : public QObject
{
    Q_OBJECT
public:
    SerialPortWorker();

    // The requests; each ends with `answered`.
    void open(const QString &device, unsigned opening);
    void close();
    void clearInput(unsigned epoch);
    void write(char byte);

    // From any thread: the port's side has given up on this worker. Requests still queued
    // behind a call that has come back at last then only close the line.
    void abandon() { m_abandoned = true; }

signals:
    void answered();
    void opened(unsigned opening, bool ok);
    // epoch: the clearing of the input the bytes arrived after
    void received(unsigned epoch, const QByteArray &bytes);
    void lineFailed(unsigned opening);

private:
    void failed(QSerialPort::SerialPortError error);
    bool abandoned();
    // The line has gone, rather than a read having found nothing.
    bool hungUp() const;

    QSerialPort *m_port;
    std::atomic<bool> m_abandoned = false;
    unsigned m_opening = 0;
    unsigned m_epoch = 0;
};
