#pragma once

#include <QScrollArea>

// A scroll area that asks for room for the whole of what it holds, with a scroll bar beside it
// (Qt's own asks for a small part). A window of it opens whole where the screen has room and
// scrolls where it has not.
class ScrollingArea : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override;
};

// Fills `window` with a scroll area and gives back the widget inside it, on which the window
// sets its layout.
QWidget *ScrollingContent(QWidget &window);
