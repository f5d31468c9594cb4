/*
 * Creates a button that its parent, when not null, deletes.
 */
#include "DialogButton.h"

#include <QPushButton>

QPushButton *DialogButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    return button;
}
