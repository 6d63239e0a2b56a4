/*
 * Checks two placement helpers. One centres a window over its owner and keeps it inside the
 * screen. The other moves a frame only as far as it must to stay on screen.
 */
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
  // With room all round, the owner's centre (300, 250) minus half of 200x100 gives (200, 200). At
  // the left edge, x = (441-668)/2 falls below 0 and is clamped, while y = (273-262)/2 = 5.5 comes
  // out as 6.
  const Case cases[] = {
      {"room all round", QRect(100, 100, 400, 300), QSize(200, 100), QPoint(200, 200)},
      {"owner at the left edge, wider window", QRect(0, 0, 441, 273), QSize(668, 262), QPoint(0, 6)},
      {"owner in the bottom right corner", QRect(600, 500, 200, 100), QSize(300, 300), QPoint(500, 300)},
      {"window larger than the screen", QRect(100, 100, 200, 200), QSize(1000, 700), QPoint(0, 0)},
  };
  // In the bottom right corner, x = 600+(200-300)/2 = 550 is pulled back to 800-300 = 500, and y =
  // 400 to 600-300 = 300.
  for (const Case& c : cases) EXPECT_EQ(CentredOnScreen(c.owner, c.size, screen), c.expected) << c.what;
  // Without a screen, x = -50+(101-201)/2 = -100 and y = (101-51)/2 = 25, with no clamping.
  EXPECT_EQ(CentredOnScreen(QRect(-50, 0, 101, 101), QSize(201, 51), QRect()), QPoint(-100, 25))
      << "without a screen the centre alone";
}

// A window's frame moves inside the screen area as little as it must: up or
// left past the bottom or right edge, down or right past the top or left.
TEST(PlacementTest, KeptOnScreenMovesOnlyWhatRunsPastAnEdge) {
  struct Case {
    const char* what;
    QRect screen;
    QRect frame;
    QPoint expected;
  };
  // Past the bottom, 340+703 = 1043 exceeds 1024 by 19, so y becomes 321. Past the right and
  // bottom, x is 153 over and becomes 447, and y is 172 over and becomes 328. A frame larger than
  // the screen goes to its top left.
  const Case cases[] = {
      {"fits where it is", QRect(0, 0, 1280, 1024), QRect(355, 321, 577, 703), QPoint(355, 321)},
      {"19 px past the bottom", QRect(0, 0, 1280, 1024), QRect(355, 340, 577, 703), QPoint(355, 321)},
      {"past the right and bottom", QRect(0, 0, 1024, 768), QRect(600, 500, 577, 440), QPoint(447, 328)},
      {"above a panel at the top", QRect(0, 30, 1024, 738), QRect(100, 0, 400, 300), QPoint(100, 30)},
      {"left of the screen", QRect(0, 0, 1024, 768), QRect(-20, 100, 400, 300), QPoint(0, 100)},
      {"larger than the screen", QRect(0, 0, 1024, 768), QRect(50, 50, 1100, 800), QPoint(0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(KeptOnScreen(c.frame, c.screen), c.expected) << c.what;
  EXPECT_EQ(KeptOnScreen(QRect(-5, 2000, 10, 10), QRect()), QPoint(-5, 2000)) << "without a screen it stays";
}
