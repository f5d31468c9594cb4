#include "TCommPort.h"

using namespace Qt::StringLiterals;

TCommPort::TCommPort(MessageService &messages, QObject *parent)
    : ReaderPort(parent), m_messages(messages)
{
    connect(&m_port, &QSerialPort::readyRead, this,
            [this] { emit OnDataReceived(GetInBuffUsed()); });
    connect(&m_port, &QSerialPort::errorOccurred, this, &TCommPort::lineFailed);
}

void TCommPort::SetComNumber(int number)
{
    SetOpen(false);
    m_comNumber = number;
}

void TCommPort::SetOpen(bool open)
{
    if (open == m_port.isOpen())
        return;
    if (!open) {
        m_port.clear();
        m_port.close();
        emit OnClose();
        return;
    }
    m_port.setPortName(deviceName(m_comNumber));
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_port.clearError();
        m_messages.show(u"COM port error"_s, u"Can't open COM port"_s, MessageService::Icon::Error);
        return;
    }
    // A pseudo-terminal has no modem lines: the calls fail as unsupported, which is harmless.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    ++m_openings;
    emit OnOpen(m_comNumber - 1);
}

void TCommPort::FlushInBuffer()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Input);
}

void TCommPort::PutChar(std::uint8_t byte)
{
    if (!m_port.isOpen())
        return;
    m_port.putChar(static_cast<char>(byte));
    // On its way now, not at the event loop's next turn: every request waits for its reply.
    m_port.flush();
}

std::uint8_t TCommPort::GetChar()
{
    char byte = 0;
    if (m_port.bytesAvailable() > 0 && m_port.getChar(&byte))
        return static_cast<std::uint8_t>(byte);
    return 0;
}

int TCommPort::GetInBuffUsed() const
{
    return static_cast<int>(m_port.bytesAvailable());
}

void TCommPort::lineFailed(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!m_port.isOpen())
        return;
    // A vanished device keeps reporting its error for as long as the port stays open. The
    // port is closed from the event loop, not from inside the serial port's own notification.
    const unsigned opening = m_openings;
    QMetaObject::invokeMethod(
        this,
        [this, opening] {
            if (opening == m_openings)
                SetOpen(false);
        },
        Qt::QueuedConnection);
}
