#pragma once

#include <QObject>
#include <QString>

// A window's control found by its object name, as a test reaches the controls the window
// keeps to itself.
template <class T> T *Child(const QObject &parent, const QString &name)
{
    T *child = parent.findChild<T *>(name);
    if (child == nullptr)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return child;
}
