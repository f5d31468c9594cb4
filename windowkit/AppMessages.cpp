/*
 * Composes message captions and texts; the MessageService passed in displays them.
 */
#include "AppMessages.h"

QString ApplicationName()
{
    return QStringLiteral("Ostrevik");
}

void ShowMessage(MessageService &messages, const QString &text)
{
    messages.show(ApplicationName(), text, MessageService::Icon::None);
}

QString ErrorText(const std::exception &e)
{
    QString text = QString::fromUtf8(e.what());
    // "Disk full" becomes "Disk full."; an empty what() gives a lone ".".
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}
