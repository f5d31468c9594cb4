#include "InterfaceFont.h"

QFont InterfaceFont()
{
#ifdef Q_OS_WIN
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
#else
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
#endif
    return font;
}
