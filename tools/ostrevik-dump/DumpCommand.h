#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevik::dump
{

// One subcommand of ostrevik-dump. run gets the arguments after the command name and
// writes its output; it reports failures by throwing CommandError.
struct DumpCommand {
    std::string_view name;
    // The arguments, as the usage text shows them: one line of it for each form, the forms
    // of a command with verbs of its own (archive) apart by "\n".
    std::string_view usage;
    void (*run)(const std::vector<std::string> &arguments, std::ostream &out);
};

// Every subcommand, in the order the usage text lists them (DumpCommands.cpp).
std::span<const DumpCommand> DumpCommands();

const DumpCommand *FindCommand(std::string_view name);

// The usage text of the whole program, or of one command when given.
std::string UsageText(const DumpCommand *command = nullptr);

} // namespace ostrevik::dump
