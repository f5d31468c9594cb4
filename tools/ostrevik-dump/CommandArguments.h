#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevik::dump
{

// The arguments of one subcommand: exactly one key file and options that each take a
// value, given as "--name value" or "--name=value", each at most once.
class CommandArguments
{
public:
    // Throws CommandError (usage) for an unknown or repeated option, a missing value,
    // or anything but one file.
    CommandArguments(const std::vector<std::string> &arguments,
                     std::initializer_list<std::string_view> optionNames);

    const std::string &file() const { return m_file; }
    std::optional<std::string> option(std::string_view name) const;
    // Throws CommandError (usage) unless the value is a whole number.
    std::optional<int> intOption(std::string_view name) const;

private:
    std::string m_file;
    std::map<std::string, std::string, std::less<>> m_options;
};

} // namespace ostrevik::dump
