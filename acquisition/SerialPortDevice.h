#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Which serial device a port number of the key window opens. The number is the user's
// choice, 1 for "Com1"; the device is what the platform calls the port. Tests put a
// pseudo-terminal behind a number by handing the port their own mapping.
using PortDeviceMapping = std::function<QString(int portNumber)>;

// The platform's mapping. Windows: port n is COMn. Elsewhere port n is the n-th serial
// port of the machine (SerialPortDeviceIn of /dev), USB adapters first: a service laptop
// has no built-in port.
QString SerialPortDevice(int portNumber);

#ifndef Q_OS_WIN
// The serial ports in a device folder (/dev on the machine): the device nodes the system
// lists there as serial ports, and beside them the symbolic links that stand for a port, which
// the system's list leaves out: those named like a port (ttyUSB*, ttyACM*, ttyS*) in the
// folder itself, and the stable names in its serial/by-id and serial/by-path. A link counts
// when it leads to a character device that no node or earlier link leads to already, so that
// `ln -s /dev/pts/3 /dev/ttyUSB0` makes an adapter and the stable name of an adapter is not a
// second port.
QStringList SerialPortsIn(const QString &deviceFolder);

// Port n among SerialPortsIn(deviceFolder), as SerialPortDeviceAmong orders them.
QString SerialPortDeviceIn(const QString &deviceFolder, int portNumber);
#endif

// The n-th of the given device paths in that order (USB adapters ttyUSB*, ttyACM* by name,
// then the others by name, numbers compared as numbers); ttyS(n-1) in the device folder when
// there are fewer than n.
QString SerialPortDeviceAmong(int portNumber, QStringList devices,
                              const QString &deviceFolder = QStringLiteral("/dev"));
