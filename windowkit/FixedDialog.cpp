/*
 * Gives a dialog its caption, frame, font and unchangeable size. Call it before the dialog is
 * shown, since setWindowFlags() hides a visible window.
 */
#include "FixedDialog.h"

#include "InterfaceFont.h"

#include <QDialog>

void SetUpFixedDialog(QDialog &dialog, const QString &caption, QSize clientSize)
{
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFont(InterfaceFont());
    dialog.setFixedSize(clientSize);
}
