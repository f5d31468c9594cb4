#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevik::dump
{

// The arguments of one subcommand: its files (exactly one key file unless said otherwise)
// and options that each take a value, given as "--name value" or "--name=value", each at
// most once.
class CommandArguments
{
public:
    enum class Files { One, Any };

    // Throws CommandError (usage) for an unknown or repeated option, a missing value,
    // or anything but one file where one is asked for.
    CommandArguments(const std::vector<std::string> &arguments,
                     std::initializer_list<std::string_view> optionNames, Files files = Files::One);

    // Arguments are UTF-8 on every system; every path the tool takes is made from them here,
    // as UTF-8, so that a Cyrillic name opens the file it names on Windows too (MinGW reads a
    // plain string in the ANSI code page).
    std::filesystem::path file() const { return PathOf(m_files.front()); }
    const std::vector<std::string> &files() const { return m_files; }
    std::optional<std::string> option(std::string_view name) const;
    std::optional<std::filesystem::path> pathOption(std::string_view name) const;
    // Throws CommandError (usage) unless the value is a whole number.
    std::optional<int> intOption(std::string_view name) const;

    static std::filesystem::path PathOf(std::string_view utf8);

private:
    std::vector<std::string> m_files;
    std::map<std::string, std::string, std::less<>> m_options;
};

} // namespace ostrevik::dump
