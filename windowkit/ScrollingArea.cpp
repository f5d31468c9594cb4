#include "ScrollingArea.h"

#include <QScrollBar>
#include <QVBoxLayout>

QSize ScrollingArea::sizeHint() const
{
    const int frame = 2 * frameWidth();
    QSize size(frame, frame);
    if (const QWidget *content = widget())
        size += content->sizeHint().expandedTo(content->minimumSize());
    // The bar of the taller content takes room beside it once the window is shorter.
    size.rwidth() += verticalScrollBar()->sizeHint().width();
    return size;
}

QWidget *ScrollingContent(QWidget &window)
{
    auto *area = new ScrollingArea(&window);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // What grows with the window fills it; what has a fixed size keeps it.
    area->setWidgetResizable(true);
    auto *content = new QWidget(area);
    area->setWidget(content);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    return content;
}
