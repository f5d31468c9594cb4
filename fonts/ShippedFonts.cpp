#include "ShippedFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

void ShippedFonts::load()
{
    const QDir folder(QCoreApplication::applicationDirPath() + u"/fonts"_s);
    for (const QString &file : folder.entryList({u"*.ttf"_s}, QDir::Files, QDir::Name))
        QFontDatabase::addApplicationFont(folder.filePath(file));
}

void ShippedFonts::require(const QFont &font, const QString &what)
{
    // A family the system lacks is replaced by whatever it has, possibly nothing at all; a
    // face without Cyrillic letters takes them from another that has them.
    if (QFontDatabase::families().contains(QFontInfo(font).family()) &&
        !QFontDatabase::families(QFontDatabase::Cyrillic).isEmpty())
        return;
    throw std::runtime_error(
        (u"Нет шрифта с кириллицей для %1 (%2): папка fonts программы неполна, документ не "
         "записан"_s.arg(what, font.family()))
            .toStdString());
}
