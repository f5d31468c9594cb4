#pragma once

#include <QObject>

#include <cstdint>

// What the key read needs of a serial port: the operations of the port component and its
// three notifications. The key window's TCommPort is the real one; anything that answers
// like it, a scripted device for instance, can stand in for it.
class ReaderPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opening raises OnOpen and closing OnClose before returning; a port that cannot be
    // opened raises nothing. Opening an open port or closing a closed one does nothing.
    virtual void SetOpen(bool open) = 0;
    // Discards what the line has received and not yet been taken.
    virtual void FlushInBuffer() = 0;
    // Queues one byte for sending; dropped while the port is closed.
    virtual void PutChar(std::uint8_t byte) = 0;
    // The oldest received byte, 0 when there is none.
    virtual std::uint8_t GetChar() = 0;
    virtual int GetInBuffUsed() const = 0;

signals:
    void OnOpen(int index);
    void OnClose();
    // count: the bytes then in the input buffer
    void OnDataReceived(int count);
};
