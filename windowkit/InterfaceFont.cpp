#include "InterfaceFont.h"

#include <QFontDatabase>

#include <iterator>

QFont InterfaceFont()
{
#ifdef Q_OS_WIN
    // Windows still ships the bitmap MS Sans Serif that the layouts were measured in. Where
    // it is missing (a trimmed system, wine) its TrueType twin stands in, else Tahoma, which
    // runs wider and so is one pixel smaller, as Liberation Sans is elsewhere.
    const struct {
        const char *family;
        int pixels;
    } choices[] = {{"MS Sans Serif", 11}, {"Microsoft Sans Serif", 11}, {"Tahoma", 10}};
    auto chosen = std::end(choices) - 1;
    for (auto c = std::begin(choices); c != chosen; ++c) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(c->family))) {
            chosen = c;
            break;
        }
    }
    QFont font(QString::fromLatin1(chosen->family));
    font.setPixelSize(chosen->pixels);
#else
    // Liberation Sans runs wider than the bitmap MS Sans Serif; at 10 pixels it has the
    // same 11-pixel line height and every label fits its designed cell.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
#endif
    return font;
}
