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

}  // namespace

void DrawFilledRect(QPainter& painter, const QRect& rect, const QColor& color) {
  painter.save();
  painter.fillRect(rect, color);
  painter.restore();
}

void DrawRotatedText(QPainter& painter, const QRect& rect, int orientation, const QColor& color, const QString& text) {
  painter.save();
  const QFont font = captionFont(rect.width() - 4);
  painter.setFont(font);
  painter.setPen(color);
  painter.setBackgroundMode(Qt::TransparentMode);
  // The reference point: the top-left corner of the text's first cell.
  painter.translate(rect.left() + 2, rect.top() + rect.height() - 4);
  if (orientation == 1) painter.rotate(-90);
  painter.drawText(QPointF(0, QFontMetrics(font).ascent()), text);
  painter.restore();
}

}  // namespace kssb
