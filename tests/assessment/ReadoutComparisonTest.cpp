/*
 * Checks the comparison of an earlier and a later readout: which records are new, and how far the
 * counters moved or whether they fell back. Lift makes a record out of a number and KeyOfLifts
 * stores a run of them, as a plain list or as a full ring, so a case can name the records it
 * expects by lift number. New records are looked up in the unrolled later key, because the
 * comparison gives their position in recording order.
 */
#include "ImageBuilder.h"

#include "DecodedBlock.h"
#include "ReadoutComparison.h"
#include "RingOrder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using ostrevik::CompareReadouts;
using ostrevik::KeyImage;
using ostrevik::testing::ImageBuilder;

// The k-th record a crane ever made: every one differs from every other.
ostrevik::testing::Record Lift(int k)
{
    // Lift 400 falls on day 9 of month 3, hour 1, minute 40. The raw load is k itself, which lets
    // a test read the lift number back from bytes 8 and 9 of a record; that holds for k up to
    // 65535.
    return {.day = static_cast<std::uint8_t>(1 + k % 28),
            .month = static_cast<std::uint8_t>(1 + k / 28 % 12),
            .hour = static_cast<std::uint8_t>(k / 336 % 24),
            .minute = static_cast<std::uint8_t>(k % 60),
            .rawLoad = static_cast<std::uint16_t>(k)};
}

// A key holding lifts first..last (the newest last); more than the area holds become a full
// ring stored from `ringStart` on, as the recorder leaves it.
KeyImage KeyOfLifts(int first, int last, std::uint16_t ringStart = 107 + 12 * 1000 + 7)
{
    // A last lift one below the first gives a count of 0 and so an empty key. Beyond 5452 records
    // the oldest are dropped: of lifts 0 to 9000, 3549 to 9000 stay.
    const int count = last - first + 1;
    const int kept = std::min(count, ostrevik::kMaxRecords);
    ImageBuilder ordered;
    for (int j = 0; j < kept; ++j)
        ordered.record(j, Lift(last - kept + 1 + j));
    if (count < ostrevik::kMaxRecords)
        return ordered.blockCount(static_cast<std::uint16_t>(kept)).image();
    // The ordered area is turned as a whole, byte by byte: its first byte goes to ringStart, and
    // the rest follow past the last byte of the key to the first one after the header.
    ImageBuilder ring;
    ring.blockCount(ostrevik::kMaxRecords).ringStart(ringStart);
    constexpr std::size_t area = ostrevik::kImageSize - ostrevik::kHeaderSize;
    for (std::size_t k = 0; k < area; ++k)
        ring.u8(ostrevik::kHeaderSize + (ringStart - ostrevik::kHeaderSize + k) % area,
                ordered.image().byteAt(ostrevik::kHeaderSize + k));
    return ring.image();
}

TEST(ReadoutComparisonTest, RingOfLiftsUnrollsToTheLifts)
{
    // The fixture itself: a stored ring reads back in recording order.
    const KeyImage ring = ostrevik::UnrollRing(KeyOfLifts(0, 9000));
    EXPECT_EQ(ring.byteAt(107 + 8), (9000 - 5451) & 0xFF);
    EXPECT_EQ(ring.u16At(107 + 12 * 5451 + 8), 9000);
}

// The keys of a case are made when it runs: a table of images would not fit on the
// stack of Windows' main thread.
struct Lifts {
    int first;
    int last;
    // Matters only when the lifts fill the record area; a shorter run is stored from the header
    // on.
    std::uint16_t ringStart = 107 + 12 * 1000 + 7;
};

struct RecordCase {
    const char *name;
    Lifts earlier;
    Lifts later;
    int newCount;
    // Not looked at when newCount is 0.
    int firstNew; // lift number of the first new record
};

// GoogleTest finds this function by argument lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.name;
}

class NewRecordsTest : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(NewRecordsTest, AreTheRecordsTheEarlierKeyDidNotHold)
{
    const RecordCase &c = GetParam();
    const KeyImage later = KeyOfLifts(c.later.first, c.later.last, c.later.ringStart);
    const ostrevik::ReadoutComparison r =
        CompareReadouts(KeyOfLifts(c.earlier.first, c.earlier.last, c.earlier.ringStart), later);
    EXPECT_EQ(r.newRecordCount, c.newCount);
    if (c.newCount == 0) {
        EXPECT_EQ(r.firstNewRecord, -1);
        EXPECT_EQ(r.firstNewDate, "");
        return;
    }
    const KeyImage records = ostrevik::UnrollRing(later);
    EXPECT_EQ(records.u16At(107 + 12 * static_cast<std::size_t>(r.firstNewRecord) + 8), c.firstNew);
    const ostrevik::testing::Record f = Lift(c.firstNew);
    char dayMonth[8];
    std::snprintf(dayMonth, sizeof dayMonth, "%02d-%02d", f.day, f.month);
    EXPECT_EQ(r.firstNewDate.substr(0, 5), dayMonth);
    EXPECT_EQ(r.lastNewDate,
              ostrevik::BlockDateText(records, ostrevik::BrowsableBlockCount(later) - 1));
}

// In the wrapped case the later ring keeps lifts 1549 to 7000, of which 5000 to 7000 are the 2001
// new ones. After the reset no record matches, so all 100 count as new.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewRecordsTest,
    ::testing::Values(RecordCase{"same key", {0, 99}, {0, 99}, 0, 0},
                      RecordCase{"lifts added", {0, 99}, {0, 149}, 50, 100},
                      RecordCase{"earlier empty", {0, -1}, {0, 9}, 10, 0},
                      RecordCase{"later empty", {0, 9}, {0, -1}, 0, 0},
                      RecordCase{"ring wrapped since", {0, 4999}, {0, 7000}, 2001, 5000},
                      RecordCase{
                          "both rings, other starts", {0, 6000, 107}, {0, 6500, 65535}, 500, 6001},
                      RecordCase{"overwritten entirely", {0, 999}, {0, 9000}, 5452, 9000 - 5451},
                      RecordCase{"limiter reset", {0, 999}, {20000, 20099}, 100, 20000}),
    [](const auto &info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "both rings,
        // other starts" becomes both_rings__other_starts.
        std::string name = info.param.name;
        for (char &ch : name)
            ch = ch == ' ' || ch == ',' ? '_' : ch;
        return name;
    });

TEST(ReadoutComparisonTest, CountersAddOrShowThatTheyWentBack)
{
    ImageBuilder earlier, later;
    earlier.cycles(1, {100, 200, 300, 400, 500}).cycles(2, {7, 0, 0, 0, 65535});
    // Band 3 of winch 1 falls from 300 to 299 and band 5 of winch 2 from 65535 to 0. Both must be
    // marked as gone back, not taken for an increase that wrapped.
    later.cycles(1, {150, 200, 299, 401, 500}).cycles(2, {7, 3, 0, 0, 0});
    earlier.loadTime(1, 1, 10, 50).loadTime(2, 5, 3, 0);
    later.loadTime(1, 1, 11, 5).loadTime(2, 5, 2, 59);
    earlier.hoursMinutes(51, 1000, 30).hoursMinutes(54, 900, 0);
    later.hoursMinutes(51, 1020, 10).hoursMinutes(54, 900, 0);

    const ostrevik::ReadoutComparison r = CompareReadouts(earlier, later);
    EXPECT_EQ(r.cycles[0][0].added, 50u);
    EXPECT_EQ(r.cycles[0][1].added, 0u);
    EXPECT_TRUE(r.cycles[0][2].wentBack);
    EXPECT_EQ(r.cycles[0][2].added, 0u);
    EXPECT_EQ(r.cycles[1][1].added, 3u);
    EXPECT_TRUE(r.cycles[1][4].wentBack);
    EXPECT_EQ(r.loadMinutes[0][0].added, 15u);
    EXPECT_TRUE(r.loadMinutes[1][4].wentBack);
    EXPECT_EQ(r.motorMinutes.added, 19u * 60 + 40);
    EXPECT_FALSE(r.overloadBetween);

    // Rows 0 to 4 are the cycles by band, 5 to 9 the load time by band, 10 the motor time and 11
    // the overload answer.
    const std::vector<ostrevik::ComparisonRow> rows = ostrevik::ComparisonRows(r);
    EXPECT_EQ(rows[0].label, "Добавлено циклов Q1:");
    EXPECT_EQ(rows[0].winch1, "+50");
    EXPECT_EQ(rows[2].winch1, "сброс: 300 → 299");
    EXPECT_EQ(rows[4].winch2, "сброс: 65535 → 0");
    EXPECT_EQ(rows[5].winch1, "+00000:15");
    EXPECT_EQ(rows[9].winch2, "сброс: 00003:00 → 00002:59");
    EXPECT_EQ(rows[10].label, "Добавлено моточасов:");
    EXPECT_EQ(rows[10].winch1, "+00019:40");
    EXPECT_EQ(rows[11].winch1, "Нет");
    // No counter reads as a negative number.
    for (std::size_t i = 0; i <= 10; ++i)
        EXPECT_EQ(rows[i].winch1.find('-') + rows[i].winch2.find('-'), 2 * std::string::npos)
            << rows[i].label;

    // Only the time at 54 changes, from 900:00 to 1010:03, and that alone turns the overload
    // answer.
    later.hoursMinutes(54, 1010, 3);
    EXPECT_TRUE(CompareReadouts(earlier, later).overloadBetween);
    EXPECT_EQ(ostrevik::ComparisonRows(CompareReadouts(earlier, later))[11].winch1, "Была");
}

} // namespace
