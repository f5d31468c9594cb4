#pragma once

#include "KeyImage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// usi-sim serving a key on a fresh pseudo-terminal for the length of a test.
class UsiSimulator
{
public:
    // baud 0: replies as fast as the pseudo-terminal takes them
    explicit UsiSimulator(const ostrevik::KeyImage &key, const QStringList &faults = {},
                          int baud = 115200)
    {
        const QString image = QDir(m_folder.path()).filePath(QStringLiteral("key.512"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(reinterpret_cast<const char *>(key.bytes().data()),
                   static_cast<qint64>(key.bytes().size()));
        file.close();
        QStringList arguments{QStringLiteral("--image"), image, QStringLiteral("--baud"),
                              QString::number(baud)};
        for (const QString &fault : faults)
            arguments << QStringLiteral("--fault") << fault;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(USI_SIM_PATH), arguments);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~UsiSimulator()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    UsiSimulator(const UsiSimulator &) = delete;
    UsiSimulator &operator=(const UsiSimulator &) = delete;

    // The pseudo-terminal's path; empty when the simulator did not start.
    QString device() const { return m_device; }
    bool running() const { return m_process.state() == QProcess::Running; }
    // The device pulled out: the simulator dies at once and its end of the line with it.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_device;
};
