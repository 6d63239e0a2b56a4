// Draws the program's pictures (launcher images, their shadows, the main
// window's background, the About logo and the window icon) into
// windows/resources. The PNGs are committed; run this again only to redesign them:
//   cmake -S scripts/draw-images -B build-images -G Ninja && cmake --build build-images &&
//   QT_QPA_PLATFORM=offscreen build-images/draw-images windows/resources
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&)>;

// Premultiplied ARGB filled with transparency, so the pixels outside the rounded corners and
// shadows stay see-through.
QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// One launcher tile: a rounded square in the command's colour with a white
// glyph. The hover form is lighter and carries a bright rim.
QImage tile(int w, int h, QColor base, const Glyph& glyph, bool hover) {
  QImage img = blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The 1.5-pixel inset keeps a pen up to 2 pixels wide, centred on the edge, inside the image. A
  // 64-pixel tile gives a 61-pixel rectangle.
  const QRectF r(1.5, 1.5, w - 3.0, h - 3.0);
  // The normal form runs from 18% lighter at the top to darker at the bottom. The hover form stays
  // lighter than the base colour all the way down.
  const QColor top = hover ? base.lighter(150) : base.lighter(118);
  const QColor bottom = hover ? base.lighter(105) : base.darker(125);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setBrush(g);
  // The hover form gets a 2-pixel white rim; the normal form gets a 1-pixel darker edge.
  p.setPen(QPen(hover ? QColor(255, 255, 255) : base.darker(160), hover ? 2.0 : 1.0));
  p.drawRoundedRect(r, 12, 12);
  // A soft sheen over the upper half.
  QPainterPath sheen;
  // For a 64 by 64 tile, r spans y 1.5 to 62.5. The sheen spans y 4.5 to 32, and its gradient
  // fades to transparent at y 32, the centre line.
  sheen.addRoundedRect(r.adjusted(3, 3, -3, -r.height() / 2), 9, 9);
  QLinearGradient s(r.topLeft(), QPointF(r.left(), r.center().y()));
  s.setColorAt(0, QColor(255, 255, 255, hover ? 110 : 80));
  s.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillPath(sheen, s);
  // The glyph is drawn last, over the gradient and the sheen. Every glyph places itself around
  // r.center().
  glyph(p, r);
  return img;
}

// Draws four nested rounded rectangles in the same translucent colour, each inset one pixel
// further per side. The centre is covered four times and the rim once, so the shadow darkens
// toward the middle.
QImage shadow(int w, int h) {
  QImage img = blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    p.setBrush(QColor(40, 50, 70, 28));
    p.drawRoundedRect(QRectF(1.5 + i, 1.5 + i, w - 3.0 - 2 * i, h - 3.0 - 2 * i), 12, 12);
  }
  return img;
}

// Round caps and joins soften the ends and corners of the glyph strokes.
QPen glyphPen(qreal width = 4.0) {
  return QPen(QColor(255, 255, 255), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Serial connector with a signal arrow pair.
void drawComms(QPainter& p, const QRectF& r) {
  const QPointF c = r.center();
  p.setPen(glyphPen(3.0));
  p.setBrush(Qt::NoBrush);
  QPainterPath shell;
  shell.moveTo(c.x() - 18, c.y() - 12);
  shell.lineTo(c.x() + 18, c.y() - 12);
  shell.lineTo(c.x() + 13, c.y() + 4);
  shell.lineTo(c.x() - 13, c.y() + 4);
  shell.closeSubpath();
  p.drawPath(shell);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  // Two staggered rows of pins: five spaced 6 apart, and four beneath them shifted by 3.
  for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(c.x() - 12 + i * 6, c.y() - 6), 1.8, 1.8);
  for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(c.x() - 9 + i * 6, c.y() - 0.5), 1.8, 1.8);
  p.setPen(glyphPen(3.0));
  // Two arrows that point opposite ways, right on the upper line and left on the lower.
  p.drawLine(QPointF(c.x() - 16, c.y() + 14), QPointF(c.x() + 16, c.y() + 14));
  p.drawLine(QPointF(c.x() + 16, c.y() + 14), QPointF(c.x() + 11, c.y() + 10));
  p.drawLine(QPointF(c.x() - 16, c.y() + 20), QPointF(c.x() + 16, c.y() + 20));
  p.drawLine(QPointF(c.x() - 16, c.y() + 20), QPointF(c.x() - 11, c.y() + 24));
}

// Three sliders.
void drawConfig(QPainter& p, const QRectF& r) {
  const QPointF c = r.center();
  // The knob offsets from the centre, one for each slider.
  const qreal knob[3] = {8, -10, 3};
  for (int i = 0; i < 3; ++i) {
    // The sliders stand at x offsets of -15, 0 and +15 from the centre.
    const qreal x = c.x() - 15 + i * 15;
    p.setPen(glyphPen(3.0));
    p.drawLine(QPointF(x, c.y() - 20), QPointF(x, c.y() + 20));
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(x - 6, c.y() + knob[i] - 4, 12, 8), 2, 2);
  }
}

// A trend line over axes.
void drawLogging(QPainter& p, const QRectF& r) {
  const QPointF c = r.center();
  p.setPen(glyphPen(3.0));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(c.x() - 20, c.y() - 20), QPointF(c.x() - 20, c.y() + 18));
  p.drawLine(QPointF(c.x() - 20, c.y() + 18), QPointF(c.x() + 21, c.y() + 18));
  QPainterPath trend;
  trend.moveTo(c.x() - 15, c.y() + 8);
  trend.lineTo(c.x() - 6, c.y() - 2);
  trend.lineTo(c.x() + 2, c.y() + 5);
  trend.lineTo(c.x() + 10, c.y() - 12);
  trend.lineTo(c.x() + 18, c.y() - 7);
  p.setPen(glyphPen(3.5));
  p.drawPath(trend);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  // Dots mark two of the trend line's corners.
  for (const QPointF& pt : {QPointF(c.x() - 6, c.y() - 2), QPointF(c.x() + 10, c.y() - 12)}) p.drawEllipse(pt, 3, 3);
}

// A document with a two-way arrow.
void drawDump(QPainter& p, const QRectF& r) {
  const QPointF c = r.center();
  p.setPen(glyphPen(3.0));
  p.setBrush(Qt::NoBrush);
  QPainterPath doc;
  doc.moveTo(c.x() - 16, c.y() - 21);
  doc.lineTo(c.x() + 4, c.y() - 21);
  doc.lineTo(c.x() + 13, c.y() - 12);
  doc.lineTo(c.x() + 13, c.y() + 21);
  doc.lineTo(c.x() - 16, c.y() + 21);
  doc.closeSubpath();
  p.drawPath(doc);
  p.setPen(glyphPen(2.0));
  // Three text lines spaced 7 apart inside the page.
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(c.x() - 10, c.y() - 9 + i * 7), QPointF(c.x() + 6, c.y() - 9 + i * 7));
  p.setPen(glyphPen(3.5));
  p.drawLine(QPointF(c.x() + 20, c.y() + 2), QPointF(c.x() + 20, c.y() + 22));
  p.drawLine(QPointF(c.x() + 20, c.y() + 22), QPointF(c.x() + 15, c.y() + 16));
  p.drawLine(QPointF(c.x() + 20, c.y() + 22), QPointF(c.x() + 25, c.y() + 16));
}

// An "i" in a ring.
void drawDetails(QPainter& p, const QRectF& r) {
  const QPointF c = r.center();
  p.setPen(glyphPen(3.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 20, 20);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(c.x(), c.y() - 10), 3.5, 3.5);
  p.drawRoundedRect(QRectF(c.x() - 3, c.y() - 3, 6, 17), 2, 2);
}

// A magnifier over a pulse.
void drawDiagnostics(QPainter& p, const QRectF& r) {
  // The magnifier is shifted 4 up and 4 left so its handle, which reaches +22, stays inside the
  // tile.
  const QPointF c = r.center() + QPointF(-4, -4);
  p.setPen(glyphPen(3.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 15, 15);
  p.setPen(glyphPen(6.0));
  p.drawLine(c + QPointF(11, 11), c + QPointF(22, 22));
  QPainterPath pulse;
  pulse.moveTo(c.x() - 10, c.y());
  pulse.lineTo(c.x() - 4, c.y());
  pulse.lineTo(c.x() - 1, c.y() - 7);
  pulse.lineTo(c.x() + 3, c.y() + 7);
  pulse.lineTo(c.x() + 6, c.y());
  pulse.lineTo(c.x() + 10, c.y());
  p.setPen(glyphPen(2.5));
  p.drawPath(pulse);
}

void drawExit(QPainter& p, const QRectF& r) {
  // The Exit tile is only 32 pixels high, so it shows a bold word instead of a drawn glyph.
  QFont f("DejaVu Sans", 11, QFont::Bold);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignCenter, "EXIT");
}

// The strip behind the side bar: deep blue with a vibrating-tube motif and the
// product name, fading into the white window at its right edge.
QImage background() {
  // RGB32 without alpha, since the gradient covers every pixel of the strip.
  const int w = 251, h = 452;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // A horizontal gradient with stops at 55% and 85%; it reaches pure white at the right edge,
  // where the strip meets the window.
  QLinearGradient fade(0, 0, w, 0);
  fade.setColorAt(0.0, QColor(22, 58, 110));
  fade.setColorAt(0.55, QColor(60, 120, 180));
  fade.setColorAt(0.85, QColor(200, 222, 240));
  fade.setColorAt(1.0, QColor(255, 255, 255));
  p.fillRect(img.rect(), fade);
  // Standing waves of a vibrating element.
  for (int k = 0; k < 5; ++k) {
    QPainterPath wave;
    // For k from 0 to 4, the amplitude is 18, 15, 12, 9, 6 and the base x is 95 to 111. Each wave
    // spans one and a half periods over the height, odd waves are mirrored, and the alpha falls
    // from 70 to 30.
    const qreal amp = 18 - k * 3;
    const qreal x0 = 95 + k * 4;
    // Sampling every 3 pixels ends at y = 450, the last multiple of 3 within 452.
    for (int y = 0; y <= h; y += 3) {
      const qreal x = x0 + amp * std::sin(y / 452.0 * 3 * M_PI) * ((k % 2) ? -1 : 1);
      if (y == 0) wave.moveTo(x, y); else wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(255, 255, 255, 70 - k * 10), 2));
    p.drawPath(wave);
  }
  p.setPen(QColor(255, 255, 255));
  QFont big("DejaVu Serif", 30, QFont::Bold);
  big.setItalic(true);
  p.save();
  // Translating and then rotating by -90 makes the text read from bottom to top, starting at y
  // 420.
  p.translate(78, 420);
  p.rotate(-90);
  p.setFont(big);
  p.drawText(QPointF(0, 0), "Varnel");
  p.restore();
  QFont small("DejaVu Sans", 10, QFont::Bold);
  p.setFont(small);
  p.setPen(QColor(220, 235, 250));
  p.save();
  // The second line runs beside the first, at x 100.
  p.translate(100, 420);
  p.rotate(-90);
  p.drawText(QPointF(0, 0), "density & viscosity  V6.2");
  p.restore();
  return img;
}

QImage logo() {
  const int w = 125, h = 63;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(50, 110, 175));
  g.setColorAt(1, QColor(22, 58, 110));
  p.setBrush(g);
  p.setPen(Qt::NoPen);
  // A rounded panel 42 wide on the left, shaded from lighter to deeper blue.
  p.drawRoundedRect(QRectF(2, 2, 42, 59), 8, 8);
  QPainterPath wave;
  for (int y = 8; y <= 55; ++y) {
    // One full sine period between y 8 and 55, centred at x 23 with an amplitude of 9.
    const qreal x = 23 + 9 * std::sin((y - 8) / 47.0 * 2 * M_PI);
    if (y == 8) wave.moveTo(x, y); else wave.lineTo(x, y);
  }
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  p.setPen(QColor(22, 58, 110));
  QFont f("DejaVu Serif", 14, QFont::Bold);
  f.setItalic(true);
  p.setFont(f);
  // The name and the word under it sit to the right of the panel.
  p.drawText(QRectF(48, 6, 77, 32), Qt::AlignLeft | Qt::AlignVCenter, "Varnel");
  p.setPen(QColor(90, 110, 130));
  p.setFont(QFont("DejaVu Sans", 7, QFont::Bold));
  p.drawText(QRectF(49, 36, 76, 20), Qt::AlignLeft | Qt::AlignVCenter, "INSTRUMENTS");
  return img;
}

bool save(const QImage& img, const QString& dir, const QString& name) {
  // The format comes from the .png suffix. A line is printed for each file, whether or not it was
  // written.
  const bool ok = img.save(dir + "/" + name);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(name));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The output folder is the first argument, or the current folder if none is given; mkpath
  // creates it if needed.
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(dir);
  struct Item {
    const char* name;
    QColor colour;
    Glyph glyph;
    int h;
  };
  const Item items[] = {
      {"picCommunications", QColor(0, 128, 140), drawComms, 64},
      {"picBoardConfiguration", QColor(40, 90, 180), drawConfig, 64},
      {"picDataLogging", QColor(40, 140, 70), drawLogging, 64},
      {"picRegisterDumpLoad", QColor(210, 120, 20), drawDump, 64},
      {"picTransducerDetails", QColor(110, 70, 170), drawDetails, 64},
      {"picDiagnostics", QColor(190, 50, 60), drawDiagnostics, 64},
      {"picExit", QColor(110, 110, 120), drawExit, 32},
  };
  bool ok = true;
  // Each item writes two files, _0 for the normal form and _1 for the hover form, for example
  // picExit_0.png and picExit_1.png.
  for (const Item& it : items) {
    ok &= save(tile(64, it.h, it.colour, it.glyph, false), dir, QString("%1_0.png").arg(it.name));
    ok &= save(tile(64, it.h, it.colour, it.glyph, true), dir, QString("%1_1.png").arg(it.name));
  }
  ok &= save(shadow(64, 64), dir, "shadow.png");
  ok &= save(shadow(64, 32), dir, "shadowExit.png");
  ok &= save(background(), dir, "background.png");
  ok &= save(logo(), dir, "logo.png");
  // The window icon reuses the logging glyph on the background's deep blue.
  ok &= save(tile(64, 64, QColor(22, 58, 110), drawLogging, false), dir, "icon.png");
  // A failed save does not stop the remaining ones, but any failure makes the exit status 1.
  return ok ? 0 : 1;
}
