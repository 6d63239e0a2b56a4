#pragma once
// The side bar's drawing routines.
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace kssb {

// Fills `rect` border and all in `color`.
void DrawFilledRect(QPainter& painter, const QRect& rect, const QColor& color);

// Writes `text` in `color`, transparently, in a font whose character cell is
// the bar's width less 4 high (0 or less: 0 is the default height, a negative
// value a character height of that size). Orientation 1 turns the text 90
// degrees anticlockwise: it starts 4 units above the bottom edge and climbs,
// the characters' tops facing the left edge 2 units in. Not clipped.
void DrawRotatedText(QPainter& painter, const QRect& rect, int orientation, const QColor& color, const QString& text);

}  // namespace kssb
