#pragma once
#include <QColor>
#include <QString>
#include <cstdint>

// Names and side-bar colours of the unit types. Any code not listed is
// treated as kUnitNone (no unit could be addressed).
QString UnitTypeDescription(int32_t lUnitType, bool bShort);
QColor UnitTypeBackColor(int32_t lUnitType);
QColor UnitTypeForeColor(int32_t lUnitType);
