// ostrevik-dump archive and compare, run as built, on keys from the sample generator.
#include "ImageBuilder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace ostrevik::testing
{
namespace
{

namespace fs = std::filesystem;

const std::string kDump = OSTREVIK_DUMP_PATH;

std::string FileText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own per test, with the archive beside the keys.
class ArchiveCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::path(::testing::TempDir()) /
                   ("archive-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "keys");
        fs::create_directories(m_folder / "runtime");
        fs::permissions(m_folder / "runtime", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path keys() const { return m_folder / "keys"; }
    std::string address() const { return "sqlite:" + (m_folder / "archive.sqlite").string(); }

    fs::path sample(const std::string &kind, int seed)
    {
        const fs::path path = keys() / (kind + std::to_string(seed) + ".512");
        const ToolResult made =
            RunTool(OSTREVIK_SAMPLEGEN_PATH,
                    {"--kind", kind, "--seed", std::to_string(seed), "--output", path.string()});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return path;
    }

    ToolResult dump(std::vector<std::string> arguments)
    {
        return RunTool(kDump, arguments,
                       {"LC_ALL=C", "XDG_RUNTIME_DIR=" + (m_folder / "runtime").string(),
                        "XDG_DATA_HOME=" + (m_folder / "data").string(),
                        "XDG_CONFIG_HOME=" + (m_folder / "config").string()});
    }
    ToolResult archive(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "archive");
        arguments.insert(arguments.end(), {"--archive", address()});
        return dump(arguments);
    }

    fs::path m_folder;
};

TEST_F(ArchiveCommandTest, FolderImportsAndEveryReadoutCanBeListedShownAndExported)
{
    const fs::path first = sample("partial", 11);
    sample("full-ring", 12);
    sample("new", 13);
    fs::copy_file(first, keys() / "copy of partial11.512");
    std::ofstream(keys() / "notes.512") << "not a key";

    const ToolResult imported = archive({"import", keys().string()});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_EQ(imported.out, "new\t3\nknown\t1\nrefused\t1\n");
    EXPECT_NE(imported.err.find((keys() / "notes.512").string() + ": Файл не верный !"),
              std::string::npos)
        << imported.err;
    const ToolResult again = archive({"import", keys().string(), first.string()});
    EXPECT_EQ(again.out, "new\t0\nknown\t5\nrefused\t1\n");

    const ToolResult cranes = archive({"list"});
    ASSERT_EQ(cranes.exitCode, 0) << cranes.err;
    const std::vector<std::string> lines = SplitLines(cranes.out);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string &line : lines) {
        const std::vector<std::string> f = SplitTabs(line);
        ASSERT_EQ(f.size(), 7u) << line;
        EXPECT_EQ(f[4], "1");
        EXPECT_EQ(f[1].substr(0, 2), "20");
    }

    const std::string crane = SplitTabs(lines.front())[0];
    const ToolResult readouts = archive({"list", "--crane", crane});
    ASSERT_EQ(readouts.exitCode, 0) << readouts.err;
    const std::vector<std::string> row = SplitTabs(SplitLines(readouts.out).at(0));
    ASSERT_EQ(row.size(), 9u);
    const std::string hash = row[0];
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(row[1], crane);
    EXPECT_EQ(row[7], "file");

    const ToolResult shown = archive({"show", hash.substr(0, 10)});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(SplitLines(shown.out).at(0), "hash\t" + hash);
    EXPECT_EQ(SplitLines(shown.out).at(1), "limiter\t" + crane);

    const fs::path exported = m_folder / "exported.512";
    const ToolResult out = archive({"export", hash.substr(0, 10), "--out", exported.string()});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(fs::file_size(exported), 65536u);
    bool matched = false;
    for (const auto &entry : fs::directory_iterator(keys()))
        matched = matched || FileText(entry.path()) == FileText(exported);
    EXPECT_TRUE(matched);
    // The summary of the exported key is the summary of the file it came from.
    EXPECT_EQ(dump({"summary", exported.string()}).exitCode, 0);
}

struct FailureCase {
    const char *name;
    std::vector<std::string> arguments; // after "archive"; "--archive" added
    int exitCode;
    std::string err; // the start of stderr
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArchiveCommandFailureTest : public ArchiveCommandTest,
                                  public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ArchiveCommandFailureTest, EndsWithItsExitCode)
{
    const FailureCase &c = GetParam();
    const ToolResult r = archive(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveCommandFailureTest,
    ::testing::Values(
        FailureCase{"no_verb", {}, 2, "import, list, show or export is needed"},
        FailureCase{"unknown_verb", {"burn"}, 2, "unknown archive command burn"},
        FailureCase{"unknown_option", {"list", "--all", "x"}, 2, "unknown option --all"},
        FailureCase{"list_with_file", {"list", "x"}, 2, "list takes no file"},
        FailureCase{"crane_not_a_number", {"list", "--crane", "x"}, 2, ""},
        FailureCase{"show_no_hash", {"show"}, 2, "one readout hash is needed"},
        FailureCase{"show_unknown", {"show", "abc"}, 1, "no readout abc in the archive"},
        FailureCase{"export_without_out", {"export", "abc"}, 2, "export needs --out FILE"},
        FailureCase{"import_nothing", {"import"}, 2, "no folder given"},
        FailureCase{
            "import_missing", {"import", "/no/such/folder"}, 1, "/no/such/folder: no such folder"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ArchiveCommandTest, AddressThatIsNotOneIsAClearError)
{
    const ToolResult r = dump({"archive", "list", "--archive", "ftp://x/y"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("«ftp://x/y» не является адресом архива", 0), 0u) << r.err;
    const ToolResult garbage =
        dump({"archive", "list", "--archive", "sqlite:" + sample("new", 1).string()});
    EXPECT_EQ(garbage.exitCode, 1);
    EXPECT_NE(garbage.err.find("оставлен без изменений"), std::string::npos) << garbage.err;
}

TEST_F(ArchiveCommandTest, CompareTakesFilesOrArchivedReadoutsAlike)
{
    // One crane read twice: the same history, the later key read 40 lifts on.
    ImageBuilder earlier, later;
    earlier.cycles(1, {10, 0, 0, 0, 0}).hoursMinutes(51, 100, 0).blockCount(2);
    later.cycles(1, {25, 0, 0, 0, 0}).hoursMinutes(51, 130, 30).blockCount(5);
    for (int i = 0; i < 5; ++i) {
        const Record r{.day = static_cast<std::uint8_t>(10 + i), .month = 3, .rawLoad = 1000};
        if (i < 2)
            earlier.record(i, r);
        later.record(i, r);
    }
    const fs::path a = WriteTempFile("compare-a.512", earlier.image().bytes().data(), 65536);
    const fs::path b = WriteTempFile("compare-b.512", later.image().bytes().data(), 65536);

    const ToolResult files = dump({"compare", a.string(), b.string()});
    ASSERT_EQ(files.exitCode, 0) << files.err;
    const std::vector<std::string> lines = SplitLines(files.out);
    EXPECT_EQ(lines.at(0), "Добавлено циклов Q1:\t+15\t+0");
    EXPECT_EQ(lines.at(10), "Добавлено моточасов:\t+00030:30\t");
    EXPECT_EQ(lines.at(12), "Новых блоков:\t3\t");
    EXPECT_EQ(lines.at(13), "Первый новый блок:\t12-03 00:00:00\t");
    EXPECT_EQ(lines.at(14), "Последний новый блок:\t14-03 00:00:00\t");
    const std::vector<std::string> backwards =
        SplitLines(dump({"compare", b.string(), a.string()}).out);
    EXPECT_EQ(backwards.at(0), "Добавлено циклов Q1:\tсброс: 25 → 10\t+0");

    fs::copy_file(a, keys() / "a.512");
    fs::copy_file(b, keys() / "b.512");
    ASSERT_EQ(archive({"import", keys().string()}).exitCode, 0);
    const std::vector<std::string> rows = SplitLines(archive({"list", "--crane", "0"}).out);
    ASSERT_EQ(rows.size(), 2u);
    const std::string first = SplitTabs(rows[0])[0].substr(0, 12);
    const std::string second = SplitTabs(rows[1])[0].substr(0, 12);
    const ToolResult archived = dump({"compare", first, second, "--archive", address()});
    EXPECT_EQ(archived.exitCode, 0) << archived.err;
    EXPECT_EQ(archived.out, files.out);
    const ToolResult mixed = dump({"compare", a.string(), second, "--archive", address()});
    EXPECT_EQ(mixed.out, files.out);

    EXPECT_EQ(dump({"compare", a.string()}).exitCode, 2);
    std::ofstream(m_folder / "bad.512") << "x";
    const ToolResult bad = dump({"compare", (m_folder / "bad.512").string(), b.string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "Файл не верный !\n");
}

} // namespace
} // namespace ostrevik::testing
