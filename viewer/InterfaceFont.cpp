#include "InterfaceFont.h"

QFont InterfaceFont()
{
#ifdef Q_OS_WIN
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
#else
    // Liberation Sans runs wider than the bitmap MS Sans Serif; at 10 pixels it has the
    // same 11-pixel line height and every label fits its designed cell.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
#endif
    return font;
}
