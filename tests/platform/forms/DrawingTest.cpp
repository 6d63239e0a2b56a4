/*
 * Checks the geometry of the gauge needle and the pixels drawn by the gauge, the filled shape and
 * line widgets, and the activity animation frames.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/forms/ActivityFrames.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/Shapes.h"

TEST(NeedleGeometryTest, PivotAndTipByPercentage) {
  struct Case {
    int w, h;
    int16_t percent;
    QPoint pivot, tip;
  };
  // The expected points trace a half-ellipse around the pivot at (w/2, h-4), with w/2 truncated,
  // so 65 wide gives 32. At 0% the tip points left to x=3, at 50% straight up to y=3, and at 100%
  // right to x=w-3. Percentages outside 0 to 100 clamp, INT16_MIN included.
  const Case cases[] = {
      {990, 510, 50, {495, 506}, {495, 3}},   {990, 510, 0, {495, 506}, {3, 506}},
      {990, 510, -1, {495, 506}, {3, 506}},   {990, 510, 100, {495, 506}, {987, 506}},
      {990, 510, 101, {495, 506}, {987, 506}}, {66, 34, 50, {33, 30}, {33, 3}},
      {66, 34, 25, {33, 30}, {12, 11}},        {65, 34, 50, {32, 30}, {32, 3}},
      {990, 510, 500, {495, 506}, {987, 506}}, {990, 510, INT16_MIN, {495, 506}, {3, 506}},
  };
  // For 66x34 the radii are 30 across and 27 up, so at 25%, which is 45 degrees, the tip is
  // (33-21.2, 30-19.1), rounded to (12, 11).
  for (const Case& c : cases) {
    const GaugeNeedle n = NeedleGeometry(c.w, c.h, c.percent);
    EXPECT_EQ(n.pivot, c.pivot) << c.w << "x" << c.h << " " << c.percent;
    EXPECT_EQ(n.tip, c.tip) << c.w << "x" << c.h << " " << c.percent;
  }
}

TEST(NeedleGeometryTest, NeedleIsThickenedLeftAndDown) {
  // Besides the main line from pivot to tip, two copies shifted one pixel left and one pixel down
  // make the needle thicker.
  const GaugeNeedle n = NeedleGeometry(990, 510, 50);
  EXPECT_EQ(n.lines[0][0], QPoint(495, 506));
  EXPECT_EQ(n.lines[0][1], QPoint(495, 3));
  EXPECT_EQ(n.lines[1][0], QPoint(494, 506));
  EXPECT_EQ(n.lines[1][1], QPoint(494, 3));
  EXPECT_EQ(n.lines[2][0], QPoint(495, 507));
  EXPECT_EQ(n.lines[2][1], QPoint(495, 4));
}

TEST(GaugeTest, DrawsTheNeedleOnlyOnceSet) {
  Gauge gauge;
  gauge.resize(66, 34);
  const QPoint mid(33, 16);  // on the upright needle, inside the dial
  // Before SetPercent the point is white, so no needle is drawn.
  EXPECT_EQ(gauge.grab().toImage().pixelColor(mid), QColor(Qt::white));
  gauge.SetPercent(50);
  EXPECT_EQ(gauge.grab().toImage().pixelColor(mid), QColor(Qt::black));
  EXPECT_EQ(gauge.Percent(), 50);
  // ClearNeedle sets Percent back to kNoNeedle and removes the needle, while the corner pixel
  // stays grey.
  gauge.ClearNeedle();
  EXPECT_EQ(gauge.Percent(), Gauge::kNoNeedle);
  EXPECT_EQ(gauge.grab().toImage().pixelColor(mid), QColor(Qt::white));
  EXPECT_EQ(gauge.grab().toImage().pixelColor(QPoint(1, 1)), QColor(0xC0, 0xC0, 0xC0));
}

TEST(ShapesTest, FilledShapeAndLineCoverTheirPlaces) {
  QWidget form;
  form.resize(200, 100);
  FilledShape lamp(FilledShape::Kind::Oval, Qt::red, &form);
  lamp.setGeometry(10, 10, 20, 20);
  // Pixel (10,10) of the 20x20 grab is the oval's centre, so it shows the fill colour.
  const QImage lampImage = lamp.grab().toImage();
  EXPECT_EQ(lampImage.pixelColor(10, 10), QColor(Qt::red));
  lamp.SetFillColor(Qt::green);
  EXPECT_EQ(lamp.grab().toImage().pixelColor(10, 10), QColor(Qt::green));

  LineShape line(QPoint(150, 40), QPoint(20, 40), &form);
  // The line's geometry starts at the smaller x whichever end is given first: width 150-20+1 =
  // 131, height 1.
  EXPECT_EQ(line.geometry(), QRect(20, 40, 131, 1));
  // The line lets mouse events through to the widgets beneath it.
  EXPECT_TRUE(line.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ActivityFramesTest, SixFramesFromNewToFullAndBack) {
  // Indexes outside 0 to kCount-1 give a null pixmap.
  EXPECT_TRUE(ActivityFrames::Frame(-1).isNull());
  EXPECT_TRUE(ActivityFrames::Frame(ActivityFrames::kCount).isNull());
  const QPoint centre(ActivityFrames::kSize / 2, ActivityFrames::kSize / 2);
  QList<QImage> frames;
  for (int i = 0; i < ActivityFrames::kCount; ++i) {
    const QPixmap frame = ActivityFrames::Frame(i);
    ASSERT_FALSE(frame.isNull()) << i;
    EXPECT_EQ(frame.size(), QSize(ActivityFrames::kSize, ActivityFrames::kSize));
    // Every frame must differ from each earlier one.
    for (const QImage& earlier : frames) EXPECT_NE(frame.toImage(), earlier) << i;
    frames << frame.toImage();
  }
  const QColor lit(0xFF, 0xF0, 0xA0);
  // The centre is unlit in the first frame and lit in the fourth.
  EXPECT_NE(frames[0].pixelColor(centre), lit);
  EXPECT_EQ(frames[3].pixelColor(centre), lit);
  // Waxing lights the right side first, waning keeps the left side lit last.
  EXPECT_EQ(frames[1].pixelColor(centre.x() + 12, centre.y()), lit);
  EXPECT_EQ(frames[5].pixelColor(centre.x() - 12, centre.y()), lit);
}
