#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrevik::testing
{

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with the given arguments and an environment of its own: the
// variables given, plus PATH and the sanitizer settings of the test run.
ToolResult RunTool(const std::string &program, const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment = {"LC_ALL=C"});

// A fresh file in the test's temporary folder holding the bytes.
std::filesystem::path WriteTempFile(const std::string &name, const void *data, std::size_t size);

// The lines of a text, each without its line end ("\n"; "\r\n" when crlf).
std::vector<std::string> SplitLines(const std::string &text, bool crlf = false);

// The fields of a tab-separated line.
std::vector<std::string> SplitTabs(const std::string &line);

} // namespace ostrevik::testing
