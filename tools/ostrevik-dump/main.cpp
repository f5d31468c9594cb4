// ostrevik-dump: the key decoder for the command line, for service engineers who
// process many keys at once.

#include "CommandError.h"
#include "DumpCommand.h"

#include <exception>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

using namespace ostrevik::dump;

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
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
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
        std::cerr << "unknown command " << arguments.front() << '\n' << UsageText();
        return CommandError::kUsageFailure;
    }
    try {
        command->run({arguments.begin() + 1, arguments.end()}, std::cout);
    } catch (const CommandError &error) {
        std::cout.flush();
        std::cerr << error.what() << '\n';
        if (error.isUsage())
            std::cerr << UsageText(command);
        return error.exitCode();
    } catch (const std::exception &error) {
        std::cout.flush();
        std::cerr << error.what() << '\n';
        return CommandError::kFileFailure;
    }
    if (!std::cout.flush()) {
        std::cerr << "the output could not be written\n";
        return CommandError::kFileFailure;
    }
    return 0;
}
