/*
 * Turns a port number into the name of a serial device. On Windows the number goes straight into
 * the name; elsewhere the ports found are sorted and the number, counted from 1, picks one. The
 * sorting takes its list as an argument, so it can run without real ports.
 */
#include "SerialPortDevice.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

namespace
{

// "/dev/ttyUSB10" -> ("/dev/ttyUSB", 10), so that ttyUSB2 comes before ttyUSB10.
std::pair<QString, long long> nameAndNumber(const QString &path)
{
    qsizetype digits = path.size();
    while (digits > 0 && path.at(digits - 1).isDigit())
        --digits;
    const QString number = path.mid(digits);
    // The -1 puts a name without digits before the same name with 0.
    return {path.left(digits), number.isEmpty() ? -1 : number.toLongLong()};
}

bool isUsbAdapter(const QString &path)
{
    return path.startsWith(QLatin1String("/dev/ttyUSB")) ||
           path.startsWith(QLatin1String("/dev/ttyACM"));
}

} // namespace

QString SerialPortDeviceAmong(int portNumber, QStringList devices)
{
    std::sort(devices.begin(), devices.end(), [](const QString &a, const QString &b) {
        // false sorts before true, hence the negation that puts USB adapters first.
        return std::tuple(!isUsbAdapter(a), nameAndNumber(a)) <
               std::tuple(!isUsbAdapter(b), nameAndNumber(b));
    });
    if (portNumber >= 1 && portNumber <= devices.size())
        return devices.at(portNumber - 1);
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

QString SerialPortDevice(int portNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    QStringList devices;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        devices.append(port.systemLocation());
    return SerialPortDeviceAmong(portNumber, devices);
#endif
}
