#include "FileReplacement.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

using namespace ostrevik;

namespace
{

namespace fs = std::filesystem;

class ReplacingSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of the case's own: the suite runs as two users at once, and a case's name
        // holds a slash where it has parameters.
        std::string folder = (fs::temp_directory_path() / "ostrevik-save-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            throw std::runtime_error("cannot make a folder in " +
                                     fs::temp_directory_path().string());
        m_dir = folder;
        fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        m_content = "Отчет\n" + std::string(4000, 'x');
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
            WriteFileReplacing(target, m_content);
            ADD_FAILURE() << "saved to " << target;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + fs::absolute(target).string());
        }
    }

    fs::path m_dir;
    std::string m_content;
};

TEST_F(ReplacingSaveTest, SaveWritesTheContentAndReplacesAnExistingFile)
{
    const fs::path target = m_dir / "Отчет N.rtf";
    write(target, "an older report that is longer than nothing");
    WriteFileReplacing(target, m_content);
    EXPECT_EQ(read(target), m_content);
    EXPECT_EQ(entries(), std::vector<fs::path>{"Отчет N.rtf"}) << "no temporary file left";
}

TEST_F(ReplacingSaveTest, UncreatableTargetsFailWithTheirFullPath)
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

TEST_F(ReplacingSaveTest, RelativeTargetIsNamedWithItsFullPath)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir);
    expectCannotCreate(fs::path("missing") / "r.rtf");
    fs::current_path(previous);
}

// Writing stops part-way (a full disk behaves the same): the report that was there stays
// whole instead of being emptied or cut.
TEST_F(ReplacingSaveTest, WriteFailureKeepsTheExistingFileIntact)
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
    EXPECT_THROW(WriteFileReplacing(target, m_content), std::runtime_error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(read(target), old);
    EXPECT_EQ(entries(), std::vector<fs::path>{"report.rtf"}) << "no temporary file left";
}

// A named pipe (or a device) of the chosen name was renamed over with a regular file, which
// destroys a device node such as /dev/full for whoever may write its folder.
TEST_F(ReplacingSaveTest, PipeOfThatNameIsRefusedAndKept)
{
    const fs::path pipe = m_dir / "report.rtf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    expectCannotCreate(pipe);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entries(), std::vector<fs::path>{"report.rtf"}) << "no temporary file left";
}

// A link to a report was replaced by a file of its own, so the report it named kept the old
// text. The save goes through the link now and the link stays.
TEST_F(ReplacingSaveTest, SaveThroughALinkWritesTheFileItNames)
{
    fs::create_directories(m_dir / "reports");
    const fs::path named = m_dir / "reports" / "crane.rtf";
    write(named, "an older report");
    const fs::path link = m_dir / "latest.rtf";
    fs::create_symlink(named, link);
    WriteFileReplacing(link, m_content);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(named), m_content);
    EXPECT_EQ(fs::directory_iterator(m_dir / "reports")->path().filename(), "crane.rtf");
}

// The replacing save against what it replaces. Measured before: a file of mode 0600 came
// back 0644, a read-only file in a writable folder was replaced without a word, a hard link
// kept the old content, and a name of 254 characters was refused because the temporary's
// name was longer. The test command runs this as an unprivileged user, since root ignores
// permissions; the rows that only root can set up run when it is root.
struct ReplacementCase {
    const char *name;
    int existingMode; // -1: no file of that name yet
    int folderMode;   // of the folder holding it
    int links;        // names of the existing file
    std::size_t nameLength;
    bool asRoot; // the row needs root (giving a file to another owner), else a user
    bool saved;
    int modeAfter; // of the saved file
};

void PrintTo(const ReplacementCase &c, std::ostream *out)
{
    *out << c.name;
}

class ReplacementTest : public ReplacingSaveTest,
                        public ::testing::WithParamInterface<ReplacementCase>
{
};

TEST_P(ReplacementTest, KeepsModeOwnerAndLinksOrRefuses)
{
    const ReplacementCase &c = GetParam();
    if (c.asRoot != (::geteuid() == 0))
        GTEST_SKIP() << (c.asRoot ? "only root may give a file to another owner"
                                  : "root ignores permissions");
    ::umask(022);
    const fs::path folder = m_dir / "folder";
    fs::create_directory(folder);
    const fs::path target = folder / std::string(c.nameLength - 4, 'k').append(".512");
    const fs::path other = m_dir / "other name.512";
    const std::string old = "the image saved before";
    const std::string content(70000, '\x5A');
    struct stat before {
    };
    if (c.existingMode >= 0) {
        write(target, old);
        ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        if (c.links > 1) {
            fs::create_hard_link(target, other);
        }
        if (c.asRoot) {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(c.folderMode)), 0);

    std::string error;
    try {
        WriteFileReplacing(target, content);
    } catch (const std::runtime_error &e) {
        error = e.what();
    }
    ::chmod(folder.c_str(), 0755);

    if (!c.saved) {
        EXPECT_EQ(error, "Cannot create file " + target.string());
        if (c.existingMode >= 0)
            EXPECT_EQ(read(target), old);
        else
            EXPECT_FALSE(fs::exists(target));
    } else {
        EXPECT_EQ(error, "");
        EXPECT_TRUE(read(target) == content) << "the new content";
        struct stat after {
        };
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, static_cast<mode_t>(c.modeAfter));
        if (c.existingMode >= 0) {
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
        }
        if (c.links > 1) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
            EXPECT_EQ(after.st_nlink, static_cast<nlink_t>(c.links));
            EXPECT_TRUE(read(other) == content) << "the new content under the other name";
        }
    }
    std::size_t names = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder))
        ++names;
    EXPECT_EQ(names, c.saved || c.existingMode >= 0 ? 1u : 0u) << "no temporary left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacementTest,
    ::testing::Values(
        ReplacementCase{"new file", -1, 0755, 1, 12, false, true, 0644},
        ReplacementCase{"private file stays private", 0600, 0755, 1, 12, false, true, 0600},
        ReplacementCase{"group-readable file keeps its mode", 0640, 0755, 1, 12, false, true, 0640},
        ReplacementCase{"world-writable file keeps its mode", 0666, 0755, 1, 12, false, true, 0666},
        ReplacementCase{"read-only file is refused", 0444, 0755, 1, 12, false, false, 0},
        ReplacementCase{"read-only file in a read-only folder is refused", 0444, 0555, 1, 12, false,
                        false, 0},
        ReplacementCase{"writable file in a read-only folder is written in place", 0640, 0555, 1,
                        12, false, true, 0640},
        ReplacementCase{"new file in a read-only folder is refused", -1, 0555, 1, 12, false, false,
                        0},
        ReplacementCase{"file with two names is written in place", 0640, 0755, 2, 12, false, true,
                        0640},
        ReplacementCase{"new file of a 255-character name", -1, 0755, 1, 255, false, true, 0644},
        ReplacementCase{"file of a 254-character name", 0600, 0755, 1, 254, false, true, 0600},
        ReplacementCase{"another owner's file keeps its owner and group", 0640, 0755, 1, 12, true,
                        true, 0640}),
    [](const ::testing::TestParamInfo<ReplacementCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
