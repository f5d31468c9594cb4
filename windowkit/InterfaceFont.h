#pragma once

#include <QFont>

// The one font of every window of the program. The window layouts are measured in
// pixels for an 11-pixel "MS Sans Serif"; elsewhere a font of the same size class.
QFont InterfaceFont();
