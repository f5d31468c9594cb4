// ostrevik-dump: the key decoder for the command line, for service engineers who
// process many keys at once.

#include "CommandError.h"
#include "DumpCommand.h"
#include "TabRow.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

using namespace ostrevik::dump;

namespace
{

// The arguments after the program's name, in UTF-8. Windows hands main() its arguments in
// the ANSI code page, where a Cyrillic file name or crane name turns into question marks
// on a system of another language: there they are taken from the wide command line.
std::vector<std::string> Utf8Arguments([[maybe_unused]] int argc, [[maybe_unused]] char **argv)
{
#ifdef _WIN32
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        if (size > 1)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
#else
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
#endif
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // The output is UTF-8 with exact line ends (CRLF only where CSV asks for it).
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    // A batch tool must never wait for a click: no box of the system's on a crash or on a
    // drive that is not ready.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    if (arguments.empty()) {
        std::cerr << UsageText();
        return CommandError::kUsageFailure;
    }
    if (arguments.front() == "--help" || arguments.front() == "-h") {
        std::cout << UsageText();
        return 0;
    }
    const DumpCommand *command = FindCommand(arguments.front());
    if (command == nullptr) {
        std::cerr << "неизвестная команда " << ostrevik::EscapeText(arguments.front()) << '\n'
                  << UsageText();
        return CommandError::kUsageFailure;
    }
    try {
        command->run({arguments.begin() + 1, arguments.end()}, std::cout);
    } catch (const CommandError &error) {
        std::cout.flush();
        std::cerr << ostrevik::EscapeText(error.what()) << '\n';
        if (error.isUsage())
            std::cerr << UsageText(command);
        return error.exitCode();
    } catch (const std::exception &error) {
        std::cout.flush();
        std::cerr << ostrevik::EscapeText(error.what()) << '\n';
        return CommandError::kFileFailure;
    }
    if (!std::cout.flush()) {
        std::cerr << "the output could not be written\n";
        return CommandError::kFileFailure;
    }
    return 0;
}
