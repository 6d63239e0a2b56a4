#include "platform/forms/Placement.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

TEST(PlacementTest, CentredOverTheOwnerAndKeptInsideTheScreen) {
  const QRect screen(0, 0, 800, 600);
  struct Case {
    const char* what;
    QRect owner;
    QSize size;
    QPoint expected;
  };
  const Case cases[] = {
      {"room all round", QRect(100, 100, 400, 300), QSize(200, 100), QPoint(200, 200)},
      {"owner at the left edge, wider window", QRect(0, 0, 441, 273), QSize(668, 262), QPoint(0, 6)},
      {"owner in the bottom right corner", QRect(600, 500, 200, 100), QSize(300, 300), QPoint(500, 300)},
      {"window larger than the screen", QRect(100, 100, 200, 200), QSize(1000, 700), QPoint(0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(CentredOnScreen(c.owner, c.size, screen), c.expected) << c.what;
  EXPECT_EQ(CentredOnScreen(QRect(-50, 0, 101, 101), QSize(201, 51), QRect()), QPoint(-100, 25))
      << "without a screen the centre alone";
}
