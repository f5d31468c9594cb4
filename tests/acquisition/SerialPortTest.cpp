// The serial port layer against a real pseudo-terminal with usi-sim at the far end, the
// mapping of port numbers to devices, and the page count of a key read.
#include "FakeMessageService.h"
#include "ReaderLink.h"
#include "SerialPortDevice.h"
#include "TCommPort.h"
#include "UsiSimulator.h"

#include "ImageBuilder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// A port whose number 1 opens the given device.
void PointAt(TCommPort &port, const QString &device)
{
    // The lambda keeps its own copy of the path, since the mapping is used after this call
    // returns. It ignores the number it is given, so a port set to number 2 still leads to the
    // same device.
    port.setDeviceMapping([device](int) { return device; });
}

// A port with usi-sim at the far end of its line.
struct PortOnSimulator {
    explicit PortOnSimulator(const QStringList &faults = {}, int baud = 115200)
        : sim(ostrevik::testing::ImageBuilder{}.image(), faults, baud)
    {
        // Runs in the body because the device name comes from the simulator, which is constructed
        // by then.
        PointAt(port, sim.device());
    }
    // The order of these members matters: the port is built from the messages, and destruction
    // runs backwards, so the port goes first while its message service and the device at the far
    // end still exist.
    UsiSimulator sim;
    FakeMessageService messages;
    TCommPort port{messages};
};

// A pseudo-terminal of the machine, open while it lives.
class PseudoTerminal
{
public:
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    PseudoTerminal() : m_fd(posix_openpt(O_RDWR | O_NOCTTY))
    {
        // The far side can be opened only after grantpt and unlockpt. If any step fails the path
        // stays empty, which is what a test has to check. ptsname returns a static buffer, so the
        // name is copied at once.
        if (m_fd >= 0 && grantpt(m_fd) == 0 && unlockpt(m_fd) == 0)
            m_path = QString::fromLocal8Bit(ptsname(m_fd));
    }
    ~PseudoTerminal()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // given to another file.
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    const QString &path() const { return m_path; }

private:
    int m_fd;
    QString m_path;
};

} // namespace

// Qt Test runs the private slots as cases; a slot ending in _data fills the table for the slot it
// is named after, and QFETCH must repeat the column's name and type. Ports, terminals and folders
// are local to a test, so no case depends on another.
class SerialPortTest : public QObject
{
    Q_OBJECT

private slots:
    void portNumberChoosesDevice_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("expected");
        // Listed out of order, so the rows show the sorting: ttyACM0, ttyUSB0, ttyUSB1, ttyS0,
        // ttyS1. Number 4 is therefore ttyS0.
        const QStringList laptop{u"/dev/ttyS0"_s, u"/dev/ttyUSB1"_s, u"/dev/ttyS1"_s,
                                 u"/dev/ttyUSB0"_s, u"/dev/ttyACM0"_s};
        QTest::newRow("USB adapters first") << laptop << 1 << u"/dev/ttyACM0"_s;
        QTest::newRow("then in name order") << laptop << 2 << u"/dev/ttyUSB0"_s;
        QTest::newRow("built-in ports after adapters") << laptop << 4 << u"/dev/ttyS0"_s;
        // Compared as text, ttyUSB10 would come before ttyUSB2, because 1 sorts before 2.
        QTest::newRow("numbers compared as numbers")
            << QStringList{u"/dev/ttyUSB10"_s, u"/dev/ttyUSB2"_s} << 1 << u"/dev/ttyUSB2"_s;
        // With five devices, number 7 is past the end of the list, and the answer falls back to
        // the built-in name numbered one lower, ttyS6.
        QTest::newRow("fewer ports than the number") << laptop << 7 << u"/dev/ttyS6"_s;
        QTest::newRow("no ports at all") << QStringList{} << 2 << u"/dev/ttyS1"_s;
    }
    void portNumberChoosesDevice()
    {
        QFETCH(QStringList, devices);
        QFETCH(int, port);
        QFETCH(QString, expected);
        QCOMPARE(SerialPortDeviceAmong(port, devices), expected);
    }

    // A device folder as a user makes one to try without an adapter, and as udev makes one
    // for an adapter: links to real pseudo-terminals beside links that lead to no device.
    void linksInTheDeviceFolderArePorts_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a link named as an adapter is an adapter") << 1 << u"ttyUSB0"_s;
        QTest::newRow("then the other adapters, numbers as numbers") << 3 << u"ttyUSB10"_s;
        // The order expected in the folder is ttyUSB0, ttyUSB2, ttyUSB10, this stable name, ttyS0.
        // Its terminal has no ttyUSB link, so it counts, while the other stable name resolves to
        // ttyUSB0 and is dropped as a double.
        QTest::newRow("a stable name of a device no other name leads to")
            << 4 << u"serial/by-id/usb-Prolific_PL2303-if00-port0"_s;
        QTest::newRow("a built-in port after the adapters") << 5 << u"ttyS0"_s;
        QTest::newRow("dangling links, files and doubles are no ports") << 6 << u"ttyS5"_s;
    }
    void linksInTheDeviceFolderArePorts()
    {
        QFETCH(int, port);
        QFETCH(QString, expected);
        // The terminals must stay open until the last check: once the descriptor is closed the
        // device node disappears and the links to it would dangle.
        const PseudoTerminal terminals[5];
        for (const PseudoTerminal &terminal : terminals)
            QVERIFY(!terminal.path().isEmpty());
        const QTemporaryDir folder;
        const QDir dev(folder.path());
        QVERIFY(dev.mkpath(u"serial/by-id"_s));
        // Gives the ttyACM0 link a target that exists but is an ordinary file.
        QFile plain(dev.filePath(u"plain"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const struct {
            const char16_t *name;
            QString target;
        } links[] = {
            {u"ttyUSB0", terminals[0].path()},
            {u"ttyUSB10", terminals[1].path()},
            {u"ttyUSB2", terminals[2].path()},
            {u"ttyS0", terminals[4].path()},
            // The stable name of the first adapter, as udev writes it: the same device again.
            {u"serial/by-id/usb-FTDI_FT232R-if00-port0", u"../../ttyUSB0"_s},
            {u"serial/by-id/usb-Prolific_PL2303-if00-port0", terminals[3].path()},
            {u"ttyUSB1", dev.filePath(u"gone"_s)},
            {u"ttyACM0", dev.filePath(u"plain"_s)},
            {u"ttyS1", dev.path()},
            // Named like no port: never counted, though it leads to a terminal.
            {u"console", terminals[4].path()},
        };
        // The target comes first and need not exist, which allows the dangling ttyUSB1. A relative
        // target is resolved from the link's own folder, so ../../ttyUSB0 leads back to the top of
        // the device folder.
        for (const auto &link : links)
            QVERIFY(QFile::link(link.target, dev.filePath(QString::fromUtf16(link.name))));

        QCOMPARE(SerialPortDeviceIn(dev.path(), port), dev.filePath(expected));
        // Links, not the devices behind them: the key window names what the user made.
        QCOMPARE(SerialPortsIn(dev.path()).size(), 5);
        QVERIFY(SerialPortsIn(dev.path()).contains(dev.filePath(u"ttyUSB2"_s)));
    }

    // The pages after the first must cover the header and the records, and never reach
    // beyond the 512 pages of the key.
    void furtherPagesCoverTheRecords_data()
    {
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<int>("pages");
        QTest::newRow("0: chosen") << 0 << 1;
        QTest::newRow("1: chosen") << 1 << 1;
        QTest::newRow("2") << 2 << 1;
        QTest::newRow("10") << 10 << 1;
        QTest::newRow("11: still within two pages") << 11 << 1;
        QTest::newRow("13") << 13 << 2;
        QTest::newRow("100") << 100 << 10;
        QTest::newRow("1000") << 1000 << 94;
        QTest::newRow("5451") << 5451 << 511;
        // From here up the result stays at 511, which with the first page makes the whole key.
        QTest::newRow("5452: full record area") << 5452 << 511;
        QTest::newRow("65535") << 65535 << 511;
    }
    void furtherPagesCoverTheRecords()
    {
        QFETCH(int, blockCount);
        QFETCH(int, pages);
        QCOMPARE(ReaderLink::FurtherPages(static_cast<std::uint16_t>(blockCount)), pages);
    }

    void furtherPagesAreExactlyWhatTheRecordsNeed()
    {
        // The range leaves out 0 and 1, whose result is chosen, and the counts from 5452 up, where
        // the limit of 511 applies.
        for (int n = 2; n <= 5451; ++n) {
            // Bytes are rounded up to pages of 128, less the first page, which is already read.
            // 256 bytes give 383 / 128 - 1 = 1, and 257 bytes give 384 / 128 - 1 = 2.
            const int needed =
                (static_cast<int>(ostrevik::kHeaderSize +
                                  ostrevik::kRecordSize * static_cast<std::size_t>(n)) +
                 127) /
                    128 -
                1;
            QCOMPARE(ReaderLink::FurtherPages(static_cast<std::uint16_t>(n)), needed);
        }
    }

    void openAndCloseNotifyBeforeReturning()
    {
        PortOnSimulator f;
        TCommPort &port = f.port;
        QSignalSpy opened(&port, &TCommPort::OnOpen);
        QSignalSpy closed(&port, &TCommPort::OnClose);

        port.SetOpen(true);
        // No event loop has run since SetOpen, so the count is 1 only if the signal was emitted
        // inside the call.
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toInt(), 0);
        QVERIFY(port.Open());
        // Opening an open port does nothing and sends no second signal; closing a closed one below
        // behaves alike.
        port.SetOpen(true);
        QCOMPARE(opened.count(), 1);

        port.SetOpen(false);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!port.Open());
        port.SetOpen(false);
        QCOMPARE(closed.count(), 1);
        QVERIFY(f.messages.messages.empty());
    }

    void bytesGoOutInOrderAndComeBackBuffered()
    {
        PortOnSimulator f({}, 0);
        TCommPort &port = f.port;
        QSignalSpy received(&port, &TCommPort::OnDataReceived);
        port.SetOpen(true);

        port.PutChar(0x00);
        // Waiting runs the event loop, through which the answer arrives.
        QVERIFY(received.wait(2000));
        QCOMPARE(port.GetInBuffUsed(), 1);
        QCOMPARE(port.GetChar(), std::uint8_t{0x01});
        QCOMPARE(port.GetInBuffUsed(), 0);
        // An empty buffer also yields 0, so only GetInBuffUsed tells a received zero from no data.
        QCOMPARE(port.GetChar(), std::uint8_t{0});

        for (const std::uint8_t byte : {0x01, 0x00, 0x00, 0x80, 0x00})
            port.PutChar(byte);
        QTRY_COMPARE_WITH_TIMEOUT(port.GetInBuffUsed(), 128, 2000);
        // The page may arrive in pieces; the check then holds only if the signal reports
        // everything still buffered, not just the newest piece.
        QCOMPARE(received.last().at(0).toInt(), 128);
        QCOMPARE(port.GetChar(), std::uint8_t{0xAA});
        QCOMPARE(port.GetChar(), std::uint8_t{0x55});
        port.FlushInBuffer();
        QCOMPARE(port.GetInBuffUsed(), 0);
    }

    void deviceThatCannotBeOpenedGetsThePortsOwnBox()
    {
        FakeMessageService messages;
        TCommPort port(messages);
        PointAt(port, u"/nonexistent/usi"_s);
        QSignalSpy opened(&port, &TCommPort::OnOpen);

        port.SetOpen(true);
        QVERIFY(!port.Open());
        // A failed open sends no OnOpen; the caller learns of it from Open() and the message box.
        QCOMPARE(opened.count(), 0);
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].caption, u"COM port error"_s);
        QCOMPARE(messages.messages[0].text, u"Can't open COM port"_s);
        QCOMPARE(messages.messages[0].icon, MessageService::Icon::Error);
    }

    void portInUseCannotBeOpenedAgain()
    {
        PortOnSimulator f;
        TCommPort second(f.messages);
        // A pseudo-terminal can normally be opened more than once, so the refusal depends on the
        // first port claiming the device.
        PointAt(second, f.sim.device());
        f.port.SetOpen(true);
        QVERIFY(f.port.Open());
        second.SetOpen(true);
        QVERIFY(!second.Open());
        QCOMPARE(f.messages.messages.size(), std::size_t{1});
        QCOMPARE(f.messages.messages[0].text, u"Can't open COM port"_s);
    }

    void newPortNumberClosesTheOpenPort()
    {
        PortOnSimulator f;
        TCommPort &port = f.port;
        QSignalSpy closed(&port, &TCommPort::OnClose);
        port.SetOpen(true);
        // Both numbers map to the same device here, so it is the change of number itself that
        // closes the port.
        port.SetComNumber(2);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!port.Open());
        QCOMPARE(port.ComNumber(), 2);
    }

    // A pseudo-terminal whose far side is gone reports a read error for as long as it is
    // open; the port must close itself instead of spinning on it.
    void vanishedDeviceClosesThePort()
    {
        PortOnSimulator f({u"probe:hangup"_s});
        TCommPort &port = f.port;
        QSignalSpy closed(&port, &TCommPort::OnClose);
        port.SetOpen(true);
        port.PutChar(0x00);
        // The test never calls SetOpen(false), so this signal can come only from the port closing
        // itself.
        QVERIFY(closed.wait(10000));
        QVERIFY(!port.Open());
        // Waiting for the simulator to end also keeps events running, so a repeated OnClose would
        // show in the count below.
        QTRY_VERIFY_WITH_TIMEOUT(!f.sim.running(), 2000);
        QCOMPARE(closed.count(), 1);
    }
};

// Supplies the event loop that the waits need without requiring a display.
QTEST_GUILESS_MAIN(SerialPortTest)
#include "SerialPortTest.moc"
