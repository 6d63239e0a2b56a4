/*
 * Checks that the hyperlink label keeps its caption and emits clicked for a mouse click only while
 * enabled.
 */
#include "platform/forms/HyperlinkLabel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/MouseEvents.h"

TEST(HyperlinkLabelTest, ShowsItsCaptionAndReportsAClick) {
  HyperlinkLabel label;
  label.resize(80, 16);
  label.SetCaption(QStringLiteral("Line density"));
  EXPECT_EQ(label.Caption(), QStringLiteral("Line density"));
  QSignalSpy clicks(&label, &HyperlinkLabel::clicked);
  MouseEvents::Click(&label);
  EXPECT_EQ(clicks.count(), 1);
}

TEST(HyperlinkLabelTest, DisabledLabelTakesNoClick) {
  HyperlinkLabel label;
  label.resize(80, 16);
  label.setEnabled(false);
  QSignalSpy clicks(&label, &HyperlinkLabel::clicked);
  MouseEvents::Click(&label);
  EXPECT_EQ(clicks.count(), 0);
  // Enabling the label again restores clicks.
  label.setEnabled(true);
  MouseEvents::Click(&label);
  EXPECT_EQ(clicks.count(), 1);
}
