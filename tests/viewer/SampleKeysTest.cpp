// The windows against the command-line decoder: both must show the sample keys alike.
#include "MainWindowFixture.h"

#include "SampleDump.h"
#include "TextGrid.h"

namespace
{

QStringList Dump(const QStringList &arguments)
{
    // OSTREVIK_DUMP has to be defined by the build as a string literal, since QStringLiteral takes
    // nothing else.
    return DumpLines(QStringLiteral(OSTREVIK_DUMP), arguments);
}

} // namespace

class SampleKeysTest : public QObject
{
    Q_OBJECT
private slots:
    void windowsShowWhatTheDumpShows_data();
    void windowsShowWhatTheDumpShows();
};

void SampleKeysTest::windowsShowWhatTheDumpShows_data()
{
    AddSampleKeyRows(QStringLiteral(OSTREVIK_SAMPLES));
}

void SampleKeysTest::windowsShowWhatTheDumpShows()
{
    QFETCH(QString, sample);
    MainWindowFixture f;
    f.openPath(sample);
    // A message during opening fails the row before any cells are compared.
    QVERIFY(f.messages.messages.empty());

    // The comma is asked for so that fractions in the dump are written as the summary grid shows
    // them.
    const QStringList summary = Dump({u"summary"_qs, sample, u"--decimal-separator"_qs, u","_qs});
    QCOMPARE(summary.size(), 28);
    for (int r = 0; r < 28; ++r) {
        const QStringList cells = summary[r].split(u'\t');
        // The count is checked before the cells are indexed, so a short line fails the test
        // instead of reading past the list.
        QCOMPARE(cells.size(), 3);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(f.main->summaryCell(r, c), cells[c]);
    }

    const QStringList calibration = Dump({u"calibration"_qs, sample});
    QCOMPARE(calibration.size(), 9);
    f.calibration->showCalibration(f.main->keyImage());
    for (int r = 0; r < 9; ++r) {
        const QStringList cells = calibration[r].split(u'\t');
        for (int c = 0; c < 3; ++c)
            QCOMPARE(f.calibration->cell(r, c), cells[c]);
    }

    // The CSV listing drops the blanks that pad "Норма " and "Нет " in the grid.
    QStringList blocks = Dump({u"blocks"_qs, sample, u"--format"_qs, u"csv"_qs});
    // With the first line gone, blocks[i] is the line of block i, the same zero-based index the
    // track bar takes.
    blocks.removeFirst();
    QCOMPARE(blocks.size(), f.main->LastBlockIndex() + 1);
    const int last = f.main->LastBlockIndex();
    // Both ends and the middle stand for the whole key: with last = 29 these are blocks 0, 1, 14,
    // 28 and 29.
    for (int index : {0, 1, last / 2, last - 1, last}) {
        // blockCell takes only a row, so the track bar must be moved to the block first.
        f.main->TrackBar_Sel->setPosition(index);
        const QStringList cells = blocks[index].split(u',');
        QCOMPARE(cells.size(), ostrevik::kBlockRows);
        for (int r = 0; r < ostrevik::kBlockRows; ++r)
            QCOMPARE(f.main->blockCell(r).trimmed(), cells[r]);
    }
}

QTEST_MAIN(SampleKeysTest)
#include "SampleKeysTest.moc"
