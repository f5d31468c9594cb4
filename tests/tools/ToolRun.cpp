/*
 * Runs programs for the tests, captures their exit code and both output streams through temporary
 * files, and splits text for comparison. A global test environment, registered before main, makes
 * a folder for the run and points TEST_TMPDIR at it. Paths taken from TempDir() after its SetUp
 * therefore lie inside and vanish with it at the end; a path taken earlier, as in a static
 * initialiser, would not.
 */
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrevik::testing
{

namespace
{

// A missing or empty file gives an empty string.
std::string ReadWholeFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The process id keeps test programs running side by side apart: run1.out becomes, say,
// 4711-run1.out.
std::filesystem::path TempPath(const std::string &name)
{
    return std::filesystem::path(::testing::TempDir()) / (std::to_string(::getpid()) + "-" + name);
}

// Every file of a run (keys, outputs, archives) in a folder of the run's own, removed at its
// end: in the system's temporary folder they were left by the thousand. Every user may pass
// through it, as a tool run as another user must reach its test's folder inside.
class RunFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so the string can't be const.
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "ostrevik-tools-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
        m_folder = pattern;
        // mkdtemp makes the folder with mode 0700; this widens it to 0711, which lets others pass
        // through but not list it.
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all |
                                                   std::filesystem::perms::group_exec |
                                                   std::filesystem::perms::others_exec);
        ::setenv("TEST_TMPDIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        // With an error code given, a failed removal doesn't throw out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

// The constant exists to make the registration happen during static initialisation. The test
// framework takes ownership of the object.
const ::testing::Environment *const kRunFolder = ::testing::AddGlobalTestEnvironment(new RunFolder);

} // namespace

ToolResult RunTool(const std::string &program, const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment)
{
    static int runs = 0;
    // The counter gives each call its own pair of files.
    const std::string tag = "run" + std::to_string(++runs);
    const std::filesystem::path outPath = TempPath(tag + ".out");
    const std::filesystem::path errPath = TempPath(tag + ".err");

    std::vector<std::string> env = environment;
    for (const char *name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char *value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // Pointers are taken only when env is complete, since another push_back could move the strings
    // they point into.
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes: a program that writes a lot to both streams can't block on a full
    // pipe while the test waits for it.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    ToolResult result;
    // The path is used as given, without a search in PATH. If the start fails, exitCode stays -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Death by a signal is reported the way shells do it: signal 11 gives 139.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

std::filesystem::path WriteTempFile(const std::string &name, const void *data, std::size_t size)
{
    const std::filesystem::path path = TempPath(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    return path;
}

std::vector<std::string> SplitLines(const std::string &text, bool crlf)
{
    const std::string end = crlf ? "\r\n" : "\n";
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find(end, start);
        // A last line without an end still counts, while an end at the close adds no empty line:
        // "a\n\nb\n" gives "a", "" and "b".
        if (stop == std::string::npos)
            stop = text.size();
        lines.push_back(text.substr(start, stop - start));
        start = stop + end.size();
    }
    return lines;
}

std::vector<std::string> SplitTabs(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // Without a further tab the length is huge and substr cuts it at the end of the line. An
        // empty line gives one empty field, and "a\t" gives "a" and "".
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

} // namespace ostrevik::testing
