#include "SerialPortWorker.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

SerialPortWorker::SerialPortWorker() : m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this,
            [this] { emit received(m_epoch, m_port->readAll()); });
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialPortWorker::failed);
}

bool SerialPortWorker::abandoned()
{
    if (!m_abandoned)
        return false;
    m_port->close();
    return true;
}

void SerialPortWorker::open(const QString &device, unsigned opening)
{
    if (!abandoned()) {
        m_opening = opening;
        m_port->setPortName(device);
        m_port->setBaudRate(QSerialPort::Baud9600);
        m_port->setDataBits(QSerialPort::Data8);
        m_port->setParity(QSerialPort::NoParity);
        m_port->setStopBits(QSerialPort::OneStop);
        m_port->setFlowControl(QSerialPort::NoFlowControl);
        const bool ok = m_port->open(QIODevice::ReadWrite);
        if (ok) {
            // A pseudo-terminal has no modem lines: the calls fail as unsupported, which is
            // harmless.
            m_port->setDataTerminalReady(false);
            m_port->setRequestToSend(false);
        }
        m_port->clearError();
        emit opened(opening, ok);
    }
    emit answered();
}

void SerialPortWorker::close()
{
    if (!abandoned() && m_port->isOpen()) {
        m_port->clear();
        m_port->close();
    }
    emit answered();
}

void SerialPortWorker::clearInput(unsigned epoch)
{
    if (!abandoned()) {
        m_epoch = epoch;
        if (m_port->isOpen())
            m_port->clear(QSerialPort::Input);
    }
    emit answered();
}

void SerialPortWorker::write(char byte)
{
    if (!abandoned() && m_port->isOpen()) {
        m_port->putChar(byte);
        // On its way now, not at the event loop's next turn: every request waits for its
        // reply.
        m_port->flush();
    }
    emit answered();
}

bool SerialPortWorker::hungUp() const
{
#ifdef Q_OS_UNIX
    // Bytes that were waiting when the line was opened announce themselves; when the input
    // is cleared before that notice is handled, the read it prompts finds nothing and the
    // serial port calls that a read error. A line that is gone says so when polled.
    pollfd line{static_cast<int>(m_port->handle()), POLLIN, 0};
    const int ready = ::poll(&line, 1, 0);
    return ready < 0 || (ready > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0);
#else
    return true;
#endif
}

void SerialPortWorker::failed(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!m_port->isOpen())
        return;
    if (error == QSerialPort::ReadError && !hungUp()) {
        m_port->clearError();
        return;
    }
    // A vanished device keeps reporting its error for as long as the port stays open: the
    // line is closed here at once, from the event loop rather than from inside the serial
    // port's own notification, and the port's side is told.
    const unsigned opening = m_opening;
    QMetaObject::invokeMethod(
        this,
        [this, opening] {
            if (opening == m_opening && m_port->isOpen()) {
                m_port->clear();
                m_port->close();
            }
        },
        Qt::QueuedConnection);
    emit lineFailed(opening);
}
