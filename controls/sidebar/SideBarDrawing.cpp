#include "controls/sidebar/SideBarDrawing.h"

#include <QFontMetrics>
#include <QPainter>

namespace kssb {
namespace {

// "Arial", normal weight, proportional sans-serif, aliased like the
// proof-quality fonts of the original, sized so that ascent plus descent
// (the character cell) is `cellHeight` pixels.
QFont captionFont(int cellHeight) {
  QFont font("Arial");
  font.setStyleHint(QFont::SansSerif, QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  font.setWeight(QFont::Normal);
  if (cellHeight == 0) return font;  // the default height
  if (cellHeight < 0) {              // a character height
    font.setPixelSize(-cellHeight);
    return font;
  }
  font.setPixelSize(cellHeight);
  const int cell = QFontMetrics(font).ascent() + QFontMetrics(font).descent();
  if (cell > cellHeight) font.setPixelSize(std::max(1, cellHeight * cellHeight / cell));
  // Round down until the cell fits.
  while (font.pixelSize() > 1 && QFontMetrics(font).ascent() + QFontMetrics(font).descent() > cellHeight)
    font.setPixelSize(font.pixelSize() - 1);
  return font;
}

int CellHeight(const QFont& font) { return QFontMetrics(font).ascent() + QFontMetrics(font).descent(); }

}  // namespace

int CaptionRoom(const QRect& rect) { return rect.height() - kBottomGap - kTopGap; }

QFont CaptionFont(const QRect& rect, const QString& text) {
  QFont font = captionFont(rect.width() - 4);
  // A caption longer than the bar would run past its top edge and be cut:
  // a smaller font keeps the whole caption on the bar.
  if (font.pixelSize() <= 0) return font;
  while (font.pixelSize() > 1 && QFontMetrics(font).horizontalAdvance(text) > CaptionRoom(rect))
    font.setPixelSize(font.pixelSize() - 1);
  return font;
}

void DrawFilledRect(QPainter& painter, const QRect& rect, const QColor& color) {
  painter.save();
  painter.fillRect(rect, color);
  painter.restore();
}

void DrawRotatedText(QPainter& painter, const QRect& rect, int orientation, const QColor& color, const QString& text) {
  painter.save();
  const QFont font = CaptionFont(rect, text);
  painter.setFont(font);
  painter.setPen(color);
  painter.setBackgroundMode(Qt::TransparentMode);
  // The reference point: the top-left corner of the text's first cell; a
  // cell made smaller for a long caption stays in the middle of the bar.
  const int cell = rect.width() - 4;
  const int inset = font.pixelSize() > 0 && CellHeight(font) < cell ? (cell - CellHeight(font)) / 2 : 0;
  painter.translate(rect.left() + 2 + inset, rect.top() + rect.height() - kBottomGap);
  if (orientation == 1) painter.rotate(-90);
  painter.drawText(QPointF(0, QFontMetrics(font).ascent()), text);
  painter.restore();
}

}  // namespace kssb
