#pragma once

class QWidget;

// Puts a secondary window directly below the main window with the right edges of both
// frames on one line.
void PlaceBelow(QWidget &window, const QWidget &mainWindow);
