#pragma once

#include <QString>

// Every message box of the program goes through this, so that tests can answer them.
class MessageService
{
public:
    enum class Icon { None, Stop, Error };

    virtual ~MessageService() = default;

    // A modal box with one OK button, centred on the screen (it has no parent window).
    virtual void show(const QString &caption, const QString &text, Icon icon) = 0;
    // A modal question with the buttons "Да" and "Нет", "Нет" the default; true for "Да".
    virtual bool ask(const QString &caption, const QString &text) = 0;
};
