#include "Placement.h"

#include <QWidget>

void PlaceBelow(QWidget &window, const QWidget &mainWindow)
{
    // The outer frames count, not the client areas: move() places a window's frame.
    const QRect main = mainWindow.frameGeometry();
    window.move(main.left() + main.width() - window.frameGeometry().width(),
                main.top() + main.height());
}
