#pragma once

#include <stdexcept>
#include <string>

namespace ostrevik::dump
{

// A failure that ends the program with its own exit code: 1 for a key file that cannot
// be used, 2 for a command line that cannot be understood.
class CommandError : public std::runtime_error
{
public:
    static constexpr int kFileFailure = 1;
    static constexpr int kUsageFailure = 2;

    CommandError(int exitCode, const std::string &message);

    static CommandError usage(const std::string &message);

    int exitCode() const { return m_exitCode; }
    bool isUsage() const { return m_exitCode == kUsageFailure; }

private:
    int m_exitCode;
};

} // namespace ostrevik::dump
