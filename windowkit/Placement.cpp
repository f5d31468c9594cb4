#include "Placement.h"

#include <QWidget>

void PlaceBelow(QWidget &window, const QWidget &mainWindow)
{
    // The outer frames count, not the client areas: move() places a window's frame.
    const QRect main = mainWindow.frameGeometry();
    int width = window.frameGeometry().width();
    // A window never shown has no frame yet; it will get one like the main window's.
    if (width == window.width())
        width += main.width() - mainWindow.width();
    window.move(main.left() + main.width() - width, main.top() + main.height());
}
