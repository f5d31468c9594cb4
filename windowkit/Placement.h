#pragma once

class QWidget;

// Where a window opens, by the window it is opened from.
enum class WindowPlace {
    // Directly below it, the right edges of both frames on one line: the recorder's own
    // dialogs under the main window.
    Below,
    // Over its middle.
    Centred,
};

// The one placement of every window of the program. The window opens at `place` by `from`,
// kept inside the available area of the screen `from` is on (the screen less its panels),
// its title bar first: a window is never placed with its title bar, or its first fields,
// beyond the screen. A window that may be resized and is larger than that area is made to
// fit it (one with more to show than fits scrolls); a window of fixed size keeps it.
void PlaceWindow(QWidget &window, const QWidget &from, WindowPlace place);
