#pragma once

class QCoreApplication;

// Shift+F10 opens the context menu of the control that has the focus, as the Menu key does, in
// every window of the application. Windows makes Shift+F10 the menu key itself; elsewhere Qt
// leaves it to the program, and a laptop's keyboard often has no Menu key. Installing it again
// changes nothing.
void UseShiftF10AsMenuKey(QCoreApplication &application);
