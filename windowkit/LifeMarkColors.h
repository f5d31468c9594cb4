#pragma once

#include "ServiceLife.h"

#include <QColor>

// The colour of a share marked so, as the bars of "Ресурс" fill and the fleet's cells show it.
QColor LifeMarkColor(ostrevik::LifeMark mark);
