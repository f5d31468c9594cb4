/*
 * Checks how the holder of the current key takes a new one. A decoded key goes in through load,
 * which throws when the key failed its check; bytes just read go in through clear with their
 * source and stay undecoded. Each case attaches signal spies, so the announcements are compared
 * along with the image and key that remain.
 */
#include "ImageBuilder.h"

#include "CurrentKey.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using ostrevik::testing::ImageBuilder;

class CurrentKeyTest : public QObject
{
    Q_OBJECT
private slots:
    void loadKeepsTheKeyAndTellsOnce();
    void keyThatFailedTheCheckIsRefusedAndChangesNothing();
    void keyReadKeepsItsBytesUndecoded();
};

void CurrentKeyTest::loadKeepsTheKeyAndTellsOnce()
{
    CurrentKey current;
    QSignalSpy loaded(&current, &CurrentKey::loaded);
    QSignalSpy cleared(&current, &CurrentKey::cleared);
    const ostrevik::KeyImage image = ImageBuilder().blockCount(7).u16(7, 4321).image();
    current.load(ostrevik::LoadKey(image, ostrevik::KeySource::file("/k/a.512"), ","));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(cleared.count(), 0);
    QVERIFY(current.image() == image);
    QVERIFY(current.key().valid);
    // Blocks are indexed from 0, so a key of 7 blocks ends at 6.
    QCOMPARE(current.key().lastBlockIndex, 6);
    QCOMPARE(current.key().source.place, std::string("/k/a.512"));
}

void CurrentKeyTest::keyThatFailedTheCheckIsRefusedAndChangesNothing()
{
    CurrentKey current;
    const ostrevik::KeyImage shown = ImageBuilder().blockCount(3).image();
    current.load(ostrevik::LoadKey(shown, ostrevik::KeySource::file("/k/a.512"), ","));
    // Attached after the first load, so the count of 0 below speaks for the refused key alone.
    QSignalSpy loaded(&current, &CurrentKey::loaded);
    const ostrevik::KeyImage wrong = ImageBuilder().u8(2, 3).image();
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        current.load(ostrevik::LoadKey(wrong, ostrevik::KeySource::file("/k/b.512"), ",")));
    QCOMPARE(loaded.count(), 0);
    QVERIFY(current.image() == shown);
    QVERIFY(current.key().valid);
}

void CurrentKeyTest::keyReadKeepsItsBytesUndecoded()
{
    CurrentKey current;
    current.load(ostrevik::LoadKey(ImageBuilder().blockCount(40).image(),
                                   ostrevik::KeySource::file("/k/a.512"), ","));
    QSignalSpy loaded(&current, &CurrentKey::loaded);
    QSignalSpy cleared(&current, &CurrentKey::cleared);
    // A full ring as read: the bytes stand as they are, nothing is unrolled or decoded.
    ImageBuilder ring;
    // The ring starts 300 steps of 12 bytes past the header, so unrolling it would move bytes and
    // the comparisons with ring.image() would fail.
    ring.blockCount(ostrevik::kMaxRecords).ringStart(ostrevik::kHeaderSize + 12 * 300);
    current.clear(ring.image(), ostrevik::KeySource::device("COM1 (/dev/ttyUSB0)"));
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(loaded.count(), 0);
    QVERIFY(!current.key().valid);
    QVERIFY(current.image() == ring.image());
    QVERIFY(current.key().records == ring.image());
    // No block is decoded, so the index is -1 although the ring is full, and nothing remains of
    // the 40-block key loaded before.
    QCOMPARE(current.key().lastBlockIndex, -1);
    QCOMPARE(current.key().source.kind, ostrevik::KeySource::Kind::Device);
    QCOMPARE(current.key().summaryTable[0].winch1, std::string());
}

QTEST_MAIN(CurrentKeyTest)
#include "CurrentKeyTest.moc"
