/*
 * Converts between Qt colours and OLE colours. ToOleColor packs RGB into the low three bytes.
 * TranslateColor reads the high byte to choose between plain RGB, palette-relative RGB (read as
 * plain) and a system colour, which SystemColor maps to a role of the application palette.
 */
#include "platform/com/OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace com {

// Alpha is dropped; QColor(255, 128, 0) gives 0x000080FF, with red in the lowest byte.
OLE_COLOR ToOleColor(const QColor& c) { return OleRgb(c.red(), c.green(), c.blue()); }

QColor SystemColor(int index) {
  // With no application object, the default palette is used.
  const QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
  using R = QPalette::ColorRole;
  switch (index) {
    case 0: return pal.color(R::Mid);                                  // COLOR_SCROLLBAR
    case 1: return pal.color(R::Dark);                                 // COLOR_BACKGROUND (desktop)
    case 2: case 27: return pal.color(QPalette::Active, R::Highlight);  // active caption
    case 3: case 28: return pal.color(QPalette::Inactive, R::Highlight);
    case 4: case 30: return pal.color(R::Window);                      // menu, menu bar
    case 5: return pal.color(R::Base);                                 // COLOR_WINDOW
    case 6: return pal.color(R::Shadow);                               // window frame
    case 7: return pal.color(R::WindowText);                           // menu text
    case 8: return pal.color(R::Text);                                 // COLOR_WINDOWTEXT
    case 9: return pal.color(QPalette::Active, R::HighlightedText);    // caption text
    case 10: case 11: return pal.color(R::Window);                     // borders
    case 12: return pal.color(R::Dark);                                // application workspace
    case 13: case 29: return pal.color(R::Highlight);
    case 14: return pal.color(R::HighlightedText);
    case 15: return pal.color(R::Button);                              // COLOR_BTNFACE
    case 16: return pal.color(R::Mid);                                 // button shadow
    case 17: return pal.color(QPalette::Disabled, R::Text);            // COLOR_GRAYTEXT
    case 18: return pal.color(R::ButtonText);                          // COLOR_BTNTEXT
    case 19: return pal.color(QPalette::Inactive, R::HighlightedText);
    case 20: return pal.color(R::Light);                               // button highlight
    case 21: return pal.color(R::Shadow);                              // 3D dark shadow
    case 22: return pal.color(R::Midlight);                            // 3D light
    case 23: return pal.color(R::ToolTipText);
    case 24: return pal.color(R::ToolTipBase);
    case 26: return pal.color(R::Link);                                // hot-tracked item
    // Index 25, negative indexes and indexes above 30 reach this line. The invalid colour makes
    // TranslateColor return E_INVALIDARG.
    default: return QColor();
  }
}

HRESULT TranslateColor(OLE_COLOR color, QColor* out) {
  const uint32_t kind = color >> 24;
  // 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF; a 0x02 colour loses its palette flag and
  // is read the same way.
  if (kind == 0x00 || kind == 0x02) {
    *out = QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return S_OK;
  }
  // Bits 16 to 23 must be zero, so 0x80010005 is rejected even though its low 16 bits would name a
  // known index.
  if (kind == 0x80) {
    // The system colour index fills the low 16 bits.
    if ((color & 0x00FF0000) != 0) return E_INVALIDARG;
    // 0x8000000F passes the check with index 15 and gives the palette's Button colour.
    QColor c = SystemColor(static_cast<int>(color & 0xFFFF));
    if (!c.isValid()) return E_INVALIDARG;
    *out = c;
    return S_OK;
  }
  return E_INVALIDARG;  // palette indexes need a palette; other forms are not colours
}

}  // namespace com
