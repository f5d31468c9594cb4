#pragma once

#include <QObject>
#include <QString>

// A window's control found by its object name, as a test reaches the controls the window
// keeps to itself.
template <class T> T *Child(const QObject &parent, const char *name)
{
    T *child = parent.findChild<T *>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return child;
}

// A part of such a control by the names of both: "group" of "craneDesign".
template <class T> T *Child(const QObject &parent, const char *control, const char *part)
{
    return Child<T>(*Child<QObject>(parent, control), part);
}
