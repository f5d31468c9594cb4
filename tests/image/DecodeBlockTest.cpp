/*
 * Checks how a 12-byte log record of a key image becomes the texts of one report line. The
 * decoding tests set calibration and record fields through an ImageBuilder, derive the winch
 * scales from that same image and pass both to DecodeBlock with a record index. The expected loads
 * follow (raw - TM_T_NULL) / scale / PercentUnit, where scale is (TM_T_TWO - TM_T_NULL) /
 * (TM_G_TWO * reeving) and PercentUnit is TM_G_NOM / 100. Flag 0x40 of the record selects winch 2
 * and with it the calibration that applies. The last test covers the calibration table, which
 * needs no scales.
 */
#include "DecodedBlock.h"
#include "FloatingPointError.h"
#include "ImageBuilder.h"
#include "WinchCalibration.h"

#include <gtest/gtest.h>

using namespace ostrevik;
using ostrevik::testing::Calibration;
using ostrevik::testing::ImageBuilder;
using ostrevik::testing::Record;

namespace
{

// Copies the image first to keep its calibration, then overwrites record 0 and derives the scales
// from the combined bytes. With the default flags of 0 the record belongs to winch 1.
std::string LoadText(const KeyImage &image, std::uint16_t rawLoad, std::uint8_t flags = 0)
{
    ImageBuilder b;
    b.bytes(image);
    b.record(0, {.rawLoad = rawLoad, .flags = flags});
    return DecodeBlock(b, DeriveWinchScales(b), 0).text(DecodedBlock::Load);
}

// Counts characters by skipping UTF-8 continuation bytes, which have the form 10xxxxxx. A Cyrillic
// letter takes two bytes, so size() would overstate the width of a column.
std::size_t CodePoints(const std::string &utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

TEST(DecodeBlock, LoadInPercentIsTruncated)
{
    // TM_T_NULL 1000, TM_T_TWO 3000, TM_G_TWO 500, reeving 2, TM_G_NOM 1000: scale 2, unit 10.
    const KeyImage image = ImageBuilder();
    // Raw 2999 gives 1999 / 2 / 10 = 99.95 and prints 099, so nothing is rounded up. Three digits
    // are a minimum width: 23000 gives 1100 and keeps its fourth digit.
    const std::pair<std::uint16_t, const char *> cases[] = {
        {1000, "000"}, {2000, "050"}, {2999, "099"}, {3000, "100"}, {23000, "1100"}};
    for (const auto &[raw, text] : cases)
        EXPECT_EQ(LoadText(image, raw), text) << raw;
}

TEST(DecodeBlock, PercentUnitIsKeptInSinglePrecision)
{
    ImageBuilder b;
    // The scale is 1230 / (123 * 1) = 10 and the percent unit 123 / 100 = 1.23, which a float
    // cannot hold exactly.
    b.calibration(1, {.tNull = 0, .tTwo = 1230, .gTwo = 123, .gNom = 123, .krPlspst = 1});
    const WinchScales scales = DeriveWinchScales(b);
    EXPECT_DOUBLE_EQ(static_cast<double>(scales[0].PercentUnit), 1.2300000190734863);
    EXPECT_EQ(DeriveWinchScales(ImageBuilder()).at(0).PercentUnit, 10.0f);
    EXPECT_EQ(SensorScale(b, scales[0], 1), 10.0f);
    // 1230 / 10 / 1.2300000190734863 is about 99.9999985, which truncates to 99. A unit of exactly
    // 1.23 would give 100, so widening the type of PercentUnit changes the printed text.
    EXPECT_EQ(LoadText(b, 1230), "099");
}

// A load below zero printed as "-5", one character short of "000", and moved the columns
// of report 2: it keeps the width of the positive text now.
TEST(DecodeBlock, DifferencesFromTheZeroPointAreSignedAndKeepTheWidth)
{
    // With the zero point above the second point the scale is -2000 / 1000 = -2, so loads grow as
    // the raw value falls: 2000 gives -1000 / -2 / 10 = 50, and 5000 gives -100.
    ImageBuilder reversed;
    reversed.calibration(1, {.tNull = 3000, .tTwo = 1000});
    // Truncation goes toward zero: 998 gives -0.1 and prints 000 without a sign. The minus sign
    // takes one of the three places, so -5 becomes -05, while -100 and -2850 grow wider.
    const struct {
        const KeyImage image;
        std::uint16_t rawLoad;
        const char *text;
    } cases[] = {
        {ImageBuilder(), 998, "000"}, // a few counts below the zero point: 0 %, not 214748364 %
        {ImageBuilder(), 900, "-05"}, {ImageBuilder(), 980, "-01"}, {ImageBuilder(), 800, "-10"},
        {ImageBuilder(), 0, "-50"},   {reversed, 2000, "050"},      {reversed, 5000, "-100"},
        {reversed, 60000, "-2850"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoadText(c.image, c.rawLoad), c.text) << c.rawLoad;

    ImageBuilder b;
    b.record(0, {.rawLoad = 900});
    b.record(1, {.rawLoad = 2500});
    const WinchScales scales = DeriveWinchScales(b);
    // The two records differ in load sign, -05 against 075, and their lines must still be equally
    // long.
    EXPECT_EQ(JoinBlockLine(DecodeBlock(b, scales, 0).texts).size(),
              JoinBlockLine(DecodeBlock(b, scales, 1).texts).size());
}

TEST(DecodeBlock, ZeroDivisorsRaiseTheArithmeticErrors)
{
    // A nonzero value over zero reports division by zero, and zero over zero an invalid operation.
    // With gNom 0, raw 2000 leaves 500 / 0 but raw 1000, the zero point itself, leaves 0 / 0.
    // Equal tNull and tTwo make the scale 0, and gTwo 0 on top of that makes the scale itself 0 /
    // 0.
    const struct {
        Calibration calibration;
        std::uint16_t rawLoad;
        const char *error;
    } cases[] = {
        {{.gNom = 0}, 2000, "Floating point division by zero"},
        {{.gNom = 0}, 1000, "Invalid floating point operation"},
        {{.gTwo = 0}, 2000, "Floating point division by zero"},
        {{.krPlspst = 0}, 2000, "Floating point division by zero"},
        {{.tNull = 1000, .tTwo = 1000}, 2000, "Floating point division by zero"},
        {{.tNull = 1000, .tTwo = 1000}, 1000, "Invalid floating point operation"},
        {{.tNull = 1000, .tTwo = 1000, .gTwo = 0}, 1000, "Invalid floating point operation"},
        {{.tNull = 65535,
          .tTwo = 65535,
          .tKor = 65535,
          .gTwo = 65535,
          .gMin = 65535,
          .gNom = 65535,
          .gMax = 65535,
          .krPlspst = 65535,
          .pointPoz = 65535},
         2000,
         "Floating point division by zero"},
    };
    for (const auto &c : cases) {
        ImageBuilder b;
        b.calibration(1, c.calibration).record(0, {.rawLoad = c.rawLoad});
        // The scales are derived inside the try as well, so an error counts whether it is raised
        // there or in DecodeBlock.
        try {
            DecodeBlock(b, DeriveWinchScales(b), 0);
            ADD_FAILURE() << "decoded with raw load " << c.rawLoad;
        } catch (const FloatingPointError &e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(DecodeBlock, WinchesUseTheirOwnCalibration)
{
    ImageBuilder b;
    // Winch 1 gets a zero percent unit while winch 2 stays usable. Deriving the scales must not
    // throw here; the error appears when a record of winch 1 is decoded.
    b.calibration(1, {.gNom = 0})
        .calibration(2, {.tNull = 0, .tTwo = 1230, .gTwo = 123, .gNom = 123, .krPlspst = 1});
    b.record(0, {.rawLoad = 1230, .flags = 0x40}).record(1, {.rawLoad = 1230});
    const WinchScales scales = DeriveWinchScales(b);
    const DecodedBlock winch2 = DecodeBlock(b, scales, 0);
    EXPECT_EQ(winch2.text(DecodedBlock::Winch), "2");
    EXPECT_EQ(winch2.text(DecodedBlock::Load), "099");
    EXPECT_THROW(DecodeBlock(b, scales, 1), FloatingPointError);
}

TEST(DecodeBlock, Texts)
{
    ImageBuilder b;
    b.record(12, {.day = 21,
                  .month = 5,
                  .hour = 8,
                  .minute = 7,
                  .second = 30,
                  .periodHours = 0,
                  .periodMinutes = 1,
                  .periodSeconds = 42,
                  .rawLoad = 2500,
                  .inputs = 0x12,
                  .flags = 0x08});
    const DecodedBlock block = DecodeBlock(b, DeriveWinchScales(b), 12);
    const std::string line = JoinBlockLine(block.texts);
    // Ten columns of 4, 14, 1, 3, 8, 6, 4, 4, 8 and 6 characters make 58, and nine two-space gaps
    // bring the line to 76. Норма and Нет are padded to the width of Ошибка and Было.
    EXPECT_EQ(line, "0012  21-05 08:07:30  1  075  00:01:42  Норма   Нет   Было  00010010  Работа");
    EXPECT_EQ(CodePoints(line), 76u);
    EXPECT_EQ(block.LoadPercent, 75);

    ImageBuilder zeros;
    // Day 0x12 prints as 18, so the date bytes are plain binary, and month 0 is printed instead of
    // being refused. Flags 0x30 change the sensor and control texts but leave the lock text alone.
    zeros.record(0, {.day = 0x12, .month = 0, .rawLoad = 1000, .flags = 0x30});
    const DecodedBlock z = DecodeBlock(zeros, DeriveWinchScales(zeros), 0);
    EXPECT_EQ(z.text(DecodedBlock::Date), "18-00 00:00:00");
    EXPECT_EQ(z.text(DecodedBlock::Sensor), "Ошибка");
    EXPECT_EQ(z.text(DecodedBlock::Control), "Было");
    EXPECT_EQ(z.text(DecodedBlock::Lock), "Нет ");
    EXPECT_EQ(z.text(DecodedBlock::Block), "0000");
}

TEST(DecodeBlock, InputsAndRelayBits)
{
    // Inputs print with the highest bit first, so 0xA5 reads 10100101. The relay bit depends on
    // the winch: in 0x41 bit 0 is set, but 0x40 selects winch 2, which looks at bit 2 and finds it
    // clear.
    const struct {
        std::uint8_t inputs, flags;
        const char *inputsText, *relay;
    } cases[] = {
        {0xA5, 0x00, "10100101", "Работа"}, {0x01, 0x01, "00000001", "Защита"},
        {0x80, 0x04, "10000000", "Работа"}, // winch 1 reads bit 0 only
        {0x00, 0x41, "00000000", "Работа"}, // winch 2 reads bit 2 only
        {0xFF, 0x44, "11111111", "Защита"},
    };
    for (const auto &c : cases) {
        ImageBuilder b;
        b.record(3, {.rawLoad = 1000, .inputs = c.inputs, .flags = c.flags});
        const DecodedBlock block = DecodeBlock(b, DeriveWinchScales(b), 3);
        EXPECT_EQ(block.text(DecodedBlock::Inputs), c.inputsText);
        EXPECT_EQ(block.text(DecodedBlock::Relay), c.relay) << int(c.flags);
    }
}

TEST(DecodeBlock, LastRecordAndIndicesOutside)
{
    ImageBuilder b;
    b.record(5451, {.day = 9, .rawLoad = 3000});
    // Record 5451 occupies bytes 107 + 12 * 5451 = 65519 to 65530, which leaves five bytes at the
    // end of the image.
    for (std::size_t i = 65531; i < kImageSize; ++i)
        b.u8(i, 0xEE); // the tail that completes no record
    const DecodedBlock last = DecodeBlock(b, DeriveWinchScales(b), 5451);
    EXPECT_EQ(last.text(DecodedBlock::Block), "5451");
    EXPECT_EQ(last.text(DecodedBlock::Load), "100");
    EXPECT_EQ(last.text(DecodedBlock::Date), "09-01 00:00:00");
    // Index 5452 would need bytes up to 65542, past the image, so it is refused like a negative
    // index.
    EXPECT_THROW(DecodeBlock(b, DeriveWinchScales(b), 5452), std::out_of_range);
    EXPECT_THROW(DecodeBlock(b, DeriveWinchScales(b), -1), std::out_of_range);
}

TEST(CalibrationTable, NineRowsPaddedToFourDigits)
{
    ImageBuilder b;
    // Four digits are a minimum: 5 becomes 0005, while 12345 and 65535 keep five digits. Winch 2
    // does not set its reeving, so row 7 shows the builder's default of 2.
    b.calibration(1, {.tNull = 5, .gNom = 12345}).calibration(2, {.pointPoz = 65535});
    const auto rows = CalibrationTable(b);
    EXPECT_EQ(rows[0].name, "TM_T_NULL");
    EXPECT_EQ(rows[0].winch1, "0005");
    EXPECT_EQ(rows[5].winch1, "12345");
    EXPECT_EQ(rows[8].name, "TM_POINT_POZ");
    EXPECT_EQ(rows[8].winch2, "65535");
    EXPECT_EQ(rows[7].winch2, "0002");

    const auto zeros = CalibrationTable(KeyImage());
    for (const auto &row : zeros)
        EXPECT_TRUE(row.winch1 == "0000" && row.winch2 == "0000") << row.name;
}

} // namespace
