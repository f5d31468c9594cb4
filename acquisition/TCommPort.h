#pragma once

#include "MessageService.h"
#include "ReaderPort.h"
#include "SerialPortDevice.h"

#include <QSerialPort>

#include <cstdint>

// The key window's serial port: a numbered port opened for exclusive use at 9600 baud,
// 8 data bits, no parity, one stop bit, no flow control, DTR and RTS cleared. Everything
// runs on the thread that owns it; received bytes wait in its input buffer until taken.
class TCommPort : public ReaderPort
{
    Q_OBJECT
public:
    explicit TCommPort(MessageService &messages, QObject *parent = nullptr);

    int ComNumber() const { return m_comNumber; }
    // A new number closes the port first when it is open.
    void SetComNumber(int number);
    bool Open() const { return m_port.isOpen(); }
    // A device that cannot be opened gets the port's own error box.
    void SetOpen(bool open) override;
    void FlushInBuffer() override;
    void PutChar(std::uint8_t byte) override;
    std::uint8_t GetChar() override;
    int GetInBuffUsed() const override;

    void setDeviceMapping(PortDeviceMapping mapping) { m_mapping = std::move(mapping); }
    QString deviceName(int portNumber) const { return m_mapping(portNumber); }

private:
    void lineFailed(QSerialPort::SerialPortError error);

    MessageService &m_messages;
    PortDeviceMapping m_mapping = SerialPortDevice;
    QSerialPort m_port;
    int m_comNumber = 1;
    // Tells a close queued by a failing line from a later opening of the port.
    unsigned m_openings = 0;
};
