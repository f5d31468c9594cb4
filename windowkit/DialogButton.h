#pragma once

#include <QString>

class QPushButton;
class QWidget;

// A push button of the program's windows. None handles Enter itself: Enter in a grid, a
// field or the track bar must not click a button that Qt's dialog would make the default.
QPushButton *DialogButton(const QString &caption, QWidget *parent);
