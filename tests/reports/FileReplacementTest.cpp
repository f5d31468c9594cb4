#include "RtfWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace
{

namespace fs = std::filesystem;

class RtfSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir =
            fs::temp_directory_path() /
            ("ostrevik-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        document.appendLine("Отчет");
        document.appendLine(std::string(4000, 'x'));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(const fs::path &path, const std::string &content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    std::vector<fs::path> entries() const
    {
        std::vector<fs::path> out;
        for (const auto &e : fs::directory_iterator(m_dir))
            out.push_back(e.path().filename());
        return out;
    }
    // The failure names the file the user chose, with its full path.
    void expectCannotCreate(const fs::path &target)
    {
        try {
            RtfWriter::save(document, target);
            ADD_FAILURE() << "saved to " << target;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + fs::absolute(target).string());
        }
    }

    fs::path m_dir;
    ReportDocument document;
};

TEST_F(RtfSaveTest, SaveWritesTheRtfAndReplacesAnExistingFile)
{
    const fs::path target = m_dir / "Отчет N.rtf";
    write(target, "an older report that is longer than nothing");
    RtfWriter::save(document, target);
    EXPECT_EQ(read(target), RtfWriter::toRtf(document));
    EXPECT_EQ(entries(), std::vector<fs::path>{"Отчет N.rtf"}) << "no temporary file left";
}

TEST_F(RtfSaveTest, UncreatableTargetsFailWithTheirFullPath)
{
    write(m_dir / "plain", "a file, not a folder");
    fs::create_directories(m_dir / "folder" / "inner");
    const fs::path targets[] = {
        m_dir / "plain" / "report.rtf",   // the parent is a regular file
        m_dir / "missing" / "report.rtf", // the folder does not exist
        m_dir / "folder",                 // a folder is in the way
    };
    for (const fs::path &target : targets)
        expectCannotCreate(target);
    EXPECT_EQ(read(m_dir / "plain"), "a file, not a folder");
    EXPECT_TRUE(fs::is_directory(m_dir / "folder" / "inner"));
    EXPECT_EQ(entries().size(), 2u) << "no temporary file left";
}

TEST_F(RtfSaveTest, RelativeTargetIsNamedWithItsFullPath)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir);
    expectCannotCreate(fs::path("missing") / "r.rtf");
    fs::current_path(previous);
}

// Writing stops part-way (a full disk behaves the same): the report that was there stays
// whole instead of being emptied or cut.
TEST_F(RtfSaveTest, WriteFailureKeepsTheExistingFileIntact)
{
    const fs::path target = m_dir / "report.rtf";
    const std::string old(3000, 'o');
    write(target, old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(RtfWriter::save(document, target), std::runtime_error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(read(target), old);
    EXPECT_EQ(entries(), std::vector<fs::path>{"report.rtf"}) << "no temporary file left";
}

// A named pipe (or a device) of the chosen name was renamed over with a regular file, which
// destroys a device node such as /dev/full for whoever may write its folder.
TEST_F(RtfSaveTest, PipeOfThatNameIsRefusedAndKept)
{
    const fs::path pipe = m_dir / "report.rtf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    expectCannotCreate(pipe);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entries(), std::vector<fs::path>{"report.rtf"}) << "no temporary file left";
}

// A link to a report was replaced by a file of its own, so the report it named kept the old
// text. The save goes through the link now and the link stays.
TEST_F(RtfSaveTest, SaveThroughALinkWritesTheFileItNames)
{
    fs::create_directories(m_dir / "reports");
    const fs::path named = m_dir / "reports" / "crane.rtf";
    write(named, "an older report");
    const fs::path link = m_dir / "latest.rtf";
    fs::create_symlink(named, link);
    RtfWriter::save(document, link);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(named), RtfWriter::toRtf(document));
    EXPECT_EQ(fs::directory_iterator(m_dir / "reports")->path().filename(), "crane.rtf");
}

} // namespace
