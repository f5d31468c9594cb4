#pragma once

#include <QFileIconProvider>

// The icons and type names of Qt's file dialog, told by the name alone. Qt's dialog asks its
// provider for both on the GUI thread, file by file as a folder is listed, and Qt's own
// provider looks each file's type up in the MIME database, reading the file where the suffix
// is not a known one, as with key images (.512): a folder of 10,000 keys held the window a
// second. The dialog lists only folders and the files of its filter, so an icon of a folder
// or of a file says all an icon could, and the type is the suffix's.
class QuickFileIconProvider : public QFileIconProvider
{
public:
    QuickFileIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

private:
    QIcon m_folder;
    QIcon m_file;
};
