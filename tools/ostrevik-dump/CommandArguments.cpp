/*
 * Splits a subcommand's arguments into files and named options once, in the constructor, and
 * answers lookups from the stored result. Bad input throws a usage error there, so a constructed
 * object holds only option names its command listed. Lookups give an empty optional for an option
 * not given; pathOption and intOption convert the text that option finds.
 */
#include "CommandArguments.h"

#include "CommandError.h"

#include <algorithm>
#include <charconv>

namespace ostrevik::dump
{

CommandArguments::CommandArguments(const std::vector<std::string> &arguments,
                                   std::initializer_list<std::string_view> optionNames, Files files)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // A lone "-" or "-x" counts as a file; a bare "--" goes on as an option name.
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            m_files.push_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        // With no "=", equals is npos and substr takes the whole argument. Only the first "="
        // splits, so "--out=a=b" gives the value "a=b".
        const std::string name = argument.substr(0, equals);
        if (std::find(optionNames.begin(), optionNames.end(), name) == optionNames.end())
            throw CommandError::usage("неизвестный параметр " + name);
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 == arguments.size())
                throw CommandError::usage("параметру " + name + " нужно значение");
            // The next argument is taken whatever it looks like, even one starting with "--"; the
            // increment keeps the loop from reading it again.
            value = arguments[++i];
        }
        if (!m_options.emplace(name, value).second)
            throw CommandError::usage("параметр " + name + " задан дважды");
    }
    if (files == Files::One && m_files.size() != 1)
        throw CommandError::usage(m_files.empty() ? "не задан файл ключа"
                                                  : "задано больше одного файла ключа");
}

std::optional<std::string> CommandArguments::option(std::string_view name) const
{
    const auto it = m_options.find(name);
    if (it == m_options.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::filesystem::path> CommandArguments::pathOption(std::string_view name) const
{
    const std::optional<std::string> text = option(name);
    if (!text)
        return std::nullopt;
    return PathOf(*text);
}

std::filesystem::path CommandArguments::PathOf(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::optional<int> CommandArguments::intOption(std::string_view name) const
{
    const std::optional<std::string> text = option(name);
    if (!text)
        return std::nullopt;
    int value = 0;
    const char *end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // from_chars stops at the first character it cannot use, so "12a" is caught by ptr != end; a
    // number too large for int sets ec.
    if (text->empty() || ec != std::errc{} || ptr != end)
        throw CommandError::usage("параметру " + std::string(name) + " нужно целое число, а не \"" +
                                  *text + "\"");
    return value;
}

} // namespace ostrevik::dump
