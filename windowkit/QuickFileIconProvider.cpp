#include "QuickFileIconProvider.h"

#include <QGuiApplication>

QuickFileIconProvider::QuickFileIconProvider()
    : m_folder(QFileIconProvider::icon(Folder)), m_file(QFileIconProvider::icon(File))
{
}

QIcon QuickFileIconProvider::icon(IconType type) const
{
    return type == Folder ? m_folder : type == File ? m_file : QFileIconProvider::icon(type);
}

QIcon QuickFileIconProvider::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return QFileIconProvider::icon(Drive);
    return info.isDir() ? m_folder : m_file;
}

QString QuickFileIconProvider::type(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    // Qt's words for a file known by its suffix, which its Russian translation has ("Файл
    // 512"); the type its own provider found for a key was an untranslated "unknown".
    return QGuiApplication::translate("QFileDialog", "%1 File").arg(info.suffix());
}
