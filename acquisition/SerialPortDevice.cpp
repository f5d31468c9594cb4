#include "SerialPortDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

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
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

#ifndef Q_OS_WIN
// The device a path leads to, links followed; empty for anything but a character device
// (a dangling link, a file, a folder).
QString characterDevice(const QString &path)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    struct stat status {
    };
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &status) != 0 ||
        !S_ISCHR(status.st_mode))
        return {};
    return device;
}

// The symbolic links of a folder, by name, the ones matching `names` (all when empty).
QStringList linksIn(const QString &folder, const QStringList &names)
{
    QStringList links;
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(
             names, QDir::System | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (entry.isSymLink())
            links << dir.filePath(entry.fileName());
    }
    return links;
}
#endif

} // namespace

QString SerialPortDeviceAmong(int portNumber, QStringList devices, const QString &deviceFolder)
{
    std::sort(devices.begin(), devices.end(), [](const QString &a, const QString &b) {
        return std::tuple(!isUsbAdapter(a), nameAndNumber(a)) <
               std::tuple(!isUsbAdapter(b), nameAndNumber(b));
    });
    if (portNumber >= 1 && portNumber <= devices.size())
        return devices.at(portNumber - 1);
    return QStringLiteral("%1/ttyS%2").arg(deviceFolder).arg(portNumber - 1);
}

#ifndef Q_OS_WIN
QStringList SerialPortsIn(const QString &deviceFolder)
{
    const QString folder = QDir::cleanPath(deviceFolder);
    QStringList ports;
    QStringList reached;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        const QString node = port.systemLocation();
        if (QFileInfo(node).absolutePath() != folder)
            continue;
        ports << node;
        reached << characterDevice(node);
    }
    const QStringList links = linksIn(folder, {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"),
                                               QStringLiteral("ttyS*")}) +
                              linksIn(folder + QStringLiteral("/serial/by-id"), {}) +
                              linksIn(folder + QStringLiteral("/serial/by-path"), {});
    for (const QString &link : links) {
        const QString device = characterDevice(link);
        if (device.isEmpty() || reached.contains(device))
            continue;
        ports << link;
        reached << device;
    }
    return ports;
}

QString SerialPortDeviceIn(const QString &deviceFolder, int portNumber)
{
    return SerialPortDeviceAmong(portNumber, SerialPortsIn(deviceFolder),
                                 QDir::cleanPath(deviceFolder));
}
#endif

QString SerialPortDevice(int portNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    return SerialPortDeviceIn(QStringLiteral("/dev"), portNumber);
#endif
}
