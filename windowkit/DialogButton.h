#pragma once

#include <QString>

class QPushButton;
class QWidget;

// A push button of the program's windows. None is a default button: Enter in a grid, a
// field or the track bar must not click a button that Qt's dialog would make the default.
// Enter and Return on the button itself click it, as Space does, as on the system the windows
// were made for.
QPushButton *DialogButton(const QString &caption, QWidget *parent);
