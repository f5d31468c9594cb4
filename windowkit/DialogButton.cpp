#include "DialogButton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace
{

// Qt's button takes Enter only when it is a default button, which would make Enter anywhere
// in its window click it; the window's own keys stay as they are.
class EnterClicks : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter =
            (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier) ||
            (key->key() == Qt::Key_Enter && (key->modifiers() & ~Qt::KeypadModifier) == 0);
        if (!enter)
            return false;
        auto *button = static_cast<QPushButton *>(watched);
        // Held down, the key clicks once, as Space does.
        if (!key->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
};

} // namespace

QPushButton *DialogButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->installEventFilter(new EnterClicks(button));
    return button;
}
