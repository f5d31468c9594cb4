/*
 * Checks the step from a file or raw bytes to a LoadedKey that reports can use. LoadKeyFile
 * returns either a LoadFailure or the key, while LoadKey takes bytes already in memory and marks
 * the result valid or not. A valid key holds two images: image as stored, for saving, and records
 * in recording order, for decoding. The tests use a full ring because there the two differ.
 */
#include "LoadedKey.h"

#include "ImageBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace ostrevik;
using ostrevik::testing::ImageBuilder;
using ostrevik::testing::Record;

namespace
{

// A full ring whose oldest record starts at record slot 1000 and wraps at the end of the key:
// record n of the recording order carries 100 + n in its load, so a flow that decodes the
// stored order shows it at once.
KeyImage FullRing()
{
    // The ring is 65429 bytes long, which is 5452 records of 12 bytes plus 5. It therefore wraps
    // at a byte and not at a record border.
    constexpr std::size_t kRingBytes = kImageSize - kHeaderSize;
    constexpr std::size_t kOldest = kRecordSize * 1000;
    ImageBuilder inOrder;
    for (int n = 0; n < kMaxRecords; ++n)
        inOrder.record(n, Record{.rawLoad = static_cast<std::uint16_t>(100 + n)});
    ImageBuilder b;
    // The oldest record starts at 107 + 12000 = 12107. Start and count go into the stored image,
    // because the in-order one only supplies record bytes.
    b.blockCount(kMaxRecords).ringStart(static_cast<std::uint16_t>(kHeaderSize + kOldest));
    b.cycles(1, {11, 12, 13, 14, 15});
    // Byte k of the recording order lands 12000 bytes further on, modulo the ring length. Record
    // 4452 begins at ring offset 65424, so 5 of its bytes end the image and the other 7 follow the
    // header.
    for (std::size_t k = 0; k < kRingBytes; ++k)
        b.u8(kHeaderSize + (kOldest + k) % kRingBytes, inOrder.image().byteAt(kHeaderSize + k));
    return b;
}

std::uint16_t RawLoadOf(const KeyImage &image, int index)
{
    // The raw load is a 16-bit value at byte 8 of a record.
    return image.u16At(kHeaderSize + kRecordSize * static_cast<std::size_t>(index) + 8);
}

class LoadKeyFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory prefix differs from the one in the image file tests, so equal test names
        // do not meet in one directory.
        m_dir = std::filesystem::temp_directory_path() /
                ("ostrevik-loaded-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path write(const std::string &name, const std::vector<std::uint8_t> &bytes)
    {
        const std::filesystem::path path = m_dir / std::filesystem::u8path(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path m_dir;
};

TEST_F(LoadKeyFileTest, RefusedFilesGiveTheProgramsMessage)
{
    // Has the full length and the first two signature bytes, so it is the third byte alone that
    // gets it refused.
    std::vector<std::uint8_t> version3(kImageSize, 0);
    version3[0] = 0xAA, version3[1] = 0x55, version3[2] = 0x03;
    struct Case {
        const char *what;
        std::filesystem::path path;
        LoadFailure failure;
        std::string_view text;
    };
    // A path that cannot be read as a file gives CannotOpen. A file that was read but lacks the
    // signature gives NotAKey, even when it is empty.
    const Case cases[] = {
        {"missing file", m_dir / "missing.512", LoadFailure::CannotOpen,
         "Файл не удается открыть !"},
        {"folder", m_dir, LoadFailure::CannotOpen, "Файл не удается открыть !"},
        {"empty file", write("empty.512", {}), LoadFailure::NotAKey, "Файл не верный !"},
        {"version 3", write("v3.512", version3), LoadFailure::NotAKey, "Файл не верный !"},
        {"text", write("notes.512", {'k', 'e', 'y'}), LoadFailure::NotAKey, "Файл не верный !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto loaded = LoadKeyFile(c.path, ",");
        ASSERT_TRUE(std::holds_alternative<LoadFailure>(loaded));
        EXPECT_EQ(std::get<LoadFailure>(loaded), c.failure);
        EXPECT_EQ(LoadFailureText(std::get<LoadFailure>(loaded)), c.text);
    }
}

TEST_F(LoadKeyFileTest, KeepsTheBytesAsReadAndThePathAsGiven)
{
    const KeyImage ring = FullRing();
    const std::string name = "Кран КБ-403 №17.512";
    const std::filesystem::path path = write(name, {ring.bytes().begin(), ring.bytes().end()});
    const auto loaded = LoadKeyFile(path, ",");
    ASSERT_TRUE(std::holds_alternative<LoadedKey>(loaded));
    const LoadedKey &key = std::get<LoadedKey>(loaded);
    EXPECT_TRUE(key.valid);
    EXPECT_EQ(key.image, ring);
    EXPECT_EQ(key.source.kind, KeySource::Kind::File);
    // u8string returns char8_t text, which does not compare with std::string, so its bytes are
    // copied over. The place is thus expected as UTF-8 whatever the platform's own path encoding.
    const std::u8string place = path.u8string();
    EXPECT_EQ(key.source.place, std::string(place.begin(), place.end()));
    EXPECT_NE(key.source.place.find(name), std::string::npos);
}

TEST(LoadKey, AFullRingIsDecodedInRecordingOrderAndSavedAsStored)
{
    const KeyImage ring = FullRing();
    const LoadedKey key = LoadKey(ring, KeySource::device("/dev/ttyUSB0"), ",");
    ASSERT_TRUE(key.valid);
    EXPECT_EQ(key.image, ring);
    EXPECT_EQ(key.lastBlockIndex, kMaxRecords - 1);
    // Record 4451 is the last one stored whole before the end of the image and 4452 is split
    // across the wrap, so its load of 4552 is right only if unrolling works byte by byte.
    for (const int n : {0, 1, 4451, 4452, kMaxRecords - 1})
        EXPECT_EQ(RawLoadOf(key.records, n), 100 + n) << n;
}

TEST(LoadKey, TheSummaryAndClassificationUseTheSeparatorGiven)
{
    ImageBuilder b;
    // 20000 cycles are class C1, and a factor of 0.4218 lies between 0.25 and 0.5, which is Q3;
    // together they give 2K(A2). The separator changes how the factor is printed, not the class.
    b.cycles(1, {0, 0, 20000, 0, 0}).loadTime(1, 4, 4000, 0);
    const std::pair<std::string_view, std::string> cases[] = {{",", "0,4218"}, {".", "0.4218"}};
    for (const auto &[separator, kp] : cases) {
        const LoadedKey key = LoadKey(b, KeySource::file("k.512"), separator);
        ASSERT_TRUE(key.valid);
        EXPECT_EQ(key.summaryTable[10].winch1, kp);
        EXPECT_EQ(key.summaryTable[13].winch1, "2K(A2)");
        EXPECT_EQ(key.summaryTable[5].winch1, "20000");
    }
}

TEST(LoadKey, KeepsTheSourceAndTheBytesWhateverTheBytes)
{
    // Altering the third signature byte makes the image invalid while its records stay intact.
    KeyImage notAKey = FullRing();
    notAKey.bytes()[2] = 0x03;
    const KeySource sources[] = {
        KeySource::file("/home/user/Ключи/кран 17.512"),
        KeySource::device("Com2 (/dev/ttyUSB1)"),
        KeySource::archive("/media/key/a.512",
                           "3b4c0e1f9a8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a2f1e0d9c8b7a6f5e4d3c2b",
                           "2026-12-22T09:15:00Z"),
    };
    const std::pair<KeyImage, bool> images[] = {{FullRing(), true}, {notAKey, false}};
    for (const KeySource &source : sources) {
        // Each source is paired with a valid and an invalid image, since the source and bytes must
        // survive even when nothing can be decoded.
        for (const auto &[image, valid] : images) {
            const LoadedKey key = LoadKey(image, source, ",");
            SCOPED_TRACE(source.place);
            EXPECT_EQ(key.valid, valid);
            EXPECT_EQ(key.image, image);
            EXPECT_EQ(key.source.kind, source.kind);
            EXPECT_EQ(key.source.place, source.place);
            EXPECT_EQ(key.source.hash, source.hash);
            EXPECT_EQ(key.source.archivedAt, source.archivedAt);
        }
    }
}

TEST(LoadKey, BytesThatAreNoKeyFillNothing)
{
    KeyImage image = FullRing();
    // Breaks the second signature byte. The bytes are still kept, but the last index stays at -1
    // and the summary rows stay empty, so a caller has to look at valid before using them.
    image.bytes()[1] = 0x56;
    const LoadedKey key = LoadKey(image, KeySource::file("x.512"), ",");
    EXPECT_FALSE(key.valid);
    EXPECT_EQ(key.image, image);
    EXPECT_EQ(key.lastBlockIndex, -1);
    for (const SummaryRow &row : key.summaryTable)
        EXPECT_TRUE(row.label.empty() && row.winch1.empty() && row.winch2.empty());
}

} // namespace
