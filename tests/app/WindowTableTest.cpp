/*
 * Checks the static window table against the windows it builds. Names must be unique, and each
 * row's factory must return a hidden window whose object name matches the row. Lookups by object
 * name and by short name must return that same row. The derived lists are compared to fixed
 * expectations: the start-up windows in creation order, the sixteen side-bar windows that show the
 * connected unit's data, and the rows that follow the tool-window key and mouse convention. The
 * last test shows each window near the screen's corner and checks that it stays inside the
 * available area.
 */
#include "app/WindowTable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSet>

#include "app/ToolWindowConvention.h"
#include "device/ConnectedUnit.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/Placement.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

namespace {

using WindowTableTest = IsolatedTest;

// Keeps the rows' order, so a whole derived list can be compared to an expected QStringList in one
// assertion, and a wrong order shows in the failure text.
QStringList objectNames(const std::vector<const WindowTable::Row*>& rows) {
  QStringList names;
  for (const WindowTable::Row* row : rows) names << row->objectName;
  return names;
}

}  // namespace

TEST_F(WindowTableTest, NamesAreUnique) {
  QSet<QString> shortNames, objectNamesSeen;
  for (const WindowTable::Row& row : WindowTable::Rows()) {
    SCOPED_TRACE(row.objectName.toStdString());
    EXPECT_FALSE(objectNamesSeen.contains(row.objectName));
    objectNamesSeen.insert(row.objectName);
    // Several rows may share an empty short name; only short names that are set must be unique.
    if (row.shortName.isEmpty()) continue;
    EXPECT_FALSE(shortNames.contains(row.shortName));
    shortNames.insert(row.shortName);
  }
}

TEST_F(WindowTableTest, EveryRowReachesItsWindowItsSideBarAndItsLabels) {
  for (const WindowTable::Row& row : WindowTable::Rows()) {
    SCOPED_TRACE(row.objectName.toStdString());
    QWidget& window = row.window();
    EXPECT_EQ(window.objectName(), row.objectName);
    EXPECT_FALSE(window.isVisible());
    // The call comes after window() has built the window, so existing() must hand back that same
    // instance rather than a new one.
    EXPECT_EQ(row.existing(), &window);
    EXPECT_EQ(WindowTable::ByObjectName(row.objectName), &row);
    if (!row.shortName.isEmpty()) {
      EXPECT_EQ(WindowTable::ByShortName(row.shortName), &row);
    }
    // A side bar is optional per row; where one is set, the control it returns must be a
    // descendant of the row's own window.
    if (row.sideBar) {
      com::ControlHost* bar = row.sideBar();
      ASSERT_NE(bar, nullptr);
      EXPECT_TRUE(window.isAncestorOf(bar));
    }
  }
  // An empty short name must not match the rows that have none, and a name absent from the table
  // gives null.
  EXPECT_EQ(WindowTable::ByShortName(""), nullptr);
  EXPECT_EQ(WindowTable::ByShortName("VNLmain"), nullptr);
}

TEST_F(WindowTableTest, DerivedListsAreWhatTheServicesNeed) {
  // Created at start-up, in this order.
  EXPECT_EQ(objectNames(WindowTable::StartupWindows()),
            QStringList({"FrmAlarms", "FrmAPIref", "FrmBoardCfg", "FrmComms", "FrmDetails", "FrmDiagnostics",
                         "FrmDumpLoad", "FrmGraph", "FrmHealthCheck", "FrmLiveDisp", "FrmMatRef", "frmRegRW",
                         "FrmSpecFN", "FrmStatus", "FrmVerify", "FrmViscRef", "FrmWorking", "frmDynamicBoardCfg"}));
  // The device windows: each has the side bar and shows the connected unit's
  // slave address and serial number.
  EXPECT_EQ(WindowTable::SideBarWindows().size(), 16u);
  // The values are distinctive, a negative address and a four-digit serial, so finding both among
  // each side-bar window's label texts ties the labels to the connected unit.
  gConnectedUnit().ShowSlaveAddress(-7);
  gConnectedUnit().ShowSerialNumber(4321);
  for (const WindowTable::Row* row : WindowTable::SideBarWindows()) {
    SCOPED_TRACE(row->objectName.toStdString());
    QStringList texts;
    for (const QLabel* label : row->window().findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("-7"));
    EXPECT_TRUE(texts.contains("4321"));
  }

  // The keyboard and mouse convention.
  const QStringList keys = {"FrmAlert",   "FrmComms",  "FrmBoardCfg", "FrmAlarms",  "FrmAPIref",
                            "FrmMatRef",  "FrmSpecFN", "FrmLiveSetup", "FrmGraph",  "FrmDiagnostics",
                            "FrmStatus",  "FrmVerify", "FrmWorking",  "FrmDetails", "FrmDumpLoad",
                            "frmRegRW",   "FrmDirect", "FrmList",     "FrmHealthCheck"};
  for (const WindowTable::Row& row : WindowTable::Rows()) {
    SCOPED_TRACE(row.objectName.toStdString());
    // A row follows the key convention exactly when it is listed. The mouse convention covers
    // those same rows plus FrmLiveDisp and FrmPleaseWait, which follow the mouse only.
    EXPECT_EQ(ToolWindowConvention::FollowsKeys(row.objectName), keys.contains(row.objectName));
    const bool mouseOnly = row.objectName == "FrmLiveDisp" || row.objectName == "FrmPleaseWait";
    EXPECT_EQ(ToolWindowConvention::FollowsMouse(row.objectName), keys.contains(row.objectName) || mouseOnly);
  }
  // Guards the list itself: a misspelled name would otherwise pass silently as a window that
  // follows no convention.
  for (const QString& name : keys) EXPECT_NE(WindowTable::ByObjectName(name), nullptr) << name.toStdString();
  EXPECT_FALSE(ToolWindowConvention::FollowsMouse("FrmVNLmain"));
}

// Every window of the table opens wholly inside the screen's available area,
// frame included: where it was put when it fits there, else moved up and
// left. At both screen sizes a user may have, every window fits.
TEST_F(WindowTableTest, EveryWindowOpensInsideTheScreen) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  for (const WindowTable::Row& row : WindowTable::Rows()) {
    SCOPED_TRACE(row.objectName.toStdString());
    QWidget& window = row.window();
    const QSize size = window.frameGeometry().size();
    // The size limits use these two fixed screens, whatever screen the test machine has.
    for (const QRect screen : {QRect(0, 0, 1024, 768), QRect(0, 0, 1280, 1024)}) {
      EXPECT_LE(size.width(), screen.width());
      EXPECT_LE(size.height(), screen.height());
    }
    // A window larger than this machine's available area cannot be placed wholly inside it, so the
    // placement checks skip it.
    if (size.width() > area.width() || size.height() > area.height()) continue;  // kept to the top-left corner

    // Put where its frame runs past the bottom right corner.
    window.move(area.right() - size.width() / 2, area.bottom() - size.height() / 2);
    window.show();
    // Events are processed so that the show and any correction of the position take effect before
    // the frame geometry is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().x() << "," << window.frameGeometry().y();
    // The window must be moved only as far as needed: its frame's bottom-right corner lands
    // exactly on the area's corner, not further in.
    EXPECT_EQ(window.frameGeometry().bottomRight(), area.bottomRight());
    window.hide();

    // Put where it fits: it stays.
    const QPoint fits = area.topLeft() + QPoint(3, 5);
    window.move(fits);
    window.show();
    QCoreApplication::processEvents();
    // The small offset from the corner shows that a window that fits is left where it was put, not
    // snapped to the top left.
    EXPECT_EQ(window.frameGeometry().topLeft(), fits);
    window.hide();
  }
}
