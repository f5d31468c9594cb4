/*
 * Checks reading a key file into a fixed-size image, testing its signature, putting a full ring of
 * records into recording order and reading header fields. ReadImageFile fails for paths it cannot
 * read as a regular file; judging the content is left to CheckImage. UnrollRing returns a separate
 * image, so the stored bytes stay available for saving. The file tests work in a temporary
 * directory that exists for one test.
 */
#include "KeyImage.h"
#include "ImageBuilder.h"
#include "RingOrder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace ostrevik;
using ostrevik::testing::ImageBuilder;

namespace
{

class ImageFileTest : public ::testing::Test
{
protected:
    // The counter gives each file of a test its own name. The temporary stream closes at the end
    // of its statement, so the bytes are on disk before the path is returned.
    std::filesystem::path write(const std::vector<std::uint8_t> &bytes)
    {
        const auto path = m_dir / ("key" + std::to_string(m_files++) + ".512");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static std::vector<std::uint8_t> bytesOf(const KeyImage &image)
    {
        return {image.bytes().begin(), image.bytes().end()};
    }
    void SetUp() override
    {
        // The test name in the path keeps tests of this fixture out of each other's directories.
        m_dir =
            std::filesystem::temp_directory_path() /
            ("ostrevik-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
    int m_files = 0;
};

TEST_F(ImageFileTest, FileLengthsAndSignatures)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool loads;
    };
    std::vector<std::uint8_t> full(kImageSize, 0x11);
    full[0] = 0xAA, full[1] = 0x55, full[2] = 0x04;
    std::vector<std::uint8_t> version3 = full;
    version3[2] = 0x03;
    std::vector<std::uint8_t> longer = full;
    longer.resize(kImageSize + 100, 0x22);
    const std::vector<std::uint8_t> headerOnly(full.begin(), full.begin() + kHeaderSize);
    // The signature is AA 55 04. Two bytes are refused because the missing third reads 0xFF, while
    // the three signature bytes alone are enough to load.
    const Case cases[] = {{full, true},
                          {version3, false},
                          {{}, false},
                          {headerOnly, true},
                          {longer, true},
                          {{0xAA, 0x55}, false},
                          {{0xAA, 0x55, 0x04}, true}};
    for (const Case &c : cases) {
        const auto image = ReadImageFile(write(c.bytes));
        // Even an empty file yields an image, filled with 0xFF; it is CheckImage that turns it
        // down.
        ASSERT_TRUE(image) << c.bytes.size();
        EXPECT_EQ(CheckImage(*image), c.loads) << c.bytes.size();
        // Bytes the file has are taken as they are; a short file reads 0xFF past its end.
        for (std::size_t i = 0; i < kImageSize; i += 997)
            EXPECT_EQ(image->byteAt(i), i < c.bytes.size() ? c.bytes[i] : 0xFF) << i;
        // Steps of 997 end at 64805, so the last byte is checked on its own. For the longer file
        // it must be 0x11, which shows that the surplus 0x22 bytes are cut off.
        EXPECT_EQ(image->byteAt(kImageSize - 1), c.bytes.size() >= kImageSize ? 0x11 : 0xFF);
    }
}

TEST_F(ImageFileTest, UnreadablePathsGiveNothing)
{
    EXPECT_FALSE(ReadImageFile(m_dir / "missing.512"));
    EXPECT_FALSE(ReadImageFile(m_dir));
}

#ifndef _WIN32
// A named pipe that nobody writes to held the open-file flow up for good: the opening of a
// pipe waits for a writer. Anything but a regular file is refused at once.
TEST_F(ImageFileTest, NamedPipeWithoutWriterIsRefusedAtOnce)
{
    const auto pipe = m_dir / "pipe.512";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Should the read wait for a writer after all, one comes within two seconds, so that
    // the test fails instead of hanging.
    std::atomic<bool> returned = false;
    std::thread writer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!returned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Opening without blocking fails at once if no reader waits, so this thread cannot hang.
        // If a reader does wait, the open releases it and the close gives it an end of file.
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadImageFile(pipe));
    // One second lies below the writer's two, so a read that had to be rescued fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    // Set before the join, so the writer leaves its loop instead of waiting out the deadline. The
    // join has to come before the locals that the thread captured by reference go away.
    returned = true;
    writer.join();
}
#endif

TEST_F(ImageFileTest, CyrillicNameWithSpacesOpens)
{
    const auto path = m_dir / std::filesystem::u8path(u8"Кран КБ 403 ключ.512");
    std::ofstream(path, std::ios::binary) << "\xAA\x55\x04";
    const auto image = ReadImageFile(path);
    ASSERT_TRUE(image);
    EXPECT_TRUE(CheckImage(*image));
}

TEST_F(ImageFileTest, FullRingRoundTripKeepsTheBytesAsRead)
{
    ImageBuilder b;
    b.blockCount(kMaxRecords).ringStart(30000);
    // The pattern repeats every 256 bytes, and the ring starts 30000 - 107 = 29893 bytes into the
    // record area. That is no multiple of 256, so the unrolled image must differ from the stored
    // one.
    for (std::size_t i = kHeaderSize; i < kImageSize; ++i)
        b.u8(i, static_cast<std::uint8_t>(i * 7));
    const auto path = write(bytesOf(b));

    const auto loaded = ReadImageFile(path);
    ASSERT_TRUE(loaded);
    const KeyImage decoded = UnrollRing(*loaded);
    EXPECT_NE(decoded, *loaded);
    // What a save writes is the image as read, so opening it again decodes the same.
    const auto again = ReadImageFile(write(bytesOf(*loaded)));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, b.image());
    EXPECT_EQ(UnrollRing(*again), decoded);
}

// Each record-area byte holds a marker of its own physical offset.
KeyImage MarkedRing(std::uint16_t count, std::uint16_t ringStart)
{
    ImageBuilder b;
    b.blockCount(count).ringStart(ringStart);
    // Two offsets share a marker when they lie a multiple of 251 bytes apart, so a shift by one
    // byte or one 12-byte record is noticed.
    for (std::size_t i = kHeaderSize; i < kImageSize; ++i)
        b.u8(i, static_cast<std::uint8_t>(i % 251));
    return b;
}

TEST(UnrollRing, PutsAFullRingIntoRecordingOrder)
{
    struct Case {
        std::uint16_t count;
        std::uint16_t ringStart;
    };
    // Start 107 is already in order and 65535 wraps after one byte. Start 100 lies inside the
    // header, and the copy begins there all the same. Counts of 5451 and 0 are not a full ring, so
    // their start value is ignored and the image stays as stored.
    for (const Case c : {Case{5452, 107}, Case{5452, 65535}, Case{5452, 40000}, Case{5452, 100},
                         Case{5451, 40000}, Case{0, 40000}}) {
        const KeyImage stored = MarkedRing(c.count, c.ringStart);
        const KeyImage unrolled = UnrollRing(stored);
        SCOPED_TRACE(::testing::Message() << c.count << " from " << c.ringStart);
        for (std::size_t i = 0; i < kHeaderSize; ++i)
            ASSERT_EQ(unrolled.byteAt(i), stored.byteAt(i));
        std::size_t s = c.count == kMaxRecords ? c.ringStart : kHeaderSize;
        for (std::size_t k = kHeaderSize; k < kImageSize; ++k) {
            ASSERT_EQ(unrolled.byteAt(k), stored.byteAt(s)) << k;
            // The walk returns to the end of the header, not to byte 0, since the header is no
            // part of the ring.
            s = s + 1 == kImageSize ? kHeaderSize : s + 1;
        }
    }
}

TEST(UnrollRing, StartAtTheLastByteWrapsToTheRecordArea)
{
    const KeyImage stored = MarkedRing(5452, 65535);
    const KeyImage unrolled = UnrollRing(stored);
    EXPECT_EQ(unrolled.byteAt(107), stored.byteAt(65535));
    EXPECT_EQ(unrolled.byteAt(108), stored.byteAt(107));
    EXPECT_EQ(unrolled.byteAt(65535), stored.byteAt(65534));
}

TEST(LastBlockIndex, BoundedToTheRecordsThatFit)
{
    // The index is the count, limited to 5452, minus one; -1 therefore means that there are no
    // records.
    const std::pair<std::uint16_t, int> cases[] = {
        {0, -1}, {1, 0}, {100, 99}, {5451, 5450}, {5452, 5451}, {5453, 5451}, {65535, 5451}};
    for (const auto &[count, last] : cases)
        EXPECT_EQ(LastBlockIndex(ImageBuilder().blockCount(count)), last) << count;
}

TEST(KeyImage, HeaderFieldsAreLittleEndian)
{
    ImageBuilder b;
    b.u16(7, 12345).u16(9, 312).hoursMinutes(51, 4321, 17).hoursMinutes(54, 65535, 59);
    b.cycles(2, {1, 2, 3, 4, 65535}).loadTime(1, 5, 10000, 30);
    const KeyImage &image = b;
    EXPECT_EQ(image.LimiterId(), 12345);
    EXPECT_EQ(image.InstallDate(), 312);
    EXPECT_EQ(image.MotorHours().totalMinutes(), 4321u * 60 + 17);
    EXPECT_EQ(image.OverloadMotorHour().hours, 65535);
    EXPECT_EQ(image.CycleCount(2, 5), 65535);
    EXPECT_EQ(image.CycleCount(2, 1), 1);
    EXPECT_EQ(image.LoadTime(1, 5).totalMinutes(), 600030u);
    // Load times take three bytes each, two for hours and one for minutes, so range 5 starts 12
    // bytes after the first. Its 10000 hours are 0x2710, stored low byte first.
    EXPECT_EQ(image.byteAt(67 + 12), 0x10);
    EXPECT_EQ(image.byteAt(67 + 13), 0x27);
}

} // namespace
