#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Which serial device a port number of the key window opens. The number is the user's
// choice, 1 for "Com1"; the device is what the platform calls the port. Tests put a
// pseudo-terminal behind a number by handing the port their own mapping.
using PortDeviceMapping = std::function<QString(int portNumber)>;

// The platform's mapping. Windows: port n is COMn. Elsewhere port n is the n-th serial
// port of the machine, USB adapters first: a service laptop has no built-in port.
QString SerialPortDevice(int portNumber);

// The n-th of the given device paths in that order (USB adapters /dev/ttyUSB*, /dev/ttyACM*
// by name, then the others by name, numbers compared as numbers); /dev/ttyS(n-1) when there
// are fewer than n.
QString SerialPortDeviceAmong(int portNumber, QStringList devices);
