/*
 * Hands the message to std::runtime_error, so what() returns it, and keeps the exit code beside
 * it.
 */
#include "CommandError.h"

namespace ostrevik::dump
{

CommandError::CommandError(int exitCode, const std::string &message)
    : std::runtime_error(message), m_exitCode(exitCode)
{
}

CommandError CommandError::usage(const std::string &message)
{
    return CommandError(kUsageFailure, message);
}

} // namespace ostrevik::dump
