#include "ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace
{

const char *const kFilterName = "ShiftF10AsMenuKey";

class ShiftF10AsMenuKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        // The key reaches the control with the focus first. As for the Menu key, the menu is
        // asked of it where its text cursor is, or in its middle; a control that has no menu
        // leaves the event to the window around it.
        auto *control = static_cast<QWidget *>(watched);
        if (!key->isAutoRepeat() && control->isEnabled()) {
            const QPoint at = control->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at),
                                   key->modifiers());
            QCoreApplication::sendEvent(control, &menu);
        }
        return true;
    }
};

} // namespace

void UseShiftF10AsMenuKey(QCoreApplication &application)
{
#ifdef Q_OS_WIN
    Q_UNUSED(application);
#else
    if (application.findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ShiftF10AsMenuKey(&application);
    filter->setObjectName(QLatin1String(kFilterName));
    application.installEventFilter(filter);
#endif
}
