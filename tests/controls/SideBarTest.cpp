// The side bar, created by class identifier in a host widget as the windows
// create it, rendered offscreen and checked pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/sidebar/KSSideBarIds.h"
#include "controls/sidebar/SideBarHost.h"
#include "platform/com/ControlHost.h"
#include "platform/com/OleColor.h"
#include "support/TestEnvironment.h"

namespace {

using com::OleRgb;

const QColor kBack(0, 128, 0);
const QColor kFore(255, 255, 0);

class SideBarTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    host.setObjectName("barUnitType");
    host.resize(25, 448);  // 375 x 6720 twips
    ASSERT_EQ(host.Create(kssb::kClsid, kssb::kModuleFile), com::S_OK);
  }

  void Paint(const QColor& back, const QColor& fore, const QString& caption) {
    ASSERT_EQ(host.SetProperty(com::DISPID_BACKCOLOR, int32_t(com::ToOleColor(back))), com::S_OK);
    ASSERT_EQ(host.SetProperty(com::DISPID_FORECOLOR, int32_t(com::ToOleColor(fore))), com::S_OK);
    ASSERT_EQ(host.SetProperty(com::DISPID_CAPTION, caption), com::S_OK);
  }

  QImage Render() {
    QImage image(host.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    host.render(&image);
    return image;
  }

  // The rectangle that holds every pixel of `color`; empty when none.
  static QRect Extent(const QImage& image, const QColor& color) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == color) r |= QRect(x, y, 1, 1);
    return r;
  }

  static int Count(const QImage& image, const QColor& color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
    return n;
  }

  com::ControlHost host;
};

TEST_F(SideBarTest, AnEmptyCaptionPaintsOnlyTheBar) {
  Paint(kBack, kFore, "");
  const QImage image = Render();
  EXPECT_EQ(Count(image, kBack), image.width() * image.height());
}

TEST_F(SideBarTest, TheCaptionRunsUpwardsInsideItsBand) {
  Paint(kBack, kFore, "Density meter");
  const QImage image = Render();
  const QRect text = Extent(image, kFore);
  ASSERT_FALSE(text.isEmpty());
  // Only the two colours: the text is drawn without a background of its own.
  EXPECT_EQ(Count(image, kBack) + Count(image, kFore), image.width() * image.height());
  // The character cells run from 2 units in to 2 units short of the right
  // edge, and the text ends 4 units above the bottom.
  EXPECT_GE(text.left(), 2);
  EXPECT_LE(text.right(), 25 - 2 - 1);
  EXPECT_LE(text.bottom(), 448 - 4 - 1);
  EXPECT_GE(text.bottom(), 448 - 4 - 6);  // it starts at the bottom...
  EXPECT_GT(text.height(), 5 * text.width());  // ...and runs a long way up
  EXPECT_GT(text.top(), 100);
}

TEST_F(SideBarTest, TheTextReadsFromBottomToTop) {
  // "L": its stem starts the line, its foot lies on the base line. Turned
  // anticlockwise the stem is the lowest stroke and the base line faces right.
  Paint(kBack, kFore, "L");
  const QImage image = Render();
  const QRect text = Extent(image, kFore);
  ASSERT_FALSE(text.isEmpty());
  int longestRow = -1, rowLength = 0, longestColumn = -1, columnLength = 0;
  for (int y = text.top(); y <= text.bottom(); ++y) {
    int n = 0;
    for (int x = text.left(); x <= text.right(); ++x) n += image.pixelColor(x, y) == kFore;
    if (n > rowLength) rowLength = n, longestRow = y;
  }
  for (int x = text.left(); x <= text.right(); ++x) {
    int n = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) n += image.pixelColor(x, y) == kFore;
    if (n > columnLength) columnLength = n, longestColumn = x;
  }
  EXPECT_GT(longestRow, text.center().y());       // the stem, lying across the bar, at the bottom
  EXPECT_GT(longestColumn, text.center().x());    // the foot, along the bar, on the right
}

TEST_F(SideBarTest, AWiderBarGetsALargerFontInTheSameBand) {
  host.resize(30, 448);
  Paint(kBack, kFore, "WWWW");
  const QRect wide = Extent(Render(), kFore);
  host.resize(20, 448);
  const QRect narrow = Extent(Render(), kFore);
  ASSERT_FALSE(wide.isEmpty());
  ASSERT_FALSE(narrow.isEmpty());
  EXPECT_GE(wide.left(), 2);
  EXPECT_LE(wide.right(), 30 - 3);
  EXPECT_GT(wide.height(), narrow.height());
  EXPECT_GT(wide.width(), narrow.width());
}

TEST_F(SideBarTest, AVeryNarrowBarStillPaints) {
  host.resize(4, 100);
  Paint(kBack, kFore, "Caption");
  const QImage image = Render();
  // A font of height 0 is the default height: the text may overflow the
  // bar, which the bar's own rectangle cuts off.
  EXPECT_EQ(Count(image, kBack) + Count(image, kFore), image.width() * image.height());
  EXPECT_GT(Count(image, kBack), 0);
}

TEST_F(SideBarTest, ASystemColourPaintsItsCurrentValue) {
  ASSERT_EQ(host.SetProperty(com::DISPID_BACKCOLOR, int32_t(com::OleSystemColor(com::COLOR_BTNFACE))), com::S_OK);
  host.SetProperty(com::DISPID_CAPTION, "");
  const QImage image = Render();
  EXPECT_EQ(image.pixelColor(10, 10), com::SystemColor(com::COLOR_BTNFACE));
}

TEST_F(SideBarTest, PropertiesReadBackAndRefuseWhatIsNotAColour) {
  Paint(kBack, kFore, "Viscometer");
  EXPECT_EQ(host.Property(com::DISPID_CAPTION).AsText(), "Viscometer");
  EXPECT_EQ(static_cast<uint32_t>(host.Property(com::DISPID_BACKCOLOR).AsI4()), com::ToOleColor(kBack));
  for (uint32_t bad : {0x01000005u, 0x80000063u, 0x40000000u}) {
    EXPECT_EQ(host.SetProperty(com::DISPID_BACKCOLOR, int32_t(bad)), com::CTL_E_INVALIDPROPERTYVALUE) << std::hex << bad;
  }
  EXPECT_EQ(static_cast<uint32_t>(host.Property(com::DISPID_BACKCOLOR).AsI4()), com::ToOleColor(kBack));
  // A container that refuses the edit keeps the old value.
  host.SetEditsAllowed(false);
  EXPECT_EQ(host.SetProperty(com::DISPID_CAPTION, "Other"), com::CTL_E_INVALIDPROPERTYVALUE);
  EXPECT_EQ(host.SetProperty(com::DISPID_CAPTION, "Viscometer"), com::S_OK);  // the same value: nothing to ask
  EXPECT_EQ(host.Property(com::DISPID_CAPTION).AsText(), "Viscometer");
  com::DISPID id = 0;
  EXPECT_EQ(host.Control()->GetIDOfName("ForeColor", &id), com::S_OK);
  EXPECT_EQ(id, com::DISPID_FORECOLOR);
  EXPECT_EQ(host.Control()->MiscStatus(), 0x20191u);
}

TEST_F(SideBarTest, StoredStateRoundTripsAndAnUnusableColourPaintsBlack) {
  Paint(kBack, kFore, "Saved");
  com::PropertyBag bag;
  ASSERT_EQ(host.Control()->Save(&bag), com::S_OK);
  ASSERT_FALSE(bag.isEmpty());
  EXPECT_EQ(bag[0].first, "_Version");
  EXPECT_EQ(bag[0].second.AsI4(), 0x10000);
  host.Control()->ResetState();
  EXPECT_EQ(host.Property(com::DISPID_CAPTION).AsText(), "");
  host.Control()->Load(bag);
  EXPECT_EQ(host.Property(com::DISPID_CAPTION).AsText(), "Saved");

  host.Control()->Load({{"BackColor", com::Variant(int32_t(0x01000001))}, {"Caption", com::Variant(QString())}});
  EXPECT_EQ(Render().pixelColor(5, 5), QColor(Qt::black));
}

}  // namespace

namespace {

class SideBarHostTest : public IsolatedTest {};

TEST_F(SideBarHostTest, AWindowGetsANamedBarAndSetsItsLook) {
  QWidget window;
  com::HRESULT hr = 0;
  com::ControlHost* bar = kssb::CreateSideBar(&window, "barUnitType", &hr);
  ASSERT_EQ(hr, com::S_OK);
  EXPECT_EQ(window.findChild<com::ControlHost*>("barUnitType"), bar);
  bar->resize(25, 200);
  kssb::SetSideBarLook(*bar, QColor(0, 0, 128), QColor(255, 255, 255), "Veltrix");
  EXPECT_EQ(bar->Property(com::DISPID_CAPTION).AsText(), "Veltrix");
  QImage image(bar->size(), QImage::Format_RGB32);
  bar->render(&image);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 128));
}

}  // namespace
