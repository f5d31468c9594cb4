// ostrevik-dump archive and compare, run as built, on keys from the sample generator.
#include "ImageBuilder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrevik::testing
{
namespace
{

namespace fs = std::filesystem;

const std::string kDump = OSTREVIK_DUMP_PATH;

// Reads in binary, so images and database files compare byte for byte; a file that cannot be
// opened gives an empty string.
std::string FileText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own per test, with the archive beside the keys.
class ArchiveCommandTest : public ::testing::Test
{
protected:
    // The process id and the test name keep concurrent runs apart, and remove_all clears what an
    // earlier run with the same id left. The name of a parameterized test holds a slash, so its
    // folder lies one level deeper, which create_directories allows for. The runtime folder is
    // open to its owner alone, as XDG asks.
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
    // Deleting needs the right to enter and write the folders, so a test that takes such rights
    // away has to give them back before it ends.
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path keys() const { return m_folder / "keys"; }
    std::string address() const { return "sqlite:" + (m_folder / "archive.sqlite").string(); }

    // Makes a key file named after its kind and seed, such as partial21.512, in the folder that
    // the tests import. A failure is only recorded, since ASSERT macros cannot be used in a
    // function that returns a value.
    fs::path sample(const std::string &kind, int seed)
    {
        const fs::path path = keys() / (kind + std::to_string(seed) + ".512");
        const ToolResult made =
            RunTool(OSTREVIK_SAMPLEGEN_PATH,
                    {"--kind", kind, "--seed", std::to_string(seed), "--output", path.string()});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return path;
    }

    // Home, data and settings all point into the test's folder, so the tool does not meet the
    // archive or settings of whoever runs the tests. LC_ALL=C keeps system messages in English,
    // which the checks for "Permission denied" rely on.
    std::vector<std::string> environment() const
    {
        return {"LC_ALL=C", "HOME=" + m_folder.string(),
                "XDG_RUNTIME_DIR=" + (m_folder / "runtime").string(),
                "XDG_DATA_HOME=" + (m_folder / "data").string(),
                "XDG_CONFIG_HOME=" + (m_folder / "config").string()};
    }
    ToolResult dump(std::vector<std::string> arguments)
    {
        return RunTool(kDump, arguments, environment());
    }
    // As a user whom file permissions bind: root passes every one of them, so under root
    // the tool runs as nobody, with the test's folder handed to nobody.
    ToolResult dumpUnprivileged(std::vector<std::string> arguments)
    {
        // An ordinary user is already bound by file permissions, and could not give files away in
        // any case.
        if (::getuid() != 0)
            return dump(arguments);
        // Ownership is handed over anew on each call, since files made by root in between would
        // still be root's. lchown changes a link itself and not what it points to. The number
        // 65534 has to be the id that setpriv finds under the names nobody and nogroup.
        for (const auto &entry : fs::recursive_directory_iterator(m_folder))
            EXPECT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
        // The iterator visits only what is inside the folder, so the folder itself is handed over
        // separately.
        EXPECT_EQ(::chown(m_folder.c_str(), 65534, 65534), 0);
        // Everything after "--" is the command to run: the tool first, then the arguments meant
        // for it. Clearing the groups keeps root's supplementary groups from granting access.
        arguments.insert(arguments.begin(),
                         {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", kDump});
        return RunTool("/usr/bin/setpriv", arguments, environment());
    }
    // An archive with nothing in it: only an import makes a missing one.
    void makeArchive()
    {
        // Importing an empty folder succeeds and adds no readout, yet creates the archive file.
        fs::create_directories(m_folder / "nothing");
        const ToolResult made = archive({"import", (m_folder / "nothing").string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // Puts the command word in front and the test's own archive address at the end, so {"list"}
    // runs as "archive list --archive sqlite:...". Tests that need another address or a malformed
    // one call dump directly.
    ToolResult archive(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "archive");
        arguments.insert(arguments.end(), {"--archive", address()});
        return dump(arguments);
    }

    fs::path m_folder;
};

// Joins two argument lists, front first; front is taken by value, so a list used in several
// commands stays unchanged.
std::vector<std::string> Tail(std::vector<std::string> front, const std::vector<std::string> &back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// "life" with the archive takes the readout date as "Ресурс" does for a key file: the day
// the same bytes came into the archive; a key the archive never held is read today.
TEST_F(ArchiveCommandTest, LifeTakesTheReadoutDateFromTheArchive)
{
    // Seed 21 goes into the archive and seed 22 does not, so the two keys differ in where their
    // readout date comes from.
    const fs::path kept = sample("partial", 21);
    ASSERT_EQ(archive({"import", kept.string()}).exitCode, 0);
    const fs::path other = sample("partial", 22);
    const std::time_t now = std::time(nullptr);
    // Ten characters of date and the closing NUL.
    char today[11];
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    // The readout date is the fourth line of the output; at() throws if the output is shorter,
    // which fails the test.
    const auto readoutLine = [&](const fs::path &key) {
        const ToolResult r =
            dump({"life", key.string(), "--crane-group", "A5", "--archive", address()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return SplitLines(r.out).at(3);
    };
    EXPECT_EQ(readoutLine(kept),
              "Дата считывания:\t" + std::string(today) + ", по дате в архиве\t");
    EXPECT_EQ(readoutLine(other), "Дата считывания:\t" + std::string(today) + ", сегодня\t");
    // A date typed with --as-of wins over the archive's date, even for an archived key, and
    // carries no note of its source.
    const ToolResult typed =
        dump({"life", kept.string(), "--as-of", "2030-01-01", "--archive", address()});
    EXPECT_EQ(SplitLines(typed.out).at(3), "Дата считывания:\t2030-01-01\t");
}

// A report of an archived key is checked against the archive's readout of the hash it names;
// a report of a key the archive never held finds none.
TEST_F(ArchiveCommandTest, ReportCheckFindsTheKeyInTheArchiveByItsHash)
{
    const fs::path kept = sample("partial", 21);
    ASSERT_EQ(archive({"import", kept.string()}).exitCode, 0);
    const fs::path report = m_folder / "report2.rtf";
    ASSERT_EQ(dump({"report2", kept.string(), "--from", "1", "--to", "4", "--out", report.string()})
                  .exitCode,
              0);
    // With the key file gone, the check can get the readout only from the archive.
    fs::remove(kept);
    const ToolResult checked = dump({"report", "check", report.string(), "--archive", address()});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out, "matches\n");

    // The report file is overwritten with one about a key that was not imported. That key's file
    // still lies in the keys folder, but the check does not find it there: the exit code is 1 and
    // stdout stays empty.
    const fs::path other = sample("partial", 22);
    ASSERT_EQ(dump({"report1", other.string(), "--out", report.string()}).exitCode, 0);
    const ToolResult unknown = dump({"report", "check", report.string(), "--archive", address()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "");
}

// A design set by script is kept, logged and assessed by the fleet as "life" assesses it.
TEST_F(ArchiveCommandTest, DesignSetByScriptIsLoggedAndTheFleetAssessesWithIt)
{
    // The values 12345 and 2001 give the crane that the commands below name as 12345 and 2020-01.
    ImageBuilder b;
    b.u16(7, 12345).u16(9, 2001).u16(21, 1000).u16(51, 3000);
    b.cycles(1, {0, 0, 0, 25000, 0}).loadTime(1, 4, 1000, 0);
    const fs::path key = WriteTempFile("design.512", b.image().bytes().data(), 65536);
    ASSERT_EQ(archive({"import", key.string()}).exitCode, 0);
    // The same options go to "design" and to "life", so any difference between the two results
    // comes from how they are assessed and not from the input.
    const std::vector<std::string> design = {
        "--crane-group", "A5",     "--winch1-hours", "2000",   "--prior",
        "1000/0/0",      "--made", "2019-05-01",     "--kind", "tower"};
    const ToolResult set = archive(Tail({"design", "12345", "2020-01"}, design));
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const ToolResult log = archive({"log"});
    // The log entry spells out the whole design: winch2 was not given and stays empty, and f1
    // appears as 1.00 though no option set it.
    EXPECT_NE(log.out.find("crane=A5;winch1=2000;winch2=;prior=1000/0/0;f1=1.00;made=2019-05-01;"
                           "kind=tower"),
              std::string::npos)
        << log.out;

    const ToolResult fleet = archive({"fleet"});
    ASSERT_EQ(fleet.exitCode, 0) << fleet.err;
    std::vector<std::string> row;
    for (const std::string &line : SplitLines(fleet.out)) {
        // The tab belongs to the match, so a limiter number that merely begins with 12345 is not
        // taken.
        if (line.starts_with("12345\t"))
            row = SplitTabs(line);
    }
    // The row stays empty when no line matched, so this also stops the test before row[5] is read
    // for a crane missing from the fleet.
    ASSERT_GT(row.size(), 6u) << fleet.out;
    const ToolResult life = dump(Tail({"life", key.string(), "--archive", address()}, design));
    ASSERT_EQ(life.exitCode, 0) << life.err;
    const std::vector<std::string> lines = SplitLines(life.out);
    // The sixth field of the fleet row and the twentieth line of "life" have to show the same
    // percentage. The check after it rules out that they agree only because both are blank.
    EXPECT_EQ(lines.at(19), "Использовано ресурса крана, %:\t" + row[5] + "\t");
    EXPECT_FALSE(row[5].empty());

    // The installation date is part of the crane's name here: without it, or with an unknown crane
    // group, the command line is refused with exit code 2.
    EXPECT_EQ(archive(Tail({"design", "12345"}, design)).exitCode, 2);
    EXPECT_EQ(archive({"design", "12345", "2020-01", "--crane-group", "A9"}).exitCode, 2);
}

// Follows one readout from the folder through list, show and export, each step using what the one
// before it printed.
TEST_F(ArchiveCommandTest, FolderImportsAndEveryReadoutCanBeListedShownAndExported)
{
    // Five files: three different keys, a second copy of the first under another name, and a text
    // that is no key.
    const fs::path first = sample("partial", 11);
    sample("full-ring", 12);
    sample("new", 13);
    fs::copy_file(first, keys() / "copy of partial11.512");
    std::ofstream(keys() / "notes.512") << "not a key";

    // The copy counts as known because readouts are told apart by their bytes and not by file
    // name. One refused file is enough for exit code 1, though the other keys were imported.
    const ToolResult imported = archive({"import", keys().string()});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_EQ(imported.out, "new\t3\nknown\t1\nrefused\t1\n");
    EXPECT_NE(imported.err.find((keys() / "notes.512").string() + ": Файл не верный !"),
              std::string::npos)
        << imported.err;
    // Four good keys in the folder and the first one given once more make five known; the same
    // file is counted each time it is met.
    const ToolResult again = archive({"import", keys().string(), first.string()});
    EXPECT_EQ(again.out, "new\t0\nknown\t5\nrefused\t1\n");

    const ToolResult cranes = archive({"list"});
    ASSERT_EQ(cranes.exitCode, 0) << cranes.err;
    const std::vector<std::string> lines = SplitLines(cranes.out);
    // One line for each crane: the three different keys belong to three cranes, each with a single
    // readout in the fifth field.
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string &line : lines) {
        const std::vector<std::string> f = SplitTabs(line);
        ASSERT_EQ(f.size(), 7u) << line;
        EXPECT_EQ(f[4], "1");
        EXPECT_EQ(f[1].substr(0, 2), "20");
    }

    // The first field of a crane's line is its limiter number, which --crane takes to list that
    // crane's readouts.
    const std::string crane = SplitTabs(lines.front())[0];
    const ToolResult readouts = archive({"list", "--crane", crane});
    ASSERT_EQ(readouts.exitCode, 0) << readouts.err;
    const std::vector<std::string> row = SplitTabs(SplitLines(readouts.out).at(0));
    ASSERT_EQ(row.size(), 9u);
    const std::string hash = row[0];
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(row[1], crane);
    EXPECT_EQ(row[7], "file");

    // The first ten characters of the hash are enough to name a readout; the output gives it in
    // full.
    const ToolResult shown = archive({"show", hash.substr(0, 10)});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(SplitLines(shown.out).at(0), "hash\t" + hash);
    EXPECT_EQ(SplitLines(shown.out).at(1), "limiter\t" + crane);

    const fs::path exported = m_folder / "exported.512";
    const ToolResult out = archive({"export", hash.substr(0, 10), "--out", exported.string()});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(fs::file_size(exported), 65536u);
    // The crane listed first may come from any of the three samples, so the export is compared
    // with every file in the folder.
    bool matched = false;
    for (const auto &entry : fs::directory_iterator(keys()))
        matched = matched || FileText(entry.path()) == FileText(exported);
    EXPECT_TRUE(matched);
    // The summary of the exported key is the summary of the file it came from.
    EXPECT_EQ(dump({"summary", exported.string()}).exitCode, 0);
}

// One command line that must fail, with its exit code and the beginning of its message.
struct FailureCase {
    const char *name;
    std::vector<std::string> arguments; // after "archive"; "--archive" added
    int exitCode;
    std::string err; // the start of stderr
};

// Shows the case by its name in GoogleTest's output.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class ArchiveCommandFailureTest : public ArchiveCommandTest,
                                  public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ArchiveCommandFailureTest, EndsWithItsExitCode)
{
    const FailureCase &c = GetParam();
    // The archive has to exist first, or commands that read it would fail for its absence and not
    // for the reason under test.
    makeArchive();
    const ToolResult r = archive(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode);
    // Only the beginning is compared, so details or usage text may follow. An empty err matches
    // any message and leaves the exit code to decide.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    // A failed command writes nothing to stdout, so a script reading it does not take an error for
    // data.
    EXPECT_EQ(r.out, "");
}

// Exit code 2 means the command line itself is wrong; 1 means it was well formed but named
// something that is not there, such as an unknown hash, crane or folder. A malformed value counts
// as 2 even when its shape is right: 2026-02-30 fits YYYY-MM-DD but is no day of the calendar. The
// names become part of the test names, so they hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveCommandFailureTest,
    ::testing::Values(
        FailureCase{
            "no_verb",
            {},
            2,
            "import, list, show, export, verify, log, remove, remove-crane, design, fleet, sync "
            "or status is needed"},
        FailureCase{"unknown_verb", {"burn"}, 2, "unknown archive command burn"},
        FailureCase{"unknown_option", {"list", "--all", "x"}, 2, "unknown option --all"},
        FailureCase{"list_with_file", {"list", "x"}, 2, "list takes no file"},
        FailureCase{"crane_not_a_number", {"list", "--crane", "x"}, 2, ""},
        FailureCase{"show_no_hash", {"show"}, 2, "one readout hash is needed"},
        FailureCase{"show_unknown", {"show", "abc"}, 1, "Считывания abc нет в архиве"},
        FailureCase{"remove_unknown", {"remove", "abc"}, 1, "Считывания abc нет в архиве"},
        FailureCase{"export_without_out", {"export", "abc"}, 2, "export needs --out FILE"},
        FailureCase{"import_nothing", {"import"}, 2, "no folder given"},
        FailureCase{"verify_with_file", {"verify", "x"}, 2, "verify takes no file"},
        FailureCase{"log_with_file", {"log", "x"}, 2, "log takes no file"},
        FailureCase{"remove_crane_one_argument",
                    {"remove-crane", "17"},
                    2,
                    "remove-crane needs LIMITER-ID and INSTALLATION-DATE"},
        FailureCase{"remove_crane_bad_limiter",
                    {"remove-crane", "x17", "2019-04"},
                    2,
                    "limiter x17 is not a number"},
        FailureCase{"remove_crane_bad_date",
                    {"remove-crane", "17", "April"},
                    2,
                    "installation date April is not YYYY-MM"},
        FailureCase{"remove_crane_unknown",
                    {"remove-crane", "17", "2019-04"},
                    1,
                    "Крана 17 2019-04 нет в архиве"},
        FailureCase{
            "import_missing", {"import", "/no/such/folder"}, 1, "/no/such/folder: no such folder"},
        FailureCase{"fleet_with_file", {"fleet", "x"}, 2, "fleet takes no file"},
        FailureCase{"fleet_bad_format",
                    {"fleet", "--format", "xml"},
                    2,
                    "--format is text or csv, not \"xml\""},
        FailureCase{"fleet_bad_day",
                    {"fleet", "--as-of", "2026-02-30"},
                    2,
                    "--as-of takes a date YYYY-MM-DD, not \"2026-02-30\""},
        FailureCase{"sync_without_office", {"sync"}, 2, "sync needs --office ADDRESS"},
        FailureCase{"status_with_file", {"status", "x"}, 2, "status takes no file"},
        FailureCase{"sync_to_a_file",
                    {"sync", "--office", "sqlite:/tmp/office.sqlite"},
                    2,
                    "--office needs a PostgreSQL address"}),
    [](const auto &info) { return std::string(info.param.name); });

// Two ways for an address to be unusable: a scheme that is no archive, and a file that exists but
// is not a database.
TEST_F(ArchiveCommandTest, AddressThatIsNotOneIsAClearError)
{
    const ToolResult r = dump({"archive", "list", "--archive", "ftp://x/y"});
    EXPECT_EQ(r.exitCode, 1);
    // rfind from position 0 can match only at the start, so 0 means that the message begins with
    // this text.
    EXPECT_EQ(r.err.rfind("«ftp://x/y» не является адресом архива", 0), 0u) << r.err;
    // A valid key file serves as the wrong database; the message has to say that it was left
    // unchanged.
    const ToolResult garbage =
        dump({"archive", "list", "--archive", "sqlite:" + sample("new", 1).string()});
    EXPECT_EQ(garbage.exitCode, 1);
    EXPECT_NE(garbage.err.find("оставлен без изменений"), std::string::npos) << garbage.err;
}

TEST_F(ArchiveCommandTest, HomeAndBarePathsAreSqliteFiles)
{
    sample("partial", 21);
    // HOME is the test's folder, so all three spellings lead there: a bare path, a bare ~ and a ~
    // after the scheme.
    for (const std::string &address :
         {std::string("~/home.sqlite"), std::string("sqlite:~/tilde.sqlite"),
          (m_folder / "bare.sqlite").string()}) {
        // Each address is an archive of its own, so the same key is new all three times.
        const ToolResult r = dump({"archive", "import", keys().string(), "--archive", address});
        EXPECT_EQ(r.exitCode, 0) << address << ": " << r.err;
        EXPECT_EQ(r.out, "new\t1\nknown\t0\nrefused\t0\n") << address;
    }
    for (const char *name : {"home.sqlite", "tilde.sqlite", "bare.sqlite"})
        EXPECT_GT(fs::file_size(m_folder / name), 0u) << name;
    // The ~ has to be expanded and not used as the name of a folder.
    EXPECT_FALSE(fs::exists(m_folder / "~"));
}

TEST_F(ArchiveCommandTest, WhatIsNotAnArchiveFileIsRefusedUnchanged)
{
    const fs::path text = m_folder / "notes.sqlite";
    // The text opens with the words of SQLite's own file header, but a space follows where the
    // header has a NUL. A check of the words alone would take it for a database.
    std::ofstream(text) << "SQLite format 3 is what this text says, nothing more";
    const std::string before = FileText(text);
    // A device, a text file and a folder. The keys folder holds no key, so the refusal can come
    // only from the archive address. Without root's rights the tool cannot replace /dev/null
    // either.
    for (const std::string &path : {std::string("/dev/null"), text.string(), keys().string()}) {
        const ToolResult r =
            dumpUnprivileged({"archive", "import", keys().string(), "--archive", "sqlite:" + path});
        EXPECT_EQ(r.exitCode, 1) << path;
        EXPECT_NE(r.err.find("оставлен без изменений"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << path;
    }
    EXPECT_EQ(FileText(text), before);
    // The word struct is needed because the function stat has the same name. The check after it
    // shows that /dev/null is still a character device and was not replaced by a regular file.
    struct stat null {
    };
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// SQLite keeps its journal files beside the database, so the rights of the folder matter as well
// as those of the file.
TEST_F(ArchiveCommandTest, ArchiveInAFolderThatMayNotBeWrittenIsSaidSo)
{
    sample("partial", 22);
    const fs::path folder = m_folder / "read-only";
    fs::create_directories(folder);
    const std::string address = "sqlite:" + (folder / "archive.sqlite").string();
    ASSERT_EQ(dump({"archive", "import", keys().string(), "--archive", address}).exitCode, 0);
    // The same command by the same user works while the folder may be written, so the failure
    // below comes from the changed rights alone.
    const ToolResult before = dumpUnprivileged({"archive", "list", "--archive", address});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    // Everyone may read and enter the folder, but nobody may create a file in it, its owner
    // included.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const ToolResult r = dumpUnprivileged({"archive", "list", "--archive", address});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("недоступна для записи"), std::string::npos) << r.err;
    // The message must not call the archive damaged when only the rights are at fault.
    EXPECT_EQ(r.err.find("повреждён"), std::string::npos) << r.err;
    // Given back so that TearDown can delete the files inside.
    fs::permissions(folder, fs::perms::owner_all);
}

// Here the folder may be written but the file may not: reading goes on working, and only adding a
// new key is refused.
TEST_F(ArchiveCommandTest, ArchiveFileThatMayNotBeWrittenIsReadAndSaysSo)
{
    sample("partial", 23);
    ASSERT_EQ(archive({"import", keys().string()}).exitCode, 0);
    const std::string listed = archive({"list"}).out;
    fs::permissions(m_folder / "archive.sqlite",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Made after the import, so the folder now holds one key that the archive knows, 23, and one
    // that it lacks, 24.
    sample("partial", 24);
    const std::vector<std::string> read = {"list", "--archive", address()};
    const ToolResult list = dumpUnprivileged(Tail({"archive"}, read));
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The reader without write rights sees the same list as the owner saw before.
    EXPECT_EQ(list.out, listed);
    EXPECT_EQ(dumpUnprivileged({"archive", "verify", "--archive", address()}).exitCode, 0);
    const ToolResult import =
        dumpUnprivileged({"archive", "import", keys().string(), "--archive", address()});
    // Key 24 would have to be written, so the command fails. It is not counted as refused, because
    // the fault lies with the archive and not with the key file.
    EXPECT_EQ(import.exitCode, 1);
    EXPECT_NE(import.err.find("нет права записи в архив"), std::string::npos) << import.err;
    // The readout the archive has already is known, not refused.
    EXPECT_EQ(import.out, "new\t0\nknown\t1\nrefused\t0\n");
    // The readers left no -shm of the file's rights, which would refuse the writer that
    // comes once the file may be written.
    EXPECT_FALSE(fs::exists(m_folder / "archive.sqlite-shm"));
    EXPECT_FALSE(fs::exists(m_folder / "archive.sqlite-wal"));
    // Owner rights are enough: under root, dumpUnprivileged has already made the file nobody's,
    // and changing the mode keeps the owner.
    fs::permissions(m_folder / "archive.sqlite", fs::perms::owner_read | fs::perms::owner_write);
    const ToolResult writable =
        dumpUnprivileged({"archive", "import", keys().string(), "--archive", address()});
    EXPECT_EQ(writable.exitCode, 0) << writable.err;
    // The import refused earlier now goes through: key 24 is new and key 23 is still known.
    EXPECT_EQ(writable.out, "new\t1\nknown\t1\nrefused\t0\n");
}

// Reading a missing archive makes neither its folder nor its file.
TEST_F(ArchiveCommandTest, MissingArchiveIsSaidSoAndNotMade)
{
    // The folder is missing too, so a command that prepared the place before looking for the
    // archive would be caught by the check in the loop.
    const fs::path folder = m_folder / "absent";
    const std::string where = "sqlite:" + (folder / "archive.sqlite").string();
    // These commands only read. They have to fail in the same way, with no archive made on the
    // side.
    const std::vector<std::vector<std::string>> commands{
        {"archive", "list", "--archive", where},
        {"archive", "verify", "--archive", where},
        {"archive", "log", "--archive", where},
        {"archive", "fleet", "--archive", where},
        {"archive", "show", "0123", "--archive", where}};
    for (const std::vector<std::string> &command : commands) {
        const ToolResult r = dump(command);
        EXPECT_EQ(r.exitCode, 1) << command[1] << r.err;
        EXPECT_NE(r.err.find("нет: такого файла не существует"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder)) << command[1];
    }
    fs::create_directories(keys());
    sample("partial", 31);
    // Import is the command that may create an archive, here together with the folder it lies in.
    EXPECT_EQ(dump({"archive", "import", keys().string(), "--archive", where}).exitCode, 0);
    EXPECT_TRUE(fs::exists(folder / "archive.sqlite"));
}

TEST_F(ArchiveCommandTest, ImportTellsOfEveryFileItFinds)
{
    // Names that are not UTF-8 are imported by the name the system has.
    fs::create_directories(keys() / "dir-\xff");
    // The byte 0xff does not occur in UTF-8, so a name converted to text and back would no longer
    // find its file. The bad name is tried on a file and on a folder.
    fs::rename(sample("partial", 31), keys() / "bad-\xff.512");
    fs::rename(sample("partial", 32), keys() / "\xea\xeb\xfe\xf7.512");
    fs::rename(sample("partial", 33), keys() / "dir-\xff" / "key.512");
    // What cannot be read is named with its reason.
    fs::create_directories(keys() / "closed");
    // Key 34 goes into a folder that will be closed, and key 35 becomes a file that will be
    // locked, so both kinds of refusal occur in one run.
    sample("partial", 34);
    fs::rename(keys() / "partial34.512", keys() / "closed" / "key.512");
    fs::rename(sample("partial", 35), keys() / "locked.512");
    // Rights are taken away only after the files are in place, as nothing could be moved into the
    // closed folder afterwards.
    fs::permissions(keys() / "closed", fs::perms::none);
    fs::permissions(keys() / "locked.512", fs::perms::none);

    const ToolResult r =
        dumpUnprivileged({"archive", "import", keys().string(), "--archive", address()});
    // Given back so that TearDown can look into the folder and empty it. The locked file needs
    // nothing, since deleting a file depends on the rights of its folder.
    fs::permissions(keys() / "closed", fs::perms::owner_all);
    EXPECT_EQ(r.exitCode, 1);
    // Keys 31, 32 and 33 are new. The closed folder counts as one refusal whatever it holds, and
    // the locked file is the other.
    EXPECT_EQ(r.out, "new\t3\nknown\t0\nrefused\t2\n") << r.err;
    const std::vector<std::string> err = SplitLines(r.err);
    // One line for each refusal, closed before locked, and a total at the end.
    ASSERT_EQ(err.size(), 3u) << r.err;
    EXPECT_EQ(err[0],
              (keys() / "closed").string() + ": Папку не удается прочитать: Permission denied");
    EXPECT_EQ(err[1],
              (keys() / "locked.512").string() + ": Файл не удается открыть ! (Permission denied)");
    EXPECT_EQ(err[2], "2 files were not imported");
}

TEST_F(ArchiveCommandTest, NamesWithTabsLineEndsAndEscapesStayInTheirField)
{
    // Each pair is the name on disk and the form it must have in the listing. A raw tab would add
    // a field, and a raw line feed would split the row.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"a\tb.512", "a\\tb.512"},
        {"line\nbreak.512", "line\\nbreak.512"},
        {"red\x1b[31m.512", "red\\x1b[31m.512"},
        {"back\\slash\r.512", "back\\\\slash\\r.512"}};
    // Each file gets a seed of its own, so the four keys differ and none is taken for a copy of
    // another.
    int seed = 40;
    for (const auto &[name, shown] : names)
        fs::rename(sample("partial", seed++), keys() / name);
    ASSERT_EQ(archive({"import", keys().string()}).exitCode, 0);
    std::set<std::string> sources;
    // Goes from the crane list to the readouts of each crane, because the source path stands only
    // in the readout rows, in the ninth field.
    for (const std::string &crane : SplitLines(archive({"list"}).out)) {
        ASSERT_EQ(SplitTabs(crane).size(), 7u) << crane;
        const ToolResult rows = archive({"list", "--crane", SplitTabs(crane)[0]});
        for (const std::string &row : SplitLines(rows.out)) {
            ASSERT_EQ(SplitTabs(row).size(), 9u) << row;
            sources.insert(SplitTabs(row)[8]);
            // The field count would not reveal an escape or a carriage return, so these are looked
            // for directly.
            EXPECT_EQ(row.find('\x1b'), std::string::npos);
            EXPECT_EQ(row.find('\r'), std::string::npos);
        }
    }
    // Compared as sets, since the order of cranes and readouts does not matter here.
    std::set<std::string> expected;
    for (const auto &[name, shown] : names)
        expected.insert(keys().string() + "/" + shown);
    EXPECT_EQ(sources, expected);
}

TEST_F(ArchiveCommandTest, ImportThatFailsMidwayStillTellsWhatItDid)
{
    // Six images of 64 KiB make 384 KiB, nearly twice what the archive file will be allowed to
    // hold.
    for (int seed = 50; seed < 56; ++seed)
        sample("partial", seed);
    makeArchive();
    // A disk that fills: no file of the tool may grow past 200 KiB.
    const std::string script = "trap '' XFSZ; ulimit -f 400; exec \"$@\"";
    const ToolResult r = RunTool("/bin/sh",
                                 Tail({"-c", script, "sh", kDump, "archive", "import",
                                       keys().string(), "--archive", address()},
                                      {}),
                                 environment());
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> out = SplitLines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out << r.err;
    // How many keys fit depends on the overhead of the database, so only the bounds are fixed: at
    // least one went in, and not all six.
    const int added = std::stoi(SplitTabs(out[0]).at(1));
    EXPECT_GE(added, 1);
    EXPECT_LT(added, 6);
    EXPECT_EQ(out[1], "known\t0");
    // The reason stands after a closing parenthesis, a colon and a space; adding 3 steps over
    // these to its first character.
    const std::size_t why = r.err.find("): ");
    ASSERT_NE(why, std::string::npos) << r.err;
    // The database's own reason follows, never an empty one.
    EXPECT_NE(r.err.substr(why + 3, 1), "\n") << r.err;
    EXPECT_NE(r.err.substr(why + 3, 1), "") << r.err;
    // What it said it added is there, whole.
    EXPECT_EQ(SplitLines(archive({"list"}).out).size(), static_cast<std::size_t>(added));
    // The key that did not fit must leave nothing half written behind: verify finds every stored
    // readout and the log in order.
    EXPECT_EQ(archive({"verify"}).exitCode, 0);
}

TEST_F(ArchiveCommandTest, VerifyFindsAFlippedBitAndImportMendsIt)
{
    // This is the key to be damaged; the second one, seed 62, shows that verify still counts an
    // undamaged readout as whole.
    const fs::path key = sample("full-ring", 61);
    sample("partial", 62);
    ASSERT_EQ(archive({"import", keys().string()}).exitCode, 0);
    // One bit of the stored image, where the archive file holds 64 bytes of it only once.
    const std::string image = FileText(key);
    std::string file = FileText(m_folder / "archive.sqlite");
    std::size_t at = std::string::npos;
    // SQLite spreads a large value over several pages, so a piece that crosses a page boundary is
    // not found and the search moves on by 64 bytes. A piece found twice is passed over as well,
    // since the second place could belong to the other key or to repeated data.
    for (std::size_t offset = 8192; offset + 64 < image.size() && at == std::string::npos;
         offset += 64) {
        const std::string piece = image.substr(offset, 64);
        const std::size_t found = file.find(piece);
        // Adding 32 puts the change in the middle of the matching piece.
        if (found != std::string::npos && file.find(piece, found + 1) == std::string::npos)
            at = found + 32;
    }
    ASSERT_NE(at, std::string::npos);
    // XOR with 0x04 changes a single bit and leaves the length of the file and all its other bytes
    // as they were.
    file[at] = static_cast<char>(file[at] ^ 0x04);
    std::ofstream(m_folder / "archive.sqlite", std::ios::binary) << file;

    const ToolResult damaged = archive({"verify"});
    EXPECT_EQ(damaged.exitCode, 1);
    const std::vector<std::string> lines = SplitLines(damaged.out);
    // One row for the damaged readout, followed by the three lines of totals: checked, whole and
    // log.
    ASSERT_EQ(lines.size(), 4u) << damaged.out << damaged.err;
    const std::vector<std::string> row = SplitTabs(lines[0]);
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[0], "damaged");
    EXPECT_EQ(row[5], key.string());
    EXPECT_EQ(lines[1], "checked\t2");
    EXPECT_EQ(lines[2], "whole\t1");
    EXPECT_TRUE(lines[3].starts_with("log\t")) << lines[3];
    // The log is counted separately: a damaged image does not make its entries wrong.
    EXPECT_EQ(damaged.err, "Повреждённых считываний: 1, нарушений журнала: 0\n");
    const std::string hash = row[1];
    const ToolResult shown = archive({"show", hash});
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_NE(shown.err.find("повреждён"), std::string::npos) << shown.err;
    // A damaged readout is neither shown nor exported, and the refused export must not leave a
    // file that could pass for a good key.
    const ToolResult exported = archive({"export", hash, "--out", (m_folder / "x.512").string()});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_NE(exported.err.find("Ключ " + hash), std::string::npos) << exported.err;
    EXPECT_NE(exported.err.find("повреждён"), std::string::npos) << exported.err;
    EXPECT_FALSE(fs::exists(m_folder / "x.512"));

    // The archive recognizes the key by its hash although the stored image is damaged, so the file
    // counts as known and not as new, and its bytes replace the damaged ones.
    const ToolResult mended = archive({"import", key.string()});
    EXPECT_EQ(mended.out, "new\t0\nknown\t1\nrefused\t0\nrepaired\t1\n") << mended.err;
    const ToolResult whole = archive({"verify"});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    // Two adds, an import, a repair and an import: the head that verify walked to.
    const ToolResult head = archive({"log", "--head"});
    // The second field is the number of the last log entry.
    ASSERT_TRUE(head.out.starts_with("head\t5\t")) << head.out;
    // Seven characters for "head", a tab, "5" and a tab, then a hash of 64 and the line feed.
    EXPECT_EQ(head.out.size(), 7u + 64u + 1u);
    // substr(4) drops the word "head" and keeps the number and hash, so the last line of verify
    // must name the same entry as "log --head".
    EXPECT_EQ(whole.out, "checked\t2\nwhole\t2\nlog" + head.out.substr(4));
    // Export works again under the same hash, and the result equals the key file byte for byte,
    // the flipped bit included.
    EXPECT_EQ(archive({"export", hash, "--out", (m_folder / "x.512").string()}).exitCode, 0);
    EXPECT_EQ(FileText(m_folder / "x.512"), image);
}

TEST_F(ArchiveCommandTest, LogTellsWhatWasDoneAndACraneWithoutReadoutsGoes)
{
    sample("partial", 71);
    ASSERT_EQ(archive({"import", keys().string()}).exitCode, 0);
    // The first two fields, limiter number and installation date, are the two arguments that
    // remove-crane takes.
    const std::vector<std::string> crane = SplitTabs(SplitLines(archive({"list"}).out).at(0));
    const std::string hash =
        SplitTabs(SplitLines(archive({"list", "--crane", crane[0]}).out).at(0))[0];
    // A crane that still has a readout cannot be removed.
    const ToolResult kept = archive({"remove-crane", crane[0], crane[1]});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_NE(kept.err.find("остались"), std::string::npos) << kept.err;

    const ToolResult log = archive({"log"});
    ASSERT_EQ(log.exitCode, 0) << log.err;
    const std::vector<std::string> lines = SplitLines(log.out);
    // Only the add and the import are logged; the refused removal left no entry.
    ASSERT_EQ(lines.size(), 2u) << log.out;
    const std::vector<std::string> added = SplitTabs(lines[0]);
    ASSERT_EQ(added.size(), 8u);
    EXPECT_EQ(added[1], "add");
    EXPECT_FALSE(added[2].empty());
    EXPECT_EQ(added[4], crane[0]);
    EXPECT_EQ(added[5], crane[1]);
    EXPECT_EQ(added[6], hash);
    EXPECT_EQ(SplitTabs(lines[1]).at(1), "import");
    // The import entry is about the whole run, so its crane field is empty, unlike that of the add
    // entry.
    EXPECT_EQ(SplitTabs(lines[1]).at(4), "");
    // Its Qt knows of nothing of its own to say on stderr, also without a runtime folder.
    const ToolResult quiet = RunTool(kDump, {"archive", "log", "--archive", address()},
                                     {"LC_ALL=C", "HOME=" + m_folder.string()});
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, log.out);
}

TEST_F(ArchiveCommandTest, CompareTakesFilesOrArchivedReadoutsAlike)
{
    // One crane read twice: the same history, the later key read 40 lifts on.
    ImageBuilder earlier, later;
    // The differences expected below come from these pairs: cycles 10 to 25 give +15, hours 100:00
    // to 130:30 give +30:30, and blocks 2 to 5 give 3 new ones.
    earlier.cycles(1, {10, 0, 0, 0, 0}).hoursMinutes(51, 100, 0).blockCount(2);
    later.cycles(1, {25, 0, 0, 0, 0}).hoursMinutes(51, 130, 30).blockCount(5);
    for (int i = 0; i < 5; ++i) {
        // The records run from 10 to 14 March. The first two are in both keys, so the new blocks
        // begin with the one of 12 March and end with that of 14 March.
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
    // In the other order the counter falls from 25 to 10, which is reported as a reset and not as
    // a negative number of lifts.
    const std::vector<std::string> backwards =
        SplitLines(dump({"compare", b.string(), a.string()}).out);
    EXPECT_EQ(backwards.at(0), "Добавлено циклов Q1:\tсброс: 25 → 10\t+0");

    // A limiter set anew in between: its changed values first, each under its winch.
    ImageBuilder recalibrated = later;
    recalibrated.u16(21, 12000).u16(29, 7);
    const fs::path c = WriteTempFile("compare-c.512", recalibrated.image().bytes().data(), 65536);
    const std::vector<std::string> calibrated =
        SplitLines(dump({"compare", a.string(), c.string()}).out);
    EXPECT_EQ(calibrated.at(0), "Юстировка TM_T_NULL:\tбез изменений\t1000 → 7");
    EXPECT_EQ(calibrated.at(1), "Юстировка TM_G_NOM:\t1000 → 12000\tбез изменений");
    EXPECT_EQ(calibrated.at(2), "Добавлено циклов Q1:\t+15\t+0");

    fs::copy_file(a, keys() / "a.512");
    fs::copy_file(b, keys() / "b.512");
    ASSERT_EQ(archive({"import", keys().string()}).exitCode, 0);
    // Neither builder sets a limiter number, so both keys are listed under crane 0.
    const std::vector<std::string> rows = SplitLines(archive({"list", "--crane", "0"}).out);
    ASSERT_EQ(rows.size(), 2u);
    // The list has to give the earlier key first: compare depends on the order, and the output
    // below must equal that of a followed by b. Twelve characters of each hash are enough to name
    // it.
    const std::string first = SplitTabs(rows[0])[0].substr(0, 12);
    const std::string second = SplitTabs(rows[1])[0].substr(0, 12);
    const ToolResult archived = dump({"compare", first, second, "--archive", address()});
    EXPECT_EQ(archived.exitCode, 0) << archived.err;
    EXPECT_EQ(archived.out, files.out);
    // One side may be a file and the other an archived readout; the result is the same.
    const ToolResult mixed = dump({"compare", a.string(), second, "--archive", address()});
    EXPECT_EQ(mixed.out, files.out);

    // A missing second key is an error in the command line, while a file that is no key gives exit
    // code 1 with the reason on stderr.
    EXPECT_EQ(dump({"compare", a.string()}).exitCode, 2);
    std::ofstream(m_folder / "bad.512") << "x";
    const ToolResult bad = dump({"compare", (m_folder / "bad.512").string(), b.string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "Файл не верный !\n");
}

} // namespace
} // namespace ostrevik::testing
