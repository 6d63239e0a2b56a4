#pragma once
// OLE colours: 0x00BBGGRR for a plain RGB colour, 0x800000nn for system colour
// nn (COLOR_BTNFACE is 15), 0x02BBGGRR for a palette-relative RGB colour.
#include <QColor>
#include <cstdint>

#include "platform/com/ComTypes.h"

namespace com {

using OLE_COLOR = uint32_t;

constexpr OLE_COLOR OleRgb(int r, int g, int b) {
  return static_cast<OLE_COLOR>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr OLE_COLOR OleSystemColor(int index) { return 0x80000000u | static_cast<OLE_COLOR>(index & 0xFF); }

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;

OLE_COLOR ToOleColor(const QColor& c);

// The colour an OLE colour stands for, without a palette; system colours
// come from the application's palette. E_INVALIDARG (and `out` untouched)
// for a palette index, an unknown system colour or an unknown high byte.
HRESULT TranslateColor(OLE_COLOR color, QColor* out);

// The current value of system colour `index` (COLOR_...); invalid when unknown.
QColor SystemColor(int index);

}  // namespace com
