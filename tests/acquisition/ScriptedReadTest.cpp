// The key read against the scripted reading device of the fuzz harness instead of a serial
// line: whole reads of the sample keys and the failures of each stage. Needs no serial port,
// so it runs wherever the program does, under wine too.
#include "FuzzInput.h"
#include "ScriptedReaderPort.h"

#include "KeyImage.h"
#include "ReaderLink.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <span>

using namespace Qt::StringLiterals;

namespace
{

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ScriptedReadTest : public QObject
{
    Q_OBJECT

private slots:
    // script: a seed of the fuzz corpus; sample: the key it plays, empty for a failed read
    void readEndsAsTheDeviceAnswers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("lastPosition");
        QTest::newRow("new key") << u"new-read"_s << u"crane-new.512"_s << QString() << -1;
        QTest::newRow("pages in pieces")
            << u"new-read-in-pieces"_s << u"crane-new.512"_s << QString() << -1;
        QTest::newRow("partly used key")
            << u"partial-read"_s << u"crane-partial.512"_s << QString() << -1;
        QTest::newRow("full ring, every page")
            << u"full-ring-read"_s << u"crane-full-ring.512"_s << QString() << -1;
        QTest::newRow("port cannot open")
            << u"cannot-open"_s << QString() << u"Не могу открыть выбранный порт !"_s << 0;
        QTest::newRow("no key in the device")
            << u"key-not-inserted"_s << QString() << u"Ключ не вставлен в УСИ !"_s << 0;
        QTest::newRow("first page too long")
            << u"over-long-first-page"_s << QString() << u"Ошибка связи с УСИ !"_s << 0;
        QTest::newRow("device vanishes")
            << u"device-vanishes-at-page-3"_s << QString() << u"Ошибка связи с УСИ !"_s << 4;
        QTest::newRow("page times out")
            << u"page-5-times-out"_s << QString() << u"Ошибка связи с УСИ !"_s << 6;
    }
    void readEndsAsTheDeviceAnswers()
    {
        QFETCH(QString, script);
        QFETCH(QString, sample);
        QFETCH(QString, failure);
        QFETCH(int, lastPosition);
        const QByteArray bytes = FileBytes(u"" OSTREVIK_READER_SCRIPTS "/"_s + script);
        QVERIFY(!bytes.isEmpty());
        ostrevik::FuzzInput input(
            std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size())));
        ScriptedReaderPort port(input);
        // The script delivers every tick; the timer itself never comes round.
        ReaderLink link(port, nullptr, std::chrono::hours(24));
        port.attach(link);
        QSignalSpy positions(&link, &ReaderLink::progressPositionSet);

        const ReaderLink::Outcome outcome = link.read();

        if (sample.isEmpty()) {
            QVERIFY(!outcome.image);
            QCOMPARE(outcome.failure, failure);
            QCOMPARE(positions.isEmpty() ? 0 : positions.last().at(0).toInt(), lastPosition);
            return;
        }
        QVERIFY2(outcome.image, qPrintable(outcome.failure));
        const QByteArray key = FileBytes(u"" OSTREVIK_SAMPLES "/"_s + sample);
        QCOMPARE(key.size(), qsizetype(ostrevik::kImageSize));
        const ostrevik::KeyImage &image = *outcome.image;
        const int pages = ReaderLink::FurtherPages(image.BlockCount()) + 1;
        QCOMPARE(positions.last().at(0).toInt(), pages);
        const auto read = static_cast<std::ptrdiff_t>(pages) * 128;
        QVERIFY(std::equal(image.bytes().begin(), image.bytes().begin() + read,
                           reinterpret_cast<const std::uint8_t *>(key.constData())));
        // What the key's block count does not call for is not read: it holds 0xFF.
        QVERIFY(std::all_of(image.bytes().begin() + read, image.bytes().end(),
                            [](std::uint8_t byte) { return byte == 0xFF; }));
    }
};

QTEST_GUILESS_MAIN(ScriptedReadTest)
#include "ScriptedReadTest.moc"
