/*
 * Turns a life mark into its fixed opaque green, amber or red.
 */
#include "LifeMarkColors.h"

QColor LifeMarkColor(ostrevik::LifeMark mark)
{
    switch (mark) {
    case ostrevik::LifeMark::Normal:
        return QColor(0x2e, 0x9d, 0x3a);
    case ostrevik::LifeMark::Warning:
        return QColor(0xf0, 0xa0, 0x00);
    case ostrevik::LifeMark::Exhausted:
        return QColor(0xd0, 0x20, 0x20);
    }
    // A value outside these cases yields an invalid QColor.
    return {};
}
