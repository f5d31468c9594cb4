/*
 * Checks the committed sample images from two sides. One test runs the generator with a sample's
 * kind and seed and compares the bytes it writes with the committed file. The other decodes the
 * committed file block by block, checks that the dates move forward in small steps and sums cycles
 * and working time per winch and load band to compare them with the counters in the image header.
 * Both take their samples from one table, whose fullRing flag decides whether the counters must
 * match exactly or may exceed the sums.
 */
#include "DecodedBlock.h"
#include "RingOrder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ostrevik::testing
{
namespace
{

// The seed stays text because it goes to the generator's command line as it stands.
struct Sample {
    const char *file;
    const char *kind;
    const char *seed;
    // True when the image must hold kMaxRecords blocks, which also relaxes the counter checks to
    // lower bounds.
    bool fullRing;
};

// GoogleTest finds this overload by the argument's namespace and prints the file name in failure
// output instead of the raw bytes of the struct.
void PrintTo(const Sample &s, std::ostream *os)
{
    *os << s.file;
}

// The samples of samples/README.md with the commands that made them.
const Sample kSamples[] = {
    {"crane-new.512", "new", "11", false},
    {"crane-partial.512", "partial", "2024", false},
    {"crane-full-ring.512", "full-ring", "5452", true},
};

std::string ReadBytes(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    // The empty braces build the end-of-stream iterator. A file that can't be opened gives an
    // empty string, which then fails the comparisons of the caller.
    return {std::istreambuf_iterator<char>(file), {}};
}

class SampleTest : public ::testing::TestWithParam<Sample>
{
protected:
    std::filesystem::path path() const
    {
        return std::filesystem::path(OSTREVIK_SAMPLES_DIR) / GetParam().file;
    }
};

TEST_P(SampleTest, CommittedSampleIsWhatItsSeedGenerates)
{
    const std::filesystem::path out =
        std::filesystem::path(::testing::TempDir()) / (std::string("regen-") + GetParam().file);
    // The arguments repeat the table row, so the row and the committed file have to be changed
    // together.
    const ToolResult result =
        RunTool(OSTREVIK_SAMPLEGEN_PATH,
                {"--kind", GetParam().kind, "--seed", GetParam().seed, "--output", out.string()});
    // Stops here on failure, since there may be no output file to read and the program's error
    // text says more than a size mismatch.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string generated = ReadBytes(out);
    std::filesystem::remove(out);
    EXPECT_EQ(generated.size(), kImageSize);
    // Compared inside EXPECT_TRUE so that a mismatch prints the hint and not two binary images.
    EXPECT_TRUE(generated == ReadBytes(path())) << "regenerate the sample as its README says";
}

// Seconds since the start of a year of 366 days of a date text "DD-MM HH:MM:SS".
// Empty for a date that no recorder writes.
std::optional<std::int64_t> SecondOfYear(const std::string &date)
{
    // Days before each month with February counted as 29, so 01-03 gives 60 + 1 - 1 = day 60,
    // counted from 0.
    static const int daysBefore[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    const int day = std::stoi(date.substr(0, 2));
    const int month = std::stoi(date.substr(3, 2));
    // Has to come before the table lookup, which would read outside the array for month 0 or 13.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const int dayOfYear = daysBefore[month - 1] + day - 1;
    // For "02-03 01:00:05" the day of the year is 60 + 2 - 1 = 61, and the result 61 * 86400 +
    // 3600 + 5 = 5274005.
    return dayOfYear * 86400LL + std::stoi(date.substr(6, 2)) * 3600 +
           std::stoi(date.substr(9, 2)) * 60 + std::stoi(date.substr(12, 2));
}

TEST_P(SampleTest, RecordsAreInTimeOrderAndAgreeWithTheHeaderCounters)
{
    const std::optional<KeyImage> image = ReadImageFile(path());
    // The image is tested before CheckImage dereferences it, and the assertion ends the test
    // before the lines below do the same.
    ASSERT_TRUE(image && CheckImage(*image));
    EXPECT_EQ(image->BlockCount() == kMaxRecords, GetParam().fullRing);
    if (GetParam().fullRing) {
        // A ring that starts at its first byte is already in order, so such a sample would pass
        // even if unrolling did nothing.
        EXPECT_NE(image->RingStart(), kHeaderSize) << "the ring must not start at its first byte";
    }

    const WinchScales scales = DeriveWinchScales(*image);
    // Blocks are decoded from the unrolled copy so that index order is time order, while the
    // counters further down are read from the image as loaded.
    const KeyImage records = UnrollRing(*image);
    // Sums indexed by winch and band, both from 0; the header is asked with both numbers from 1.
    std::uint32_t cycles[2][kBandCount] = {};
    std::uint32_t seconds[2][kBandCount] = {};
    std::optional<std::int64_t> previous;
    for (int i = 0; i <= LastBlockIndex(*image); ++i) {
        const DecodedBlock block = DecodeBlock(records, scales, i);
        // No year is stored; a record a few days after its predecessor may be in the next
        // year, while a record put out of order shows as a jump of months.
        const std::optional<std::int64_t> when = SecondOfYear(block.text(DecodedBlock::Date));
        ASSERT_TRUE(when) << "block " << i << " " << block.text(DecodedBlock::Date);
        if (previous) {
            const std::int64_t year = 366 * 86400LL;
            // The remainder of a negative difference is negative in C++, hence the added year and
            // the second remainder. From 31-12 23:00:00 to 01-01 01:00:00 the difference is
            // -31615200, and adding 31622400 gives 7200, two hours. One hour backwards becomes a
            // year less an hour and fails the limit.
            const std::int64_t step = ((*when - *previous) % year + year) % year;
            EXPECT_LT(step, 30 * 86400LL) << "block " << i << " " << block.text(DecodedBlock::Date);
        }
        previous = when;
        const int p = block.LoadPercent;
        // These records are left out of the sums but have already passed the date check above.
        if (block.text(DecodedBlock::Sensor) == "Ошибка" || p < 5)
            continue;
        // Loads of 5 to 24 percent give band 0, 25 to 49 band 1, 50 to 74 band 2, 75 to 99 band 3,
        // and 100 or more band 4.
        const int band = p >= 100 ? 4 : p / 25;
        const int winch = block.text(DecodedBlock::Winch) == "2" ? 1 : 0;
        const std::string &period = block.text(DecodedBlock::Period);
        ++cycles[winch][band];
        // The period is read at fixed places as hours, minutes and seconds: "01:02:03" adds 3723.
        seconds[winch][band] += static_cast<std::uint32_t>(std::stoi(period.substr(0, 2)) * 3600 +
                                                           std::stoi(period.substr(3, 2)) * 60 +
                                                           std::stoi(period.substr(6, 2)));
    }
    for (int w = 0; w < 2; ++w) {
        for (int b = 0; b < kBandCount; ++b) {
            const std::uint32_t headerCycles = image->CycleCount(w + 1, b + 1);
            const std::uint32_t headerMinutes = image->LoadTime(w + 1, b + 1).totalMinutes();
            // A full ring has lost its oldest records; the counters keep them.
            if (GetParam().fullRing) {
                EXPECT_GE(headerCycles, cycles[w][b]);
                EXPECT_GE(headerMinutes, seconds[w][b] / 60);
            } else {
                EXPECT_EQ(headerCycles, cycles[w][b]) << "winch " << w + 1 << " band " << b + 1;
                // Seconds are summed over all records and cut to minutes once. Two periods of 40
                // seconds make one minute here, where cutting each first would make none.
                EXPECT_EQ(headerMinutes, seconds[w][b] / 60)
                    << "winch " << w + 1 << " band " << b + 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest, ::testing::ValuesIn(kSamples), [](const auto &info) {
    // GoogleTest takes only letters, digits and underscores in these names, so "full-ring" becomes
    // "fullring".
    std::string name = info.param.kind;
    std::erase(name, '-');
    return name;
});

} // namespace
} // namespace ostrevik::testing
