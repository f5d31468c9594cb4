#include "InterfaceFont.h"

#include <QFontDatabase>

std::vector<QFont> InterfaceFontChain()
{
    const struct {
        const char *family;
        int pixels;
    } choices[] = {
#ifdef Q_OS_WIN
        // Windows still ships the bitmap MS Sans Serif that the layouts were measured in.
        // Where it is missing (a trimmed system, wine) its TrueType twin stands in, else
        // Tahoma, which runs wider and so is one pixel smaller, as Liberation Sans is
        // elsewhere.
        {"MS Sans Serif", 11},
        {"Microsoft Sans Serif", 11},
        {"Tahoma", 10},
        // The Windows folder carries Liberation Sans, for a system that has none of these.
        {"Liberation Sans", 10},
#else
        // Liberation Sans runs wider than the bitmap MS Sans Serif; at 10 pixels it has the
        // same 11-pixel line height and every label fits its designed cell.
        {"Liberation Sans", 10},
#endif
    };
    std::vector<QFont> chain;
    for (const auto &choice : choices) {
        QFont font(QString::fromLatin1(choice.family));
        font.setPixelSize(choice.pixels);
        font.setStyleHint(QFont::SansSerif);
        chain.push_back(font);
    }
    return chain;
}

QFont InterfaceFont()
{
    const std::vector<QFont> chain = InterfaceFontChain();
    for (const QFont &font : chain) {
        if (QFontDatabase::hasFamily(font.family()))
            return font;
    }
    return chain.back();
}
