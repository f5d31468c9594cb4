#pragma once

#include <QFont>

#include <vector>

// The fonts the windows may be drawn in, in the order they are taken: the first the system
// has. The window layouts are measured in pixels for an 11-pixel "MS Sans Serif"; the others
// are of the same size class. Each asks for a sans-serif face, so that a system with none of
// them stands in a sans-serif font of its own, never a serif one of other widths.
std::vector<QFont> InterfaceFontChain();

// The one font of every window of the program.
QFont InterfaceFont();
