#pragma once
// The side bar's drawing routines.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace kssb {

// The caption starts this far above the bar's bottom edge and ends at least
// this far below its top edge.
constexpr int kBottomGap = 4;
constexpr int kTopGap = 4;

// The length along the bar that a caption may take.
int CaptionRoom(const QRect& rect);

// The caption's font: "Arial", its character cell the bar's width less 4
// high, or smaller where the caption would otherwise be longer than the
// room on the bar.
QFont CaptionFont(const QRect& rect, const QString& text);

// Fills `rect` border and all in `color`.
void DrawFilledRect(QPainter& painter, const QRect& rect, const QColor& color);

// Writes `text` in `color`, transparently, in CaptionFont (a bar width of 4
// or less gives a cell of 0 or less: 0 is the default height, a negative
// value a character height of that size). Orientation 1 turns the text 90
// degrees anticlockwise: it starts 4 units above the bottom edge and climbs,
// the characters' tops facing the left edge 2 units in (a smaller cell in
// the middle of the bar's width). Not clipped.
void DrawRotatedText(QPainter& painter, const QRect& rect, int orientation, const QColor& color, const QString& text);

}  // namespace kssb
