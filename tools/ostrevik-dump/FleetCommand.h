#pragma once

#include <iosfwd>

class KeyArchive;

namespace ostrevik::dump
{

class CommandArguments;

// "archive fleet": a row per crane, as the window "Ресурс парка" shows them.
void WriteFleet(KeyArchive &archive, const CommandArguments &args, std::ostream &out);

} // namespace ostrevik::dump
