#pragma once

#include <QSize>
#include <QString>

class QDialog;

// A window of the program: fixed client size, a frame that cannot be resized, no minimize
// or maximize button, the interface font.
void SetUpFixedDialog(QDialog &dialog, const QString &caption, QSize clientSize);
